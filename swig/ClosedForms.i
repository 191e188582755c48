// Closed-form option formulas offered as module functions.
%{
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Finance/Utils/BuehlerUtils.h"
#include "Finance/Utils/FxOptionTools.h"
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

namespace Buehler {
double computeRealStrike(double strikeX, double nonDefFwd, double discFutureCashDiv);
double computeXStrike(double strike, double nonDefFwd, double discFutureCashDiv);
}  // namespace Buehler

namespace FxOptionTools {
double calcATMStrike(double fwd, double maturity, double vol, bool premiumAdjustedDelta);
double calcATMDelta(double forDf, double maturity, double vol, bool premiumAdjustedDelta, bool spotDelta);
double calcFxOptionCallDelta(double strike, double maturity, double dfQuoteCurr, double forward, double volatility,
                             double dfBaseCurr, bool premiumAdjustedDelta, bool spotDelta);
double calcFxOptionPutDelta(double strike, double maturity, double dfQuoteCurr, double forward, double volatility,
                            double dfBaseCurr, bool premiumAdjustedDelta, bool spotDelta);
double calcFxOptionCallStrike(double delta, double maturity, double dfQuoteCurr, double forward, double volatility,
                              double dfBaseCurr, bool premiumAdjustedDelta, bool spotDelta);
double calcFxOptionPutStrike(double delta, double maturity, double dfQuoteCurr, double forward, double volatility,
                             double dfBaseCurr, bool premiumAdjustedDelta, bool spotDelta);
}  // namespace FxOptionTools
}  // namespace Finance
}  // namespace Zureduzad
