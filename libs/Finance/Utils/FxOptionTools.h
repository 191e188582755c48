// FX option conventions in the Black model on the forward: the at-the-money
// strike and delta, the delta of a strike and the strike of a delta, with the
// delta premium adjusted or not and a spot or a forward delta. A spot delta is
// the forward delta times the base-currency discount factor dfBaseCurr;
// dfQuoteCurr is accepted for symmetry and enters no result.
#pragma once

#include "Finance/Specification/OptionType.h"

namespace Zureduzad {
namespace Finance {
namespace FxOptionTools {

// F*exp(+vol^2 T/2), or F*exp(-vol^2 T/2) premium adjusted. Both ATM forms
// refuse a maturity or a vol that is negative or not finite; the strike a
// forward, and a spot delta a discount factor forDf, that is not positive and
// finite. The spot-delta forms below refuse such a dfBaseCurr too.
double calcATMStrike(double fwd, double maturity, double vol, bool premiumAdjustedDelta);
// The call delta at the at-the-money strike of the convention.
double calcATMDelta(double forDf, double maturity, double vol, bool premiumAdjustedDelta, bool spotDelta);

// s N(d) - phi(d) with d = (x - s^2/2)/s, x = ln(F/K): zero where the
// premium-adjusted call delta is largest.
double impliciteFunction(double x, double s);

double calcFxOptionDelta(double strike, double maturity, double dfQuoteCurr, double forward, double volatility,
                         double dfBaseCurr, OptionType::Type optionType, bool premiumAdjustedDelta, bool spotDelta);
double calcFxOptionCallDelta(double strike, double maturity, double dfQuoteCurr, double forward, double volatility,
                             double dfBaseCurr, bool premiumAdjustedDelta, bool spotDelta);
double calcFxOptionPutDelta(double strike, double maturity, double dfQuoteCurr, double forward, double volatility,
                            double dfBaseCurr, bool premiumAdjustedDelta, bool spotDelta);

// The strike whose delta is `delta` (0.25 for a 25-delta call, -0.25 for a
// 25-delta put). A premium-adjusted call strike is the one above the strike of
// the largest premium-adjusted delta.
double calcFxOptionStrike(double delta, double maturity, double dfQuoteCurr, double forward, double volatility,
                          double dfBaseCurr, OptionType::Type optionType, bool premiumAdjustedDelta, bool spotDelta);
double calcFxOptionCallStrike(double delta, double maturity, double dfQuoteCurr, double forward, double volatility,
                              double dfBaseCurr, bool premiumAdjustedDelta, bool spotDelta);
double calcFxOptionPutStrike(double delta, double maturity, double dfQuoteCurr, double forward, double volatility,
                             double dfBaseCurr, bool premiumAdjustedDelta, bool spotDelta);

}  // namespace FxOptionTools
}  // namespace Finance
}  // namespace Zureduzad
