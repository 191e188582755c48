// Closed-form option formulas offered as module functions.
%{
#include "Finance/Utils/BlackScholesEuropean.h"
%}

namespace Zureduzad {
namespace Finance {
namespace BlackScholes {
double calcEuropeanCallPrice(double strike, double maturity, double discountFactor, double forward, double volatility);
double calcEuropeanPutPrice(double strike, double maturity, double discountFactor, double forward, double volatility);
double calcEuropeanCallDelta(double normalizedStrike, double maturity, double discountFactor, double normalizedForward,
                             double volatility);
double calcEuropeanPutDelta(double normalizedStrike, double maturity, double discountFactor, double normalizedForward,
                            double volatility);
double calcEuropeanDigitalCallPrice(double strike, double maturity, double discountFactor, double forward,
                                    double volatility, double dkvolatility);
double calcEuropeanDigitalPutPrice(double strike, double maturity, double discountFactor, double forward,
                                   double volatility, double dkvolatility);
double calcImpliedVol(double price, double strike, double maturity, double discountFactor, double forward,
                      const std::string& optionType, double tol);
}  // namespace BlackScholes
}  // namespace Finance
}  // namespace Zureduzad
