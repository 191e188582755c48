// The callable-bond PDE under Hull-White on a log-linear curve whose
// forward rate jumps at its nodes: calls on a node against Jamshidian's
// closed form, and a Bermudan call schedule through the nodes against its
// bounds and under grid refinement.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CallableBondPdeTestSupport.h"
#include "Finance/Pricing/BondPricer.h"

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


// A fixed bond paying `coupon` a year (per unit notional, by Act365Fixed
// accrual) on the given dates, the last its maturity.
std::shared_ptr<const F::CallableBondSpecification> bondPaying(const Dates& dates, double coupon) {
    F::BondSpecification::FixedCoupons coupons;
    for (const ptime& d : dates) coupons.emplace_back(d, coupon);
    return std::make_shared<const F::CallableBondSpecification>(
        "CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, dates.back(), kCbVal, 100.0,
        F::DayCounter::Act365Fixed, coupons, "", Dates(), Dates(), Doubles(), Doubles(), Doubles(), Doubles());
}

// Log-linear curve with the forward `before` up to `jump` and `after` from there.
std::shared_ptr<const F::DiscountCurve> jumpingCurve(const ptime& jump, double before, double after) {
    const ptime end = cbAt(2040, 1, 15);
    const double tj = cbYf(jump);
    return std::make_shared<const F::DiscountCurve>(
        "EUR-OIS", kCbVal, Dates{kCbVal, jump, end},
        Doubles{1.0, std::exp(-before * tj), std::exp(-before * tj - after * (cbYf(end) - tj))},
        F::DayCounter::Act365Fixed, Zureduzad::Numerics::Interpolation::LINEARLOG);
}

// A cash flow on a date where the curve's forward jumps is discounted with
// the curve's own factor: the model's deterministic discount is applied per
// step exactly, also over the fully implicit steps at maturity. Before, the
// forward was averaged over each point's half cells, which those steps do
// not weigh half and half: a bond maturing 3 days after the 4.5-point drop
// at 2 years was 3.45e-2 per 100 off at the default grids (first order).
TEST(CallableBondPdeHullWhite, CashFlowsNextToAForwardJumpAreDiscountedByTheCurve) {
    const auto curve = kinkedCurve();
    const auto model = hullWhite(curve, 0.05, 0.01);
    const ptime node = kCbVal + boost::gregorian::months(24);
    for (const ptime& maturity : {node + boost::gregorian::days(3), node - boost::gregorian::days(3), node,
                                  node + boost::gregorian::days(1)}) {
        const Dates dates{kCbVal + boost::gregorian::months(6), kCbVal + boost::gregorian::months(12),
                          kCbVal + boost::gregorian::months(18), maturity};
        const auto bond = bondPaying(dates, 0.04);
        const double exact = 100.0 * straightValue(*bond, *curve);
        EXPECT_NEAR(survivalPrice(bond, curve, model, 0.4, 0.0, cbParameter()), exact, 2e-4) << maturity;
    }
}

// A 4-point jump of the forward on the 5-year coupon date of a 10-year bond
// costs the scheme no more than the same jump 10 days later, on every grid.
// Before, the first was first order (-7.1e-4 ... -9.5e-5 per 100 from 50
// to 400 steps a year) while the second converged at second order.
TEST(CallableBondPdeHullWhite, ForwardJumpOnACouponDateConvergesLikeOneBetweenDates) {
    const auto bond = fixedBond(20, 0.04);
    const ptime fiveYears = kCbVal + boost::gregorian::months(60);
    const auto onDate = jumpingCurve(fiveYears, 0.03, 0.07);
    const auto later = jumpingCurve(fiveYears + boost::gregorian::days(10), 0.03, 0.07);
    for (std::size_t steps : {50u, 100u, 200u, 400u}) {
        const double errorOn = std::fabs(survivalPrice(bond, onDate, hullWhite(onDate, 0.05, 0.01), 0.4, 0.0,
                                                       cbParameter(steps)) -
                                         100.0 * straightValue(*bond, *onDate));
        const double errorLater = std::fabs(survivalPrice(bond, later, hullWhite(later, 0.05, 0.01), 0.4, 0.0,
                                                          cbParameter(steps)) -
                                            100.0 * straightValue(*bond, *later));
        EXPECT_LE(errorOn, 3.0 * errorLater + 1e-9) << steps << ": " << errorOn << " " << errorLater;
        EXPECT_LT(errorOn, 5e-5) << steps;  // what is left is the rate grid's
    }
}

// A call on a curve node: the forward jumps there, which must not bias the
// exercise. The error against Jamshidian is the rate grid's (the same at 200
// and 800 steps a year) and falls at second order with the rate step, on a
// node as between nodes: within 5e-5 per 100 at 800 steps a year and 1601
// rate nodes. Before, the call on the 2-year node stayed 3.0e-4 off at 800
// steps a year, and the error jumped with the place of the exercise
// boundary between the rate nodes (1.7e-4 on the 1-year node at 1601).
TEST(CallableBondPdeHullWhite, CallOnACurveNodeAgreesWithJamshidian) {
    const auto curve = kinkedCurve();
    const auto model = hullWhite(curve, 0.05, 0.01);
    const Dates dates = semiAnnualDates(10);
    // the 1-, 2- and 3-year nodes, and 2.5 years between nodes
    for (int idx : {1, 3, 4, 5}) {
        const auto bond = fixedBond(10, 0.04, {dates[idx]}, {1.0});
        const double exact = 100.0 * (straightValue(*bond, *curve) - europeanCallOption(*bond, *model, dates[idx], 1.0));
        std::vector<double> errors;
        for (std::size_t level : {1u, 4u}) {
            const double pde = survivalPrice(bond, curve, model, 0.4, 0.0, cbParameter(200 * level, 400 * level + 1));
            errors.push_back(std::fabs(pde - exact));
        }
        EXPECT_LT(errors[1], errors[0] / 8.0) << idx << ": " << errors[0] << " -> " << errors[1];
        EXPECT_LT(errors[1], 5e-5) << idx;
    }
}

// A call on the valuation date is exercised at today's short rate: the bond
// is worth min(call price, its value uncalled), the straight bond or, with
// a later call, the straight bond less the European call on it
// (Jamshidian), at call prices a few basis points on either side of that
// value. Within 2e-4 per 100 at the default grids; the cell averages of the
// call there, where no step follows and the price is read at a node, put
// the bond 1.3e-2 to 1.9e-2 per 100 off.
TEST(CallableBondPdeHullWhite, ACallOnTheValuationDateIsTheSmallerOfCallAndUncalledBond) {
    const auto curve = flatCurve(0.03);
    const auto model = hullWhite(curve, 0.05, 0.01);
    const Dates dates = semiAnnualDates(10);
    const auto plain = fixedBond(10, 0.04);
    const double straight = 100.0 * straightValue(*plain, *curve);
    const double calledLater = straight - 100.0 * europeanCallOption(*plain, *model, dates[3], 1.0);
    for (bool later : {false, true}) {
        const double uncalled = later ? calledLater : straight;
        for (double bp : {-20.0, -5.0, -1.0, 0.0, 1.0, 5.0, 20.0}) {
            const double call = uncalled / 100.0 * (1.0 + 1e-4 * bp);
            const auto bond = later ? fixedBond(10, 0.04, {kCbVal, dates[3]}, {call, 1.0})
                                    : fixedBond(10, 0.04, {kCbVal}, {call});
            EXPECT_NEAR(survivalPrice(bond, curve, model, 0.4, 0.0, cbParameter()), std::min(100.0 * call, uncalled),
                        2e-4)
                << (later ? "with a later call, " : "") << bp << " bp";
        }
    }
}

// A call is in force on its date alone, whatever node that date falls on:
// today, a day, five days and 60 days out, at call prices 20 bp below, at
// and above the straight bond's value. Today the bond is
// min(call price, the bond uncalled on the same grids) to rounding (the call
// taken node by node); later it is the straight bond less the European call
// on it (Jamshidian), within 0.015 per 100 at the default grids (7.5e-3 a
// day out and 5.5e-3 five days out at the most as measured, where the cell
// means of the call are read off before the rates have spread over a cell;
// 5.6e-4 60 days out), and 60 days out the error falls more than eightfold
// over two doublings of both grids (9 to 59 times as measured; first order
// would fall fourfold). A call today beside a coupon paid a second later is
// taken as well: the bond is called at par (the pricing was refused, the
// grid's first node standing a second late).
TEST(CallableBondPdeHullWhite, ACallIsInForceOnItsDateAlone) {
    const auto curve = flatCurve(0.03);
    const auto model = hullWhite(curve, 0.05, 0.01);
    const auto plain = fixedBond(10, 0.04);
    const double straight = 100.0 * straightValue(*plain, *curve);
    for (int days : {0, 1, 5, 60}) {
        const ptime call = kCbVal + boost::gregorian::days(days);
        for (double bp : {-20.0, 0.0, 20.0}) {
            const double price = straight / 100.0 * (1.0 + 1e-4 * bp);
            const auto bond = fixedBond(10, 0.04, {call}, {price});
            const double pde = survivalPrice(bond, curve, model, 0.4, 0.0, cbParameter());
            if (days == 0) {
                EXPECT_NEAR(pde, std::min(100.0 * price, survivalPrice(plain, curve, model, 0.4, 0.0, cbParameter())),
                            1e-10)
                    << bp << " bp";
                continue;
            }
            const double exact = straight - 100.0 * europeanCallOption(*plain, *model, call, price);
            EXPECT_NEAR(pde, exact, 0.015) << days << " days, " << bp << " bp";
            if (days < 60) continue;
            std::vector<double> errors{pde - exact};
            for (std::size_t scale : {2, 4})
                errors.push_back(survivalPrice(bond, curve, model, 0.4, 0.0, cbParameter(60 * scale, 200 * scale)) -
                                 exact);
            EXPECT_GT(std::fabs(errors[0]), 8.0 * std::fabs(errors[2]))
                << bp << " bp: " << errors[0] << ", " << errors[1] << ", " << errors[2];
        }
    }
    F::BondSpecification::FixedCoupons coupons{{kCbVal + boost::posix_time::seconds(1), 0.04}};
    for (const ptime& d : semiAnnualDates(10)) coupons.emplace_back(d, 0.04);
    const auto calledToday = std::make_shared<const F::CallableBondSpecification>(
        "CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, coupons.back().first, kCbVal, 100.0,
        F::DayCounter::Act365Fixed, coupons, "", Dates(), Dates{kCbVal}, Doubles{1.0}, Doubles(), Doubles(),
        Doubles());
    EXPECT_NEAR(survivalPrice(calledToday, curve, model, 0.4, 0.0, cbParameter()), 100.0, 1e-10);
}

// The kinked curve's discount factors on a curve that counts `dc`.
std::shared_ptr<const F::DiscountCurve> kinkedCurveCounting(F::DayCounter::Type dc) {
    const auto kinked = kinkedCurve();
    return std::make_shared<const F::DiscountCurve>("EUR-OIS", kCbVal, kinked->getNodeDates(), kinked->getNodeValues(),
                                                    dc, Zureduzad::Numerics::Interpolation::LINEARLOG);
}

// The European call at par on `call` by Jamshidian, in years of the day counter `type`.
double callOptionInYearsOf(F::DayCounter::Type type, const F::CallableBondSpecification& bond,
                           const F::HullWhiteModel& model, const ptime& call) {
    const F::DayCounter dc(type);
    Doubles times, amounts;
    for (const auto& cpn : bond.getCouponSchedule())
        if (cpn.getPaymentDate() > call) {
            times.push_back(dc.yf(kCbVal, cpn.getPaymentDate()));
            amounts.push_back(cpn.getCashflowFixedCoupon());
        }
    return model.calcCouponBondOption(dc.yf(kCbVal, call), dc.yf(kCbVal, bond.getExpiry()), 1.0, times, amounts, true,
                                      0.0, nullptr);
}

// On a curve that counts Act360 the model's mean reversion and volatility
// are per 360-day year: the PDE agrees with the same model on the same
// discount factors in Act365Fixed years. Before, the steps were taken as
// the model's years: 93.14185 against 93.12900.
TEST(CallableBondPdeHullWhite, Act360CurveRunsInItsOwnTime) {
    const auto kinked = kinkedCurve();
    const auto act360 = kinkedCurveCounting(F::DayCounter::Act360);
    // A rate per 360-day year is c = 365/360 times the same rate per 365-day
    // year, and its clock runs c times as fast: a' = c a, s' = c^1.5 s.
    const double c = 365.0 / 360.0, a = 0.05, sigma = 0.01;
    const auto model = hullWhite(act360, a, sigma);
    const auto twin = hullWhite(kinked, a * c, sigma * c * std::sqrt(c));
    const Dates dates = semiAnnualDates(10);
    const auto bond = fixedBond(10, 0.04, {dates[3]}, {1.0});
    // The two rate grids span the same distribution, each in its own unit of
    // the rate, and the discounts are fitted to the same discount factors:
    // one scheme, the same price to rounding (before, with the fixed grid,
    // 9.6e-7 apart; the steps in the wrong years were 1.3e-2 off).
    EXPECT_NEAR(survivalPrice(bond, act360, model, 0.4, 0.0, cbParameter(200, 801)),
                survivalPrice(bond, kinked, twin, 0.4, 0.0, cbParameter(200, 801)), 1e-8);
    EXPECT_NEAR(europeanCallOption(*bond, *twin, dates[3], 1.0),
                callOptionInYearsOf(F::DayCounter::Act360, *bond, *model, dates[3]), 1e-12);
}

// On a curve of any day counter the PDE and Jamshidian price the model in
// the curve's years (the PDE's clock at the curve's mean rate of years per
// Act365Fixed year over the grid). Where the curve counts actual time the
// clock is exact and what is left is the scheme's (6e-6 per 100; 7.8e-5
// with the fixed rate grid); the others count days unevenly, which the
// clock's mean rate leaves out (2e-4 to 3.4e-4). Before, every day counter
// but Act365Fixed raised "... .date: Not implemented" in Jamshidian's formula.
TEST(CallableBondPdeHullWhite, EveryDayCounterGivesTheModelInItsCurvesYears) {
    const Dates dates = semiAnnualDates(10);
    const auto bond = fixedBond(10, 0.04, {dates[3]}, {1.0});
    for (F::DayCounter::Type type : {F::DayCounter::ActAct, F::DayCounter::Act365Fixed, F::DayCounter::Act360,
                                     F::DayCounter::ThirtyU360, F::DayCounter::ThirtyE360, F::DayCounter::Act252}) {
        const auto curve = kinkedCurveCounting(type);
        const auto model = hullWhite(curve, 0.05, 0.01);
        const double option = callOptionInYearsOf(type, *bond, *model, dates[3]);
        const bool actualTime = type == F::DayCounter::Act365Fixed || type == F::DayCounter::Act360;
        EXPECT_NEAR(survivalPrice(bond, curve, model, 0.4, 0.0, cbParameter(200, 801)),
                    100.0 * (straightValue(*bond, *curve) - option), actualTime ? 2e-5 : 5e-4)
            << F::DayCounter::toString(type);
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

// Log-linear curve whose instantaneous forward is 3, 3.5, 4, 4.5, 4 and then
// 3.5 % over five-year spans from the valuation date.
const double kStepForwards[6] = {0.03, 0.035, 0.04, 0.045, 0.04, 0.035};

// exp(-integral of the forward to d), by hand.
double stepForwardDiscount(const ptime& d) {
    const double t = cbYf(d);
    double integral = 0.0;
    for (int i = 0; i < 6; ++i) {
        const double from = cbYf(cbAt(2024 + 5 * i, 1, 15));
        const double to = i < 5 ? cbYf(cbAt(2029 + 5 * i, 1, 15)) : 1e9;
        if (t > from) integral += kStepForwards[i] * (std::min(t, to) - from);
    }
    return std::exp(-integral);
}

std::shared_ptr<const F::DiscountCurve> stepForwardCurve() {
    Dates dates;
    Doubles df;
    for (int i = 0; i < 6; ++i) dates.push_back(cbAt(2024 + 5 * i, 1, 15));
    dates.push_back(cbAt(2070, 1, 15));
    for (const ptime& d : dates) df.push_back(stepForwardDiscount(d));
    return std::make_shared<const F::DiscountCurve>("EUR-OIS", kCbVal, dates, df, F::DayCounter::Act365Fixed,
                                                    Zureduzad::Numerics::Interpolation::LINEARLOG);
}

// Annual coupons on the valuation day from one year on; callable at par on
// the coupon dates from `callFrom` years to the year before maturity (none
// for 0).
std::shared_ptr<const F::CallableBondSpecification> annualBond(int years, double coupon, int callFrom = 0) {
    F::BondSpecification::FixedCoupons coupons;
    Dates calls;
    for (int y = 1; y <= years; ++y) {
        coupons.emplace_back(cbAt(2024 + y, 1, 15), coupon);
        if (callFrom > 0 && y >= callFrom && y < years) calls.push_back(cbAt(2024 + y, 1, 15));
    }
    return std::make_shared<const F::CallableBondSpecification>(
        "CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, coupons.back().first, kCbVal, 100.0,
        F::DayCounter::Act365Fixed, coupons, "", Dates(), calls, Doubles(calls.size(), 1.0), Doubles(), Doubles(),
        Doubles());
}

// Straight bonds of 20 and 30 years at high variance (the state's standard
// deviation reaches 16 points, its forward-measure mean -40 points): the
// scheme's discount is fitted on the grid to the curve, so the bond is its
// cash flows discounted by the curve (Act365Fixed accrual, forwards
// integrated by hand) on every grid. Before, a fixed rate grid from -0.2 to
// 0.5 cut the distribution: -0.055 to -24.7 per 100 at the default grids,
// worse at 4x.
TEST(CallableBondPdeHullWhite, LongBondsAtHighVarianceAreTheirDiscountedCashFlows) {
    struct Case {
        int years;
        double meanReversion, volatility;
    };
    const auto curve = stepForwardCurve();
    for (const Case& c : std::vector<Case>{{20, 0.001, 0.02}, {30, 0.0, 0.015}, {30, 0.01, 0.02},
                                           {30, 0.001, 0.02}, {30, 0.001, 0.03}}) {
        const auto bond = annualBond(c.years, 0.04);
        double exact = stepForwardDiscount(bond->getExpiry());
        ptime previous = kCbVal;
        for (const auto& cpn : bond->getCouponSchedule()) {
            exact += 0.04 * F::DayCounter::yf_Act365Fixed(previous, cpn.getPaymentDate()) *
                     stepForwardDiscount(cpn.getPaymentDate());
            previous = cpn.getPaymentDate();
        }
        const auto model = hullWhite(curve, c.meanReversion, c.volatility);
        for (std::size_t level : {1u, 2u, 4u})
            EXPECT_NEAR(survivalPrice(bond, curve, model, 0.4, 0.0, cbParameter(60 * level, 200 * level)),
                        100.0 * exact, 1e-6)
                << c.years << "y a " << c.meanReversion << " sigma " << c.volatility << " level " << level;
    }
}

// At low volatility (a = 0.2, sigma = 0.5 %: the state's deviation stays
// below 0.8 points) callables on the stepped curve at the default grids
// agree with an independent trinomial tree of 4,000 steps (QuantLib 1.29,
// TreeCallableFixedRateBondEngine, Act365Fixed, calls at a clean 100 on the
// coupon dates), which moves by at most 7e-4 from 2,000 to 4,000 steps; the
// PDE moves by at most 1.2e-4 from these grids to 4x. Before, the fixed
// grid's step of 0.35 points left them 2e-3 to 6.7e-3 below the tree.
TEST(CallableBondPdeHullWhite, CallablesAtLowVolatilityAgreeWithAFineTree) {
    struct Case {
        int years;
        double coupon;
        int callFrom;
        double tree;
    };
    const auto curve = stepForwardCurve();
    const auto model = hullWhite(curve, 0.2, 0.005);
    for (const Case& c : std::vector<Case>{{10, 0.04, 1, 100.905687},
                                           {10, 0.04, 5, 104.032878},
                                           {20, 0.045, 5, 106.482583},
                                           {10, 0.03, 2, 97.255521},
                                           {30, 0.04, 10, 103.202343}})
        EXPECT_NEAR(survivalPrice(annualBond(c.years, c.coupon, c.callFrom), curve, model, 0.4, 0.0, cbParameter()),
                    c.tree, 2e-3)
            << c.years << "y " << c.coupon << " from " << c.callFrom;
}

// Default at a constant hazard with nothing recovered discounts every step
// by the survival over it, as the curve shifted by the hazard does: the
// defaultable callable is the default-free one on the shifted curve. The
// discount fitted to the shifted curve is the one fitted to the curve times
// the survival, so the two agree to rounding (before, 1.2e-4 apart at the
// default grids).
TEST(CallableBondPdeHullWhite, ZeroRecoveryIsTheDefaultFreeBondOnTheShiftedCurve) {
    const double hazard = 0.02;
    const auto curve = stepForwardCurve();
    Doubles shiftedFactors;
    for (const ptime& d : curve->getNodeDates())
        shiftedFactors.push_back(stepForwardDiscount(d) * std::exp(-hazard * cbYf(d)));
    const auto shifted =
        std::make_shared<const F::DiscountCurve>("EUR-OIS", kCbVal, curve->getNodeDates(), shiftedFactors,
                                                 F::DayCounter::Act365Fixed, Zureduzad::Numerics::Interpolation::LINEARLOG);
    const auto bond = annualBond(10, 0.05, 2);
    EXPECT_NEAR(survivalPrice(bond, curve, hullWhite(curve, 0.05, 0.01), 0.0, hazard, cbParameter()),
                survivalPrice(bond, shifted, hullWhite(shifted, 0.05, 0.01), 0.0, 0.0, cbParameter()), 1e-9);
}

// Log-linear curve whose instantaneous forward is forwards[i] up to
// years[i] years after the valuation date (the last to the curve's end).
struct ForwardPieces {
    std::vector<int> years;
    Doubles forwards;

    // exp(-integral of the forward to t years), by hand.
    double discount(double t) const {
        double integral = 0.0, from = 0.0;
        for (std::size_t i = 0; i < years.size(); ++i) {
            const double to = cbYf(cbAt(2024 + years[i], 1, 15));
            if (t > from) integral += forwards[i] * (std::min(t, to) - from);
            from = to;
        }
        return std::exp(-integral);
    }
    std::shared_ptr<const F::DiscountCurve> curve(F::DayCounter::Type dc = F::DayCounter::Act365Fixed) const {
        Dates dates{kCbVal};
        Doubles df{1.0};
        for (int y : years) {
            dates.push_back(cbAt(2024 + y, 1, 15));
            df.push_back(discount(cbYf(dates.back())));
        }
        return std::make_shared<const F::DiscountCurve>("EUR-OIS", kCbVal, dates, df, dc,
                                                        Zureduzad::Numerics::Interpolation::LINEARLOG);
    }
};

const ForwardPieces kInverted{{2, 5, 10, 20, 40}, {0.05, 0.042, 0.036, 0.030, 0.026}};
const ForwardPieces kNegative{{2, 5, 10, 20, 40}, {-0.006, -0.004, 0.0, 0.004, 0.007}};
const ForwardPieces kUpward{{2, 5, 10, 20, 40}, {0.01, 0.02, 0.03, 0.035, 0.038}};

// Semi-annual floating coupons over ten years from the valuation date,
// accruing on `dc`, at zero spread.
std::shared_ptr<const F::CallableBondSpecification> tenYearFloater(F::DayCounter::Type dc) {
    Dates periods{kCbVal};
    for (const ptime& d : semiAnnualDates(20)) periods.push_back(d);
    return std::make_shared<const F::CallableBondSpecification>(
        "FRN", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, periods.back(), kCbVal, 100.0, dc,
        F::BondSpecification::FixedCoupons(), "EURIBOR6M", periods, Dates(), Doubles(), Doubles(), Doubles(),
        Doubles());
}

// A floater paying the forward rate of its own curve from the valuation date
// on is worth par in any single-curve model: each coupon with its period's
// principal is worth the principal at the period's start. The coupon pays the
// period's growth 1/P - 1 on every day counter. Before, the forward was taken
// over the time grid's Act365Fixed span and paid over the coupon's accrual:
// on Act360 5/360 too much of every coupon, 100.36 (inverted) and 100.46
// (upward) at every grid.
TEST(CallableBondPdeHullWhite, FloatersPayTheirPeriodsGrowthOnEveryDayCounter) {
    for (const ForwardPieces* pieces : {&kInverted, &kUpward}) {
        const auto curve = pieces->curve();
        const auto model = hullWhite(curve, 0.05, 0.01);
        for (F::DayCounter::Type dc : {F::DayCounter::Act360, F::DayCounter::Act365Fixed, F::DayCounter::ThirtyE360,
                                       F::DayCounter::ActAct}) {
            const auto floater = tenYearFloater(dc);
            EXPECT_NEAR(survivalPrice(floater, curve, model, 0.4, 0.0, cbParameter()), 100.0, 1e-4)
                << F::DayCounter::toString(dc) << " " << pieces->forwards[0];
            EXPECT_NEAR(migrationPrice(floater, curve, model, "A", noMigration(), 0.4, cbParameter()), 100.0, 1e-4)
                << F::DayCounter::toString(dc) << " " << pieces->forwards[0];
        }
    }
}

// The floater's first coupon fixes on the valuation date: with the fixing of
// that day given it pays it, without it the curve's forward (par at zero
// volatility); a past fixing belongs to coupons fixed on earlier days.
TEST(CallableBondPdeHullWhite, FloaterReadsTheFixingOfTheValuationDayWhenGiven) {
    const auto curve = flatCurve(0.03);
    const auto model = hullWhite(curve, 0.05, 0.0);
    const auto floater = tenYearFloater(F::DayCounter::Act360);
    const F::CouponDescription& first = floater->getCouponSchedule().front();
    ASSERT_EQ(first.getFixingDate(), kCbVal);
    const double df = curve->value(kCbVal, first.getPaymentDate());
    const double fixing = 0.05;
    // The forecast coupon is worth 1 - df; the fixed one pays accrual x fixing at its payment.
    const double fixed = 100.0 + 100.0 * (first.getAccrualPeriod() * fixing * df - (1.0 - df));
    for (const bool migration : {false, true}) {
        SCOPED_TRACE(migration ? "migration" : "survival");
        const auto priced = [&](double dayFixing) {
            F::PricingResults results;
            if (migration)
                F::CallableBondPdePricer::price(results, kCbVal, floater, std::make_shared<const F::Rating>("R", kCbVal, "A"),
                                                curve, model,
                                                flatRecovery(0.4), noMigration(), F::PricingRequest(), cbParameter(),
                                                0.01, dayFixing);
            else
                F::CallableBondPdePricer::price(results, kCbVal, floater, curve, model, flatRecovery(0.4),
                                                flatHazard(0.0), F::PricingRequest(), cbParameter(), 0.01, dayFixing);
            return results.getPrice();
        };
        EXPECT_NEAR(priced(fixing), fixed, 1e-8);
        EXPECT_NEAR(priced(std::nan("")), 100.0, 1e-8);
    }
}

// The floater's first period starts and resets at 00:00 of the valuation
// day; valued at 17:00 of that day without the day's fixing, its rate is
// forecast from 17:00 to the period's end, paid over the whole accrual.
// At zero volatility and no default the PDE and the bond pricer both give,
// by hand, 100 (P + accrual / tau' (1 - P)), P the discount from the
// valuation to the period's end and tau' that span on the coupon's day
// count: the later coupons with the principal are worth 100 P.
TEST(CallableBondPdeHullWhite, FloaterStartedEarlierOnTheValuationDayIsForecastFromTheValuation) {
    const auto curve = flatCurve(0.03);
    const auto model = hullWhite(curve, 0.05, 0.0);
    const auto floater = tenYearFloater(F::DayCounter::Act360);
    const F::CouponDescription& first = floater->getCouponSchedule().front();
    ASSERT_EQ(first.getFloatingStart(), kCbVal);
    const F::DayCounter act360(F::DayCounter::Act360);
    for (const int hour : {0, 17}) {
        SCOPED_TRACE(hour);
        const ptime val = kCbVal + boost::posix_time::hours(hour);
        const double P = curve->value(val, first.getFloatingEnd());
        const double expected =
            100.0 * (P + first.getAccrualPeriod() / act360.yf(val, first.getFloatingEnd()) * (1.0 - P));
        const auto recovery = std::make_shared<const F::DatedCurve>(
            "EUR:SENIOR_UNSECURED:Financial", val, Dates{val, cbAt(2080, 1, 1)}, Doubles{0.4, 0.4},
            std::make_shared<const F::DayCounter>(F::DayCounter::Act365Fixed),
            Zureduzad::Numerics::Interpolation::LINEAR, Zureduzad::Numerics::Extrapolation::NONE);
        const auto noDefault =
            std::make_shared<const F::SurvivalCurve>("Financial:GER:BBB", val, Dates{cbAt(2090, 1, 1)}, Doubles{0.0});
        F::PricingResults pde, bond;
        F::CallableBondPdePricer::price(pde, val, floater, curve, model, recovery, noDefault,
                                        F::PricingRequest(), cbParameter(), 0.0, std::nan(""));
        F::BondPricer::price(bond, val, floater, curve, F::PricingRequest(), curve, 0.0);
        EXPECT_NEAR(pde.getPrice(), expected, 1e-7);
        EXPECT_NEAR(bond.getPrice(), expected, 1e-9);
    }
}

// Annual coupons of `coupon` (Act365Fixed accrual) over `years` years,
// callable at `callPrice` on the coupon dates from `callFrom` to `callTo` years.
std::shared_ptr<const F::CallableBondSpecification> annualCallable(int years, double coupon, int callFrom, int callTo,
                                                                  double callPrice) {
    F::BondSpecification::FixedCoupons coupons;
    Dates calls;
    for (int y = 1; y <= years; ++y) {
        coupons.emplace_back(cbAt(2024 + y, 1, 15), coupon);
        if (y >= callFrom && y <= callTo && y < years) calls.push_back(cbAt(2024 + y, 1, 15));
    }
    return std::make_shared<const F::CallableBondSpecification>(
        "CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, coupons.back().first, kCbVal, 100.0,
        F::DayCounter::Act365Fixed, coupons, "", Dates(), calls, Doubles(calls.size(), callPrice), Doubles(), Doubles(),
        Doubles());
}

// Long callables at high variance against an exact-transition integrator of
// the model (own numpy code: between the coupon dates the value is the zero
// bond times the expectation under the forward measure of the date, the exact
// Gaussian integral of the piecewise-linear interpolant on 1601 and 3201
// states over mean -/+ 10 deviations, Richardson-extrapolated, within 2e-4 per
// 100 of the same from 801 and 1601; checked against the zero-bond option's
// closed form to 2e-7 per unit: bench/python/hull_white_callable_reference.py;
// the zero callable at 5y is that option's closed form to 3e-5). A bond is a
// sum of zero bonds A exp(-B r) with B up to 40 here, whose curvature the
// three-point difference over-diffuses by B^4 h^2 / 12 relative: the
// diffusion fitted to the bond's value-weighted exponent leaves 1.1e-3 to
// 1.4e-3 per 100 at the default settings (6.1e-4 on the 40-year Ho-Lee
// bond), 1.7e-4 to 4.3e-4 at 400 rate nodes, below 2e-4 at 800. Before, on
// the scheme's own diffusion: 5.1e-3 to 8.1e-3 at the default settings,
// 1.4e-3 to 1.7e-3 at 400 rate nodes.
TEST(CallableBondPdeHullWhite, HighVarianceCallablesAgreeWithAnExactIntegrator) {
    struct Case {
        const char* what;
        const ForwardPieces* pieces;
        int years;
        double coupon;
        int callFrom, callTo;
        double callPrice, meanReversion, volatility, reference;
    };
    for (const Case& c : std::vector<Case>{
             {"30y 4% inverted", &kInverted, 30, 0.04, 5, 29, 1.0, 0.001, 0.02, 72.765634},
             {"30y 4% negative", &kNegative, 30, 0.04, 5, 29, 1.0, 0.001, 0.02, 104.959762},
             {"30y zero callable at 5y", &kInverted, 30, 0.0, 5, 5, 0.48, 1e-8, 0.02, 21.966146},
             {"25y 3.5% upward", &kUpward, 25, 0.035, 3, 24, 1.0, 0.03, 0.015, 90.844503},
             {"40y 3% negative Ho-Lee", &kNegative, 40, 0.03, 3, 39, 1.0, 0.0, 0.015, 93.693104}}) {
        const auto curve = c.pieces->curve();
        const auto model = hullWhite(curve, c.meanReversion, c.volatility);
        const auto bond = annualCallable(c.years, c.coupon, c.callFrom, c.callTo, c.callPrice);
        // The default settings, then the rate nodes doubled twice.
        const F::CallableBondPdePricingParameter defaults;
        std::vector<double> errors{std::fabs(survivalPrice(bond, curve, model, 0.4, 0.0, defaults) - c.reference)};
        for (std::size_t level : {2u, 4u})
            errors.push_back(std::fabs(survivalPrice(bond, curve, model, 0.4, 0.0,
                                                     cbParameter(defaults.nTimeStepsPerYear,
                                                                 defaults.nSpotSteps * level)) -
                                       c.reference));
        EXPECT_LT(errors[0], 2e-3) << c.what;
        EXPECT_LT(errors[1], 6e-4) << c.what;
        EXPECT_LT(errors[2], 3e-4) << c.what;
        // second order in the rate step (the reference is good to 2e-4)
        EXPECT_LT(errors[1], errors[0] / 3.0 + 5e-5) << c.what << ": " << errors[0] << " -> " << errors[1];
    }
}

// Without volatility the short rate is the curve's forward: the bond is its
// cash flows discounted by the curve, and the issuer calls wherever what is
// left of the bond is worth more than the call price. Forwards of 7 % for
// five years and 3 % after leave a 12-year 4 % bond below par up to year 3
// and above it from year 4: callable from year 1 it is called in year 4,
// from year 6 in year 6, and from year 30 never. Before, the rate grid
// refused the model ("... gives the state range 0.07 to 0.07 ...").
// A fixed bond whose last coupon, accruing to the maturity, is paid `lag`
// days after it, as a bond read from a file may be.
class LatePaidBond : public F::CallableBondSpecification {
public:
    LatePaidBond(int periods, double coupon, int lag, const Dates& calls = Dates(), const Doubles& prices = Doubles())
        : F::CallableBondSpecification(*fixedBond(periods, coupon, calls, prices)) {
        std::vector<F::CouponDescription> coupons = couponSchedule_.getCoupons();
        const F::CouponDescription last = coupons.back();
        coupons.back() = F::CouponDescription(last.getAccrualStart(), last.getAccruelEnd(),
                                              last.getAccruelEnd() + boost::posix_time::hours(24 * lag),
                                              last.getDayCounterType(), last.getFixedCoupon());
        couponSchedule_ = F::CouponSchedule(coupons);
    }
};

TEST(CallableBondPdeHullWhite, RedemptionIsDiscountedFromTheMaturityWhenTheLastCouponIsPaidLater) {
    const auto curve = flatCurve(0.03);
    const auto model = hullWhite(curve, 0.05, 0.0);
    for (int lag : {0, 2, 30}) {
        SCOPED_TRACE(lag);
        const auto bond = std::make_shared<const LatePaidBond>(7, 0.04, lag);
        ASSERT_EQ(bond->getCouponSchedule().back().getPaymentDate(),
                  bond->getExpiry() + boost::posix_time::hours(24 * lag));
        // Every flow discounted on the curve from its own date.
        double exact = curve->value(kCbVal, bond->getExpiry());
        for (const auto& c : bond->getCouponSchedule())
            exact += c.getCashflowFixedCoupon() * curve->value(kCbVal, c.getPaymentDate());
        EXPECT_NEAR(survivalPrice(bond, curve, model, 0.4, 0.0, cbParameter()), 100.0 * exact, 1e-8);
        EXPECT_NEAR(migrationPrice(bond, curve, model, "A", noMigration(), 0.4, cbParameter()), 100.0 * exact, 1e-8);
    }
}

// The value per unit notional on the curve of a bond the issuer calls
// wherever what is left of it is worth more than the call price: backwards
// over its dates, at each the value capped by a call there, then the date's
// coupon added (the call price does not include it). Exact at zero
// volatility, where the short rate is the curve's forward.
double deterministicCallable(const F::CallableBondSpecification& bond, const F::DiscountCurve& curve) {
    std::map<ptime, std::pair<double, double> > dates;  // cash, call price
    const auto at = [&dates](const ptime& d) -> std::pair<double, double>& {
        return dates.emplace(d, std::make_pair(0.0, 1e300)).first->second;
    };
    at(bond.getExpiry()).first += 1.0;
    for (const auto& c : bond.getCouponSchedule()) at(c.getPaymentDate()).first += c.getCashflowFixedCoupon();
    for (std::size_t i = 0; i < bond.getCallDates().size(); ++i)
        if (bond.getCallDates()[i] >= kCbVal && bond.getCallDates()[i] <= bond.getExpiry())
            at(bond.getCallDates()[i]).second = bond.getCallPrices()[i];
    double value = 0.0;
    ptime later = dates.rbegin()->first;
    for (auto d = dates.rbegin(); d != dates.rend(); ++d) {
        value *= curve.value(kCbVal, later) / curve.value(kCbVal, d->first);
        value = std::min(value, d->second.second) + d->second.first;
        later = d->first;
    }
    return value * curve.value(kCbVal, later);
}

// A bond's events at its dates, priced by both credit methods without
// default against values found independently: at zero volatility the exact
// deterministic value, with volatility a call that never binds gives the
// straight bond of the bond pricer. Before, a call three seconds before a
// coupon date fell on the node before it, days earlier (102.01934 against
// 101.98613), and a call after the maturity, where the last coupon is paid
// 30 days late, was exercised on a node after the maturity: at 0.01 it
// capped that coupon (107.23740 against 108.66636).
TEST(CallableBondPdeHullWhite, EventsAtDatesAgainstIndependentValues) {
    const auto curve = flatCurve(0.02);
    const Dates dates = semiAnnualDates(6);
    const ptime maturity = dates.back();
    struct Case {
        const char* what;
        std::shared_ptr<const F::CallableBondSpecification> bond;
        double volatility;
    };
    const std::vector<Case> cases{
        {"a call at par on a coupon date", fixedBond(6, 0.05, {dates[2]}, {1.0}), 0.0},
        {"a call three seconds before a coupon date",
         fixedBond(6, 0.05, {dates[2] - boost::posix_time::seconds(3)}, {1.0}), 0.0},
        {"a call after the maturity, the last coupon paid 30 days late",
         std::make_shared<const LatePaidBond>(6, 0.05, 30, Dates{maturity + boost::gregorian::days(20)}, Doubles{0.01}),
         0.0},
        {"calls that never bind, with volatility", fixedBond(6, 0.05, dates, Doubles(dates.size(), 10.0)), 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = hullWhite(curve, 0.05, c.volatility);
        double expected = 100.0 * deterministicCallable(*c.bond, *curve);
        if (c.volatility > 0.0) {
            F::PricingResults straight;
            F::BondPricer::price(straight, kCbVal, c.bond, curve, F::PricingRequest(), nullptr, 0.0);
            expected = straight.getPrice();
        }
        EXPECT_NEAR(survivalPrice(c.bond, curve, model, 0.4, 0.0, cbParameter()), expected, 1e-8);
        EXPECT_NEAR(migrationPrice(c.bond, curve, model, "A", noMigration(), 0.4, cbParameter()), expected, 1e-8);
    }
}

TEST(CallableBondPdeHullWhite, ZeroVolatilityIsTheDeterministicLimit) {
    const ForwardPieces pieces{{5, 40}, {0.07, 0.03}};
    const auto curve = pieces.curve();
    const auto model = hullWhite(curve, 0.05, 0.0);
    const int years = 12;
    const auto coupon = [](int y) {
        return 0.04 * F::DayCounter::yf_Act365Fixed(cbAt(2023 + y, 1, 15), cbAt(2024 + y, 1, 15));
    };
    for (int callFrom : {1, 6, 30}) {
        const auto bond = annualCallable(years, 0.04, callFrom, years - 1, 1.0);
        // Backwards over the coupon dates: the value ex coupon at each date,
        // capped by the call, plus the coupon.
        double value = 1.0 + coupon(years);
        for (int y = years - 1; y >= 0; --y) {
            value *= pieces.discount(cbYf(cbAt(2025 + y, 1, 15))) / pieces.discount(cbYf(cbAt(2024 + y, 1, 15)));
            if (y == 0) break;
            if (y >= callFrom) value = std::min(value, 1.0);
            value += coupon(y);
        }
        EXPECT_NEAR(survivalPrice(bond, curve, model, 0.4, 0.0, cbParameter()), 100.0 * value, 1e-8) << callFrom;
        EXPECT_NEAR(migrationPrice(bond, curve, model, "A", noMigration(), 0.4, cbParameter()), 100.0 * value, 1e-8)
            << callFrom;
    }
    // A floater pays the curve's forwards: par.
    EXPECT_NEAR(survivalPrice(tenYearFloater(F::DayCounter::Act360), curve, model, 0.4, 0.0, cbParameter()), 100.0,
                1e-8);
}

}  // namespace CallableBondPdeHullWhiteTestUnit
}  // namespace
