// Closed forms of the normal (Bachelier) model on a forward: European call and
// put prices for forwards and strikes of any sign. The volatility is absolute,
// in units of the forward per square root of a year.
#pragma once

#include "Finance/Specification/OptionType.h"

namespace Zureduzad {
namespace Finance {
namespace Bachelier {

double calcEuropeanCallPrice(double strike, double maturity, double discountFactor, double forward, double volatility);
double calcEuropeanPutPrice(double strike, double maturity, double discountFactor, double forward, double volatility);
double calcEuropeanPrice(double strike, double maturity, double discountFactor, double forward, double volatility,
                         OptionType::Type optionType);

}  // namespace Bachelier
}  // namespace Finance
}  // namespace Zureduzad
