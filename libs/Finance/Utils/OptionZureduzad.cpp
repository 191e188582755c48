#include "Finance/Utils/OptionZureduzad.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PutCallParity {

double putCallParity(double price, bool isCall, double forward, double strike, double discountFactor) {
    if (std::isnan(price) || std::isnan(forward) || std::isnan(strike) || std::isnan(discountFactor))
        ZUR_THROW("putCallParity(): price, forward, strike and discount factor must be numbers, but are "
                  << price << ", " << forward << ", " << strike << ", " << discountFactor);
    return isCall ? price - (forward - strike) * discountFactor : price + (forward - strike) * discountFactor;
}

double putCallParity(double price, bool isCall, double spot, double strike, double discountFactor,
                     double dividendDiscountFactor) {
    if (std::isnan(price) || std::isnan(spot) || std::isnan(strike) || std::isnan(discountFactor) ||
        std::isnan(dividendDiscountFactor))
        ZUR_THROW("putCallParity(): price, spot, strike and discount factors must be numbers, but are "
                  << price << ", " << spot << ", " << strike << ", " << discountFactor << ", "
                  << dividendDiscountFactor);
    const double share = spot * dividendDiscountFactor;
    const double cash = strike * discountFactor;
    return isCall ? price - share + cash : price + share - cash;
}

}  // namespace PutCallParity
}  // namespace Finance
}  // namespace Zureduzad
