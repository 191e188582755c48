// The callable-bond PDE under Hull-White on a log-linear curve whose
// forward rate jumps at its nodes: calls on a node against Jamshidian's
// closed form, and a Bermudan call schedule through the nodes against its
// bounds and under grid refinement.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CallableBondPdeTestSupport.h"

namespace {
namespace CallableBondPdeHullWhiteTestUnit {

using namespace CallableBondPdeTest;

// Zero rates 2 %, 3.5 %, 2.5 %, 4 %, 4.5 % at 1, 2, 3, 5 and 7 years: the
// instantaneous forward jumps by up to 3.5 points at every node.
std::shared_ptr<const F::DiscountCurve> kinkedCurve() {
    const Dates dates{kCbVal, kCbVal + boost::gregorian::months(12), kCbVal + boost::gregorian::months(24),
                      kCbVal + boost::gregorian::months(36), kCbVal + boost::gregorian::months(60),
                      kCbVal + boost::gregorian::months(84)};
    const Doubles zero{0.0, 0.02, 0.035, 0.025, 0.04, 0.045};
    Doubles df;
    for (std::size_t i = 0; i < dates.size(); ++i) df.push_back(std::exp(-zero[i] * cbYf(dates[i])));
    return std::make_shared<const F::DiscountCurve>("EUR-OIS", kCbVal, dates, df, F::DayCounter::Act365Fixed,
                                                    Zureduzad::Numerics::Interpolation::LINEARLOG);
}

// The bond's cash flows per unit notional after `after`, principal included.
void flowsAfter(const F::CallableBondSpecification& bond, const ptime& after, Doubles& times, Doubles& amounts) {
    times.clear();
    amounts.clear();
    for (const auto& c : bond.getCouponSchedule()) {
        if (!(c.getPaymentDate() > after)) continue;
        times.push_back(cbYf(c.getPaymentDate()));
        amounts.push_back(c.getCashflowFixedCoupon());
    }
}

// Bond value per unit notional on the curve, and the holder's value of a
// bond the issuer may call at `call` for `callPrice` (ex coupon): the bond
// less a European call on what is left of it, by Jamshidian.
double straightValue(const F::CallableBondSpecification& bond, const F::DiscountCurve& curve) {
    double value = curve.value(kCbVal, bond.getExpiry());
    for (const auto& c : bond.getCouponSchedule())
        if (c.getPaymentDate() > kCbVal) value += c.getCashflowFixedCoupon() * curve.value(kCbVal, c.getPaymentDate());
    return value;
}

double europeanCallOption(const F::CallableBondSpecification& bond, const F::HullWhiteModel& model,
                          const ptime& call, double callPrice) {
    Doubles times, amounts;
    flowsAfter(bond, call, times, amounts);
    // The principal is added by the model at the bond's maturity.
    return model.calcCouponBondOption(cbYf(call), cbYf(bond.getExpiry()), callPrice, times, amounts, true, 0.0,
                                      nullptr);
}


// A call on a curve node: the forward jumps there, which must not bias the
// exercise. The error against Jamshidian falls as the grids refine (the
// rate grid's linear read-off at the initial short rate and the kink of the
// exercise keep it near first order) and is below 1e-5 of the notional on
// the finest grid. Before, the jump's drift spike put it 0.1 to 0.4 per
// 100 off on every grid.
TEST(CallableBondPdeHullWhite, CallOnACurveNodeAgreesWithJamshidian) {
    const auto curve = kinkedCurve();
    const auto model = hullWhite(curve, 0.05, 0.01);
    const Dates dates = semiAnnualDates(10);
    // the 1-, 2- and 3-year nodes, and 2.5 years between nodes
    for (int idx : {1, 3, 4, 5}) {
        const auto bond = fixedBond(10, 0.04, {dates[idx]}, {1.0});
        const double exact = 100.0 * (straightValue(*bond, *curve) - europeanCallOption(*bond, *model, dates[idx], 1.0));
        std::vector<double> errors;
        for (std::size_t level : {2u, 4u, 8u}) {
            const double pde = survivalPrice(bond, curve, model, 0.4, 0.0, cbParameter(60 * level, 200 * level + 1));
            errors.push_back(std::fabs(pde - exact));
        }
        EXPECT_LT(errors[2], errors[0]) << idx;
        EXPECT_LT(errors[2], 1e-3) << idx;
    }
}

// Calls on every coupon date from one year to 4.5 years, three of them on
// curve nodes. The issuer's Bermudan call is worth at least the most
// valuable single call (Jamshidian) and at most all of them together, since
// the payoff of the best exercise is below the sum of all; refining the grids
// settles it.
TEST(CallableBondPdeHullWhite, BermudanThroughTheNodesLiesWithinItsBoundsAndSettles) {
    const auto curve = kinkedCurve();
    const auto model = hullWhite(curve, 0.05, 0.01);
    const Dates dates = semiAnnualDates(10);
    const Dates calls(dates.begin() + 1, dates.end() - 1);
    const auto bond = fixedBond(10, 0.04, calls, Doubles(calls.size(), 1.0));
    const double straight = 100.0 * straightValue(*bond, *curve);
    double largest = 0.0, sum = 0.0;
    for (const ptime& call : calls) {
        const double option = 100.0 * europeanCallOption(*bond, *model, call, 1.0);
        largest = std::max(largest, option);
        sum += option;
    }
    std::vector<double> prices;
    for (std::size_t level : {2u, 4u, 8u})
        prices.push_back(survivalPrice(bond, curve, model, 0.4, 0.0, cbParameter(60 * level, 200 * level + 1)));
    EXPECT_LT(prices[2], straight - largest + 1e-3);
    EXPECT_GT(prices[2], straight - sum - 1e-3);
    EXPECT_LT(std::fabs(prices[2] - prices[1]), std::fabs(prices[1] - prices[0]) + 1e-5);
    EXPECT_LT(std::fabs(prices[2] - prices[1]), 1e-3);
}

}  // namespace CallableBondPdeHullWhiteTestUnit
}  // namespace
