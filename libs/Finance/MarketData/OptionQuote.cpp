#include "Finance/MarketData/OptionQuote.h"

#include <cmath>

namespace Zureduzad {
namespace Finance {

double OptionQuote::UNDEFINED = -1.0;

OptionQuote::OptionQuote()
    : bidCall(UNDEFINED), bidPut(UNDEFINED), askCall(UNDEFINED), askPut(UNDEFINED), strike(UNDEFINED) {}

bool OptionQuote::isValid(double x) { return x > 0.0 && x < HUGE_VAL; }

bool OptionQuote::isValid() const {
    return isValid(bidCall) && isValid(askCall) && isValid(bidPut) && isValid(askPut);
}

double OptionQuote::midCall() const {
    return isValid(bidCall) && isValid(askCall) ? (bidCall + askCall) * 0.5 : UNDEFINED;
}

double OptionQuote::midPut() const {
    return isValid(bidPut) && isValid(askPut) ? (bidPut + askPut) * 0.5 : UNDEFINED;
}

}  // namespace Finance
}  // namespace Zureduzad
