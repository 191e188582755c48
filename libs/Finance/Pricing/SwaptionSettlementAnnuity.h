// The annuity a European swaption settles against: per unit of notional, the
// value today of what exercise pays for each unit by which the swap rate S
// ends above the strike (a payer; below it for a receiver). Physical
// settlement enters the swap: its fixed leg's annuity on the curve. A cash
// settlement pays at the swap's start the swap's value computed from S alone,
// so its annuity is a function of S, discounted from the swap's start:
//   CASH                  sum tau_i (1 + S)^-theta_i, theta_i the fixed leg's
//                         year fraction from the swap's start to payment i
//                         (the swap rate as an annually compounded yield);
//   PAR_YIELD_ADJUSTED    sum tau_i / prod_{j<=i} (1 + tau_j S), the periods'
//                         own (adjusted) accrual fractions;
//   PAR_YIELD_UNADJUSTED  sum_{i=1..n} (1/m) / (1 + S/m)^i, m fixed periods a
//                         year, every period 1/m of a year.
// tau_i is the accrual fraction of fixed period i in the leg's day count.
// CASH_ALTERNATE and ZERO_YIELD_ADJUSTED settle on dealers' quotes of the
// swap and are refused.
#pragma once

#include <utility>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/SwaptionSpecification.h"

namespace Zureduzad {
namespace Finance {

class SwaptionSettlementAnnuity {
public:
    typedef SwaptionSpecification::SettlementMethod::Type Method;

    // Raises, naming the swaption and the methods that are priced, for a
    // method whose annuity is not computed here.
    static void requirePriced(const SwaptionSpecification& swaption);

    // The annuity of the swaption's settlement method: physicalAnnuity for
    // PHYSICAL, for a cash method its formula at swapRate times the factor
    // of curve from valDate to the swap's start.
    static double annuity(const SwaptionSpecification& swaption, const IrFixedLegSpecification& fixedLeg,
                          double swapRate, double physicalAnnuity, const DiscountCurve& curve,
                          const boost::posix_time::ptime& valDate);

    // The undiscounted cash annuities of the fixed leg at the rate S.
    static double cashPrice(const IrFixedLegSpecification& fixedLeg, double S);
    static double parYieldAdjusted(const IrFixedLegSpecification& fixedLeg, double S);
    static double parYieldUnadjusted(const IrFixedLegSpecification& fixedLeg, double S, const std::string& swaptionId);

    // Fixed periods a year: 12 over the whole months of one period on
    // average, which must divide a year (the swaption names the refusal).
    static int periodsPerYear(const IrFixedLegSpecification& fixedLeg, const std::string& swaptionId);
};

}  // namespace Finance
}  // namespace Zureduzad
