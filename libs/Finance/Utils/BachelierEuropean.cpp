#include "Finance/Utils/BachelierEuropean.h"

#include <algorithm>
#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace Bachelier {

namespace {

constexpr double kSqrtTwoPi = 2.5066282746310002;

// Undiscounted call (sign +1) or put (sign -1) value.
double undiscounted(double strike, double maturity, double discountFactor, double forward, double volatility,
                    double sign) {
    if (!(volatility >= 0)) ZUR_THROW("Error: volatility must be positive, but is " << volatility);
    if (!(maturity >= 0)) ZUR_THROW("Error: maturity must be positive, but is " << maturity);
    if (!std::isfinite(strike) || !std::isfinite(forward) || !std::isfinite(discountFactor))
        ZUR_THROW("Error: strike, forward and discount factor must be finite numbers, but are "
                  << strike << ", " << forward << ", " << discountFactor);
    const double intrinsic = sign * (forward - strike);
    // A standard deviation that underflows to 0 counts as no volatility; an
    // infinite one makes x 0 and the value infinite.
    const double s = volatility * std::sqrt(maturity);
    if (!(s > 0) || maturity < 1e-10) return std::max(intrinsic, 0.0);
    const double x = intrinsic / s;
    return intrinsic * 0.5 * std::erfc(-x * M_SQRT1_2) + s * std::exp(-x * x * 0.5) / kSqrtTwoPi;
}

}  // namespace

double calcEuropeanCallPrice(double strike, double maturity, double discountFactor, double forward, double volatility) {
    return undiscounted(strike, maturity, discountFactor, forward, volatility, 1.0) * discountFactor;
}

double calcEuropeanPutPrice(double strike, double maturity, double discountFactor, double forward, double volatility) {
    return undiscounted(strike, maturity, discountFactor, forward, volatility, -1.0) * discountFactor;
}

double calcEuropeanPrice(double strike, double maturity, double discountFactor, double forward, double volatility,
                         OptionType::Type optionType) {
    if (optionType == OptionType::Call)
        return calcEuropeanCallPrice(strike, maturity, discountFactor, forward, volatility);
    if (optionType == OptionType::Put) return calcEuropeanPutPrice(strike, maturity, discountFactor, forward, volatility);
    ZUR_THROW("Error: option type " << OptionType::toString(optionType) << " not supported.");
}

}  // namespace Bachelier
}  // namespace Finance
}  // namespace Zureduzad
