// Closed forms of the lognormal (Black) model on a forward: European call and
// put prices, forward deltas, digital prices with a smile correction, and the
// implied volatility of a call or put price. Arguments keep one order:
// strike, maturity (years), discount factor, forward, volatility.
// Finite inputs give finite results: an unbounded or overflowing variance
// gives the limits (the call worth the discounted forward, the put the
// discounted strike), one that underflows the intrinsic value; an infinite
// forward or discount factor is refused.
#pragma once

#include <string>

#include "Finance/Specification/OptionType.h"

namespace Zureduzad {
namespace Finance {
namespace BlackScholes {

double calcEuropeanCallPrice(double strike, double maturity, double discountFactor, double forward, double volatility);
double calcEuropeanPutPrice(double strike, double maturity, double discountFactor, double forward, double volatility);
double calcEuropeanPrice(double strike, double maturity, double discountFactor, double forward, double volatility,
                         OptionType::Type optionType);

// Undiscounted forward deltas; only the ratio of the two normalised levels enters.
double calcEuropeanCallDelta(double normalizedStrike, double maturity, double discountFactor,
                             double normalizedForward, double volatility);
double calcEuropeanPutDelta(double normalizedStrike, double maturity, double discountFactor,
                            double normalizedForward, double volatility);
double calcEuropeanDelta(double normalizedStrike, double maturity, double discountFactor, double normalizedForward,
                         double volatility, OptionType::Type optionType);

// Digitals paying 1 below (put) or above (call) the strike; dkvolatility is the
// smile's slope dVol/dK at the strike.
double calcEuropeanDigitalPutPrice(double strike, double maturity, double discountFactor, double forward,
                                   double volatility, double dkvolatility);
double calcEuropeanDigitalCallPrice(double strike, double maturity, double discountFactor, double forward,
                                    double volatility, double dkvolatility);

// The Black volatility in [0.01, 3.5] that reproduces a call or put price.
double calcImpliedVol(double price, double strike, double maturity, double discountFactor, double forward,
                      OptionType::Type optionType, double tol);
double calcImpliedVol(double price, double strike, double maturity, double discountFactor, double forward,
                      const std::string& optionType, double tol);

}  // namespace BlackScholes
}  // namespace Finance
}  // namespace Zureduzad
