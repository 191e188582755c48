// The callable-bond PDE pricer: time and rate grids, the events per time
// node, and prices against discounted cash flows, against each other
// (calls, credit) and under grid refinement.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CallableBondPdeTestSupport.h"
#include "Finance/Pricing/BondPricer.h"
#include "Finance/Pricing/CallableBondPdePricer.h"
#include "Numerics/Grid/Grid1D.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "InTempFolder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CallableBondPdePricerTestUnit {

using namespace CallableBondPdeTest;
using Zureduzad::Numerics::Grid::Grid1D;
using Pricer = F::CallableBondPdePricer;

// The eight event arrays of one bond on its time grid.
struct Events {
    Grid1D grid;
    Doubles cashFlow, callPrice, accrual, cap, floor;
    std::vector<bool> callFlag;
    std::vector<int> floatingEnd, floatingPayment;

    Events(const std::shared_ptr<const F::CallableBondSpecification>& bond, std::size_t stepsPerYear = 60,
           double pastFixing = 0.0) {
        Pricer::computeTimeGrid(grid, kCbVal, bond, stepsPerYear, pastFixing);
        Pricer::computeHelper(cashFlow, callFlag, callPrice, floatingEnd, floatingPayment, accrual, cap, floor, grid,
                              kCbVal, bond, pastFixing);
    }
    std::size_t node(const ptime& d) const {
        const double t = cbYf(d);
        for (std::size_t k = 0; k < grid.size(); ++k)
            if (std::fabs(grid[k] - t) < 1e-12) return k;
        ADD_FAILURE() << "no node at " << t;
        return 0;
    }
};

// A bond of the general form: fixed coupons accruing from the previous date
// (the issue date for the first), floating coupons from one period date to
// the next, fixed at their start.
std::shared_ptr<const F::CallableBondSpecification> generalBond(const ptime& issue, const ptime& expiry,
                                                                const F::BondSpecification::FixedCoupons& fixed,
                                                                const Dates& floatingPeriods = Dates(),
                                                                const Doubles& spreads = Doubles(),
                                                                const Doubles& caps = Doubles(),
                                                                const Doubles& floors = Doubles()) {
    return std::make_shared<const F::CallableBondSpecification>(
        "CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, expiry, issue, 100.0,
        F::DayCounter::Act365Fixed, fixed, floatingPeriods.empty() ? "" : "EURIBOR6M", floatingPeriods, Dates(),
        Doubles(), spreads, caps, floors);
}

// ---------------------------------------------------------------- grids

double largestStep(const Grid1D& grid) {
    double step = 0.0;
    for (std::size_t k = 1; k < grid.size(); ++k) step = std::max(step, grid[k] - grid[k - 1]);
    return step;
}

TEST(CallableBondPdeGrids, TimeGridHasNodesOnEveryEventAndScalesWithTheStepsPerYear) {
    const Dates calls{cbAt(2025, 1, 15), cbAt(2026, 1, 15)};
    const auto bond = fixedBond(6, 0.04, calls, {1.01, 1.0});
    const double T = cbYf(cbAt(2027, 1, 15));
    std::size_t previous = 0;
    for (std::size_t perYear : {10u, 60u, 200u}) {
        const Events e(bond, perYear);
        EXPECT_EQ(e.grid[0], 0.0);
        EXPECT_DOUBLE_EQ(e.grid.back(), T);
        for (const ptime& d : semiAnnualDates(6)) e.node(d);
        // The node count is of the order of T * perYear.
        EXPECT_GT(e.grid.size(), previous);
        EXPECT_GT(static_cast<double>(e.grid.size()), 0.5 * T * perYear) << perYear;
        EXPECT_LT(static_cast<double>(e.grid.size()), 2.0 * T * perYear + 10) << perYear;
        EXPECT_LT(largestStep(e.grid), 2.5 / perYear) << perYear;
        previous = e.grid.size();
    }
    // A bond shorter than 10 steps gets 10 as node count: 2 and 20 steps a
    // year (0 and 9 over its half year) give the same grid.
    const auto shortBond = fixedBond(1, 0.04);
    const Events two(shortBond, 2), twenty(shortBond, 20), forty(shortBond, 40);
    EXPECT_EQ(two.grid.getGridPoints(), twenty.grid.getGridPoints());
    EXPECT_LT(twenty.grid.size(), forty.grid.size());
}

// The rate grid spans the model's distribution over the bond's life: for
// Hull-White (a = 0.05, sigma = 1 %) over the forward measures of the
// dates to 10 years, from the initial rate less the mean shift
// C = sigma^2 (1 - e^-at)^2 / (2 a^2) and five deviations sqrt(v),
// v = sigma^2 (1 - e^-2at) / (2a), to five deviations above. The initial
// rate is a node. The nodes are closest around the initial rate, where the
// state's distributions of the whole life overlap, and widen smoothly (the
// stencil's second order needs neighbouring steps alike) towards the ends.
// (CIR's stretched grid is tested with its prices.) Before, every model had
// the fixed grid from -0.2 to 0.5.
TEST(CallableBondPdeGrids, RateGridSpansTheModelsDistributionWithTheInitialRateOnANode) {
    const auto curve = flatCurve(0.03);
    const double T = 10.0, a = 0.05, sigma = 0.01;
    const auto shift = [&](double t) { return sigma * sigma * std::pow(1.0 - std::exp(-a * t), 2) / (2.0 * a * a); };
    const auto deviation = [&](double t) { return sigma * std::sqrt((1.0 - std::exp(-2.0 * a * t)) / (2.0 * a)); };
    // The upper end peaks before the maturity, where the shift outgrows the deviation.
    double hwHighest = 0.0;
    for (int i = 1; i <= 10000; ++i)
        hwHighest = std::max(hwHighest, 5.0 * deviation(T * i / 10000.0) - shift(T * i / 10000.0));
    const auto hw = hullWhite(curve, a, sigma);
    const double y0 = hw->getInitialValue(curve, kCbVal);
    struct Case {
        const char* what;
        std::shared_ptr<const F::ShortRateModel1D> model;
        double r0, lowest, highest;
    };
    for (const Case& c : std::vector<Case>{{"Hull-White", hw, y0, y0 - shift(T) - 5.0 * deviation(T), y0 + hwHighest}}) {
        Grid1D grid;
        Pricer::computeSpotRateGrid(grid, c.model, curve, kCbVal, T, 200);
        ASSERT_EQ(grid.size(), 200u) << c.what;
        EXPECT_NEAR(grid[0], c.lowest, 1e-12) << c.what;
        // the ends sampled at 32 times of the life
        EXPECT_GE(grid[199], c.highest - 1e-3 * (c.highest - c.lowest)) << c.what;
        const auto r0Node = std::find(grid.begin(), grid.end(), c.r0);
        ASSERT_NE(r0Node, grid.end()) << c.what;
        const std::size_t j0 = static_cast<std::size_t>(r0Node - grid.begin());
        ASSERT_TRUE(j0 > 0 && j0 + 1 < grid.size()) << c.what;
        const double nominal = (c.highest - c.lowest) / 199.0;
        EXPECT_LT(grid[j0 + 1] - grid[j0 - 1], nominal) << c.what;
        EXPECT_GT(grid[1] - grid[0], 2.0 * nominal) << c.what;
        for (std::size_t j = 2; j < grid.size(); ++j) {
            const double ratio = (grid[j] - grid[j - 1]) / (grid[j - 1] - grid[j - 2]);
            EXPECT_TRUE(ratio > 1.0 / 1.1 && ratio < 1.1) << c.what << " " << j << ": " << ratio;
        }
    }
    Grid1D grid;
    EXPECT_THROW(Pricer::computeSpotRateGrid(grid, nullptr, curve, kCbVal, T, 200), std::exception);
    EXPECT_THROW(Pricer::computeSpotRateGrid(grid, hw, curve, kCbVal, T, 2), std::exception);
    // A state that does not spread: three nodes around r0.
    Pricer::computeSpotRateGrid(grid, hullWhite(curve, a, 0.0), curve, kCbVal, T, 200);
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[1], y0);
    EXPECT_NEAR(grid[2] - grid[1], 1e-10, 1e-16);
    EXPECT_NEAR(grid[1] - grid[0], 1e-10, 1e-16);
}

// ---------------------------------------------------------------- events

TEST(CallableBondPdeEvents, CallsMapToTheirNodes) {
    struct Case {
        const char* what;
        Dates dates;
        Doubles prices;
        std::vector<std::pair<ptime, double> > expected;  // flagged nodes and prices
    };
    const ptime before = cbAt(2023, 12, 1), y1 = cbAt(2025, 1, 15), y2 = cbAt(2026, 1, 15);
    // Three seconds before a coupon date: the grid's generator keeps one of
    // two dates that close; the call takes a node of its own. Before, it
    // fell on the node before, days earlier.
    const ptime justBefore = semiAnnualDates(6)[2] - boost::posix_time::seconds(3);
    const std::vector<Case> cases{
        {"no calls", {}, {}, {}},
        {"on the valuation date", {kCbVal}, {1.02}, {{kCbVal, 1.02}}},
        {"before the valuation date: ignored", {before, y1}, {1.05, 1.01}, {{y1, 1.01}}},
        {"two calls", {y1, y2}, {1.01, 1.0}, {{y1, 1.01}, {y2, 1.0}}},
        {"out of date order", {y2, y1}, {1.0, 1.01}, {{y1, 1.01}, {y2, 1.0}}},
        {"on the maturity node", {cbAt(2027, 1, 15)}, {1.0}, {{cbAt(2027, 1, 15), 1.0}}},
        {"after the maturity: ignored", {y1, cbAt(2027, 3, 1)}, {1.0, 0.5}, {{y1, 1.0}}},
        {"seconds before a coupon date", {justBefore}, {1.0}, {{justBefore, 1.0}}},
    };
    for (const auto& c : cases) {
        const Events e(fixedBond(6, 0.04, c.dates, c.prices));
        std::size_t flagged = 0;
        for (std::size_t k = 0; k < e.grid.size(); ++k) {
            if (e.callFlag[k]) {
                ++flagged;
            } else {
                EXPECT_EQ(e.callPrice[k], 1e15) << c.what << " node " << k;
            }
        }
        EXPECT_EQ(flagged, c.expected.size()) << c.what;
        for (const auto& x : c.expected) {
            const std::size_t k = e.node(x.first);
            EXPECT_TRUE(e.callFlag[k]) << c.what;
            EXPECT_EQ(e.callPrice[k], x.second) << c.what;
        }
    }
    // On a grid that ends before a call on or before the maturity the call
    // cannot be placed; a call inside a grid without a node there is refused
    // naming it.
    Doubles cashFlow, callPrice, accrual, cap, floor;
    std::vector<bool> callFlag;
    std::vector<int> floatingEnd, floatingPayment;
    const auto helper = [&](const Grid1D& grid, const Dates& calls) {
        Pricer::computeHelper(cashFlow, callFlag, callPrice, floatingEnd, floatingPayment, accrual, cap, floor, grid,
                              kCbVal, fixedBond(2, 0.04, calls), 0.0);
    };
    const ptime end = semiAnnualDates(2).back();
    EXPECT_RAISES(helper(Grid1D(Doubles{0.0, cbYf(y1) / 4.0, cbYf(y1) / 2.0}), {y1}),
                  "Exception The calldate must be before expiry.");
    EXPECT_RAISES_STARTING(helper(Grid1D(Doubles{0.0, cbYf(semiAnnualDates(1)[0]), cbYf(end)}),
                                  {y1 - boost::posix_time::hours(24 * 30)}),
                           "Exception CallableBondPdePricer: the call date 2024-Dec-16 00:00:00 (");
}

TEST(CallableBondPdeEvents, CashFlowsAddUpPerNode) {
    const Events e(fixedBond(4, 0.05));
    ptime previous = kCbVal;
    double total = 0.0;
    for (const ptime& d : semiAnnualDates(4)) {
        EXPECT_NEAR(e.cashFlow[e.node(d)], 0.05 * F::DayCounter::yf_Act365Fixed(previous, d), 1e-15);
        total += 0.05 * F::DayCounter::yf_Act365Fixed(previous, d);
        previous = d;
    }
    double sum = 0.0;
    for (double c : e.cashFlow) sum += c;
    EXPECT_NEAR(sum, total, 1e-14);
    for (int f : e.floatingEnd) EXPECT_EQ(f, -1);

    // A coupon paid on the valuation date adds nothing; coupons paid hours
    // apart have nodes of their own.
    const ptime end = cbAt(2026, 1, 15);
    const ptime a = kCbVal + boost::posix_time::hours(1), b = kCbVal + boost::posix_time::hours(2);
    const auto bond = generalBond(cbAt(2023, 7, 15), end, {{kCbVal, 0.05}, {a, 0.03}, {b, 0.02}, {end, 0.01}});
    const Events two(bond, 12);
    // The two early payments, 1 and 2 hours out, land on the first nodes.
    const double early = 0.03 * cbYf(a) + 0.02 * (cbYf(b) - cbYf(a));
    EXPECT_NEAR(two.cashFlow[0] + two.cashFlow[1] + two.cashFlow[2], early, 1e-15);
    EXPECT_NEAR(two.cashFlow[two.grid.size() - 1], 0.01 * (cbYf(end) - cbYf(b)), 1e-15);
    // A coupon paid between two nodes of a grid is refused, naming its date.
    // Before, it was paid on the node before.
    const ptime c = cbAt(2024, 8, 1);
    Doubles cashFlow, callPrice, accrual, cap, floor;
    std::vector<bool> callFlag;
    std::vector<int> floatingEnd, floatingPayment;
    const Grid1D coarse(Doubles{0.0, cbYf(cbAt(2024, 7, 15)), cbYf(end)});
    EXPECT_RAISES_STARTING(
        Pricer::computeHelper(cashFlow, callFlag, callPrice, floatingEnd, floatingPayment, accrual, cap, floor, coarse,
                              kCbVal, generalBond(kCbVal, end, {{c, 0.03}, {end, 0.01}}), 0.0),
        "Exception CallableBondPdePricer: the coupon payment date 2024-Aug-01 00:00:00 (");
}

TEST(CallableBondPdeEvents, FloatingPeriodsStartAtTheirNodes) {
    const ptime s1 = cbAt(2024, 7, 15), s2 = cbAt(2025, 1, 15), end = cbAt(2025, 7, 15);
    const auto bond = generalBond(kCbVal, end, {}, {kCbVal, s1, s2, end}, {0.01, 0.02, 0.03}, {0.06, 1e10, 0.05},
                                  {0.0, -1e10, 0.01});
    const Events e(bond);
    struct Expect {
        ptime start, end;
        double spread, cap, floor;
    };
    const std::vector<Expect> periods{{kCbVal, s1, 0.01, 0.06, 0.0}, {s1, s2, 0.02, 1e10, -1e10},
                                      {s2, end, 0.03, 0.05, 0.01}};
    for (const auto& p : periods) {
        const std::size_t k = e.node(p.start);
        EXPECT_EQ(e.floatingEnd[k], static_cast<int>(e.node(p.end)));
        EXPECT_EQ(e.floatingPayment[k], static_cast<int>(e.node(p.end)));
        EXPECT_NEAR(e.accrual[k], cbYf(p.end) - cbYf(p.start), 1e-15);
        EXPECT_EQ(e.cap[k], p.cap);
        EXPECT_EQ(e.floor[k], p.floor);
        // The spread is a deterministic cash flow of the payment node.
        EXPECT_NEAR(e.cashFlow[e.node(p.end)], p.spread * (cbYf(p.end) - cbYf(p.start)), 1e-15);
    }
}

// A floating coupon paid on the valuation date, its rate fixed in arrears
// that day (a schedule read as stored; CouponSchedule::add fixes at the
// start), counts as paid: nothing of it is forecast. Before, it left a
// floating period from node 0 to node 0, which the sweep refused.
struct PaidInArrearsToday : F::CallableBondSpecification {
    PaidInArrearsToday() : F::CallableBondSpecification(*fixedBond(2, 0.04)) {
        const ptime start = cbAt(2023, 7, 15), mid = semiAnnualDates(2)[0];
        couponSchedule_ = F::CouponSchedule(std::vector<F::CouponDescription>{
            F::CouponDescription(start, kCbVal, kCbVal, F::DayCounter::Act365Fixed, 0.0, kCbVal, start, kCbVal, 0.01,
                                 1e10, -1e10, "EURIBOR6M"),
            F::CouponDescription(kCbVal, mid, mid, F::DayCounter::Act365Fixed, 0.04),
            F::CouponDescription(mid, expiry_, expiry_, F::DayCounter::Act365Fixed, 0.04)});
    }
};

TEST(CallableBondPdeEvents, FloatingCouponPaidOnTheValuationDateIsNotForecast) {
    const auto bond = std::make_shared<const PaidInArrearsToday>();
    ASSERT_EQ(bond->getCouponSchedule().front().getFixingDate(), kCbVal);
    const Events e(bond);
    for (int f : e.floatingEnd) EXPECT_EQ(f, -1);
    // At zero volatility: the fixed coupons and the redemption on the curve.
    const auto curve = flatCurve(0.03);
    double straight = curve->value(kCbVal, bond->getExpiry());
    for (const F::CouponDescription& c : bond->getCouponSchedule())
        if (c.getPaymentDate() > kCbVal) straight += c.getCashflowFixedCoupon() * curve->value(kCbVal, c.getPaymentDate());
    EXPECT_NEAR(survivalPrice(bond, curve, hullWhite(curve, 0.05, 0.0), 0.4, 0.0, cbParameter()), 100.0 * straight,
                1e-8);
}

// A floating coupon fixed before the valuation date pays at its past fixing:
// accrual times the fixing plus spread within cap and floor.
TEST(CallableBondPdeEvents, CouponFixedBeforeTheValuationDatePaysItsPastFixing) {
    const ptime start = cbAt(2023, 10, 15), pay = cbAt(2024, 4, 15), end = cbAt(2024, 10, 15);
    struct Case {
        double fixing, spread, cap, floor, rate;
    };
    const std::vector<Case> cases{
        {0.035, 0.01, 1e10, -1e10, 0.045},
        {0.035, 0.01, 0.04, -1e10, 0.04},   // capped
        {-0.02, 0.005, 1e10, 0.0, 0.0},     // floored
        {0.0, 0.0, 1e10, -1e10, 0.0},
    };
    for (const auto& c : cases) {
        const auto bond = generalBond(start, end, {}, {start, pay, end}, {c.spread, c.spread}, {c.cap, c.cap},
                                      {c.floor, c.floor});
        const Events e(bond, 60, c.fixing);
        const double accrual = F::DayCounter::yf_Act365Fixed(start, pay);
        EXPECT_NEAR(e.cashFlow[e.node(pay)], accrual * c.rate, 1e-15) << c.fixing;
        EXPECT_NEAR(e.cashFlow[e.node(end)], c.spread * (cbYf(end) - cbYf(pay)), 1e-15) << c.fixing;
        // The running period has no floating period on the grid; the next one has.
        EXPECT_EQ(e.floatingEnd[0], -1);
        EXPECT_EQ(e.floatingEnd[e.node(pay)], static_cast<int>(e.node(end)));
        // The grid starts on the valuation date, not at the running period's start.
        EXPECT_EQ(e.grid[0], 0.0);
    }
    const auto bond = generalBond(start, pay, {}, {start, pay});
    EXPECT_RAISES_STARTING(Events(bond, 60, std::nan("")), "Exception CallableBondPdePricer: the past fixing of");

    // The price moves with the fixing by the discounted accrual.
    const auto curve = flatCurve(0.03);
    const auto model = hullWhite(curve);
    const double p0 = survivalPrice(bond, curve, model, 0.0, 0.0, cbParameter(), 0.02);
    const double p1 = survivalPrice(bond, curve, model, 0.0, 0.0, cbParameter(), 0.03);
    const double accrual = F::DayCounter::yf_Act365Fixed(start, pay);
    EXPECT_NEAR(p1 - p0, 100.0 * 0.01 * accrual * std::exp(-0.03 * cbYf(pay)), 1e-6);
}

// ---------------------------------------------------------------- prices

// Per unit of notional: the coupons and the redemption of fixedBond(periods,
// coupon) discounted with the CIR model's closed-form zero bonds, each
// payment weighted by exp(-hazard t).
double cirCashflows(const F::CIRModel& model, int periods, double coupon, double hazard = 0.0) {
    double value = 0.0;
    ptime previous = kCbVal;
    for (const ptime& d : semiAnnualDates(periods)) {
        const double t = cbYf(d);
        value += coupon * F::DayCounter::yf_Act365Fixed(previous, d) * model.calcZeroBond(t, 0.0, nullptr) *
                 std::exp(-hazard * t);
        previous = d;
    }
    const double T = cbYf(previous);
    return value + model.calcZeroBond(T, 0.0, nullptr) * std::exp(-hazard * T);
}

// Without calls and credit risk the PDE gives the discounted cash flows of
// the model's own curve.
TEST(CallableBondPdePrices, StraightBondEqualsItsDiscountedCashflows) {
    struct Case {
        int periods;
        double coupon, theta, kappa, sigma;
    };
    const auto curve = flatCurve(0.03);
    for (const auto& c : std::vector<Case>{{2, 0.05, 0.04, 0.5, 0.05}, {10, 0.04, 0.02, 0.3, 0.08},
                                           {20, 0.06, 0.05, 0.2, 0.04}}) {
        const auto model = cir(0.031, c.theta, c.kappa, c.sigma);
        const double pde = survivalPrice(fixedBond(c.periods, c.coupon), curve, model, 0.4, 0.0, cbParameter(80, 401));
        EXPECT_NEAR(pde / 100.0, cirCashflows(*model, c.periods, c.coupon), 1e-6) << c.periods;
    }
}

// Zero recovery: every step keeps the surviving share, so each payment is
// weighted by its survival probability.
// A CIR straight bond of 10 years (kappa 0.3, theta 4.5 %, sigma 8 %, r0
// 2.5 %, annual 4 % coupons) against the affine closed form written out
// here, at the default grids and refined. Before, the grid reached down to
// -0.2, where the CIR equation has no diffusion: 1.63e-2 per 100 off at the
// default grids.
TEST(CallableBondPdePrices, CirBondAtTheDefaultGridIsItsClosedForm) {
    const double kappa = 0.3, theta = 0.045, sigma = 0.08, r0 = 0.025;
    const auto zeroBond = [&](double t) {
        const double h = std::sqrt(kappa * kappa + 2.0 * sigma * sigma), g = std::exp(h * t) - 1.0;
        const double d = 2.0 * h + (kappa + h) * g;
        return std::pow(2.0 * h * std::exp(0.5 * (kappa + h) * t) / d, 2.0 * kappa * theta / (sigma * sigma)) *
               std::exp(-2.0 * g / d * r0);
    };
    F::BondSpecification::FixedCoupons coupons;
    double exact = 0.0;
    ptime previous = kCbVal;
    for (int y = 1; y <= 10; ++y) {
        const ptime d = cbAt(2024 + y, 1, 15);
        coupons.emplace_back(d, 0.04);
        exact += 0.04 * F::DayCounter::yf_Act365Fixed(previous, d) * zeroBond(cbYf(d));
        previous = d;
    }
    exact = 100.0 * (exact + zeroBond(cbYf(previous)));
    const auto bond = generalBond(kCbVal, previous, coupons);
    const auto model = cir(r0, theta, kappa, sigma);
    const double atDefault = survivalPrice(bond, flatCurve(0.03), model, 0.4, 0.0, cbParameter());
    EXPECT_NEAR(atDefault, exact, 2e-3);
    EXPECT_LT(std::fabs(survivalPrice(bond, flatCurve(0.03), model, 0.4, 0.0, cbParameter(240, 800)) - exact),
              std::fabs(atDefault - exact) / 4.0);
}

// CIR on both sides of the Feller bound (2 kappa theta against sigma^2):
// long zero and coupon bonds against the affine closed form, at the default
// grids and refined, a callable under refinement, and the rate grid's shape.

struct CirSet {
    const char* what;
    double kappa, theta, sigma, r0;
};

// The CIR zero bond over tau years at the short rate r: A exp(-B r) with
// h = sqrt(kappa^2 + 2 sigma^2), B = 2 (e^(h tau) - 1) / ((h + kappa)(e^(h tau) - 1) + 2h),
// A = (2h e^((kappa + h) tau / 2) / (same denominator))^(2 kappa theta / sigma^2).
double cirZeroBond(const CirSet& p, double tau) {
    const double h = std::sqrt(p.kappa * p.kappa + 2.0 * p.sigma * p.sigma);
    const double g = std::expm1(h * tau), d = (h + p.kappa) * g + 2.0 * h;
    return std::pow(2.0 * h * std::exp(0.5 * (p.kappa + h) * tau) / d, 2.0 * p.kappa * p.theta / (p.sigma * p.sigma)) *
           std::exp(-2.0 * g / d * p.r0);
}

// `years` years of annual coupons (or none): the bond and its closed-form value per 100.
std::shared_ptr<const F::CallableBondSpecification> cirAnnualBond(int years, double coupon, const CirSet& p,
                                                                double& exact) {
    F::BondSpecification::FixedCoupons coupons;
    exact = 0.0;
    ptime previous = kCbVal;
    for (int y = 1; y <= years; ++y) {
        const ptime d = kCbVal + boost::gregorian::years(y);
        coupons.emplace_back(d, coupon);
        exact += coupon * F::DayCounter::yf_Act365Fixed(previous, d) * cirZeroBond(p, cbYf(d));
        previous = d;
    }
    exact = 100.0 * (exact + cirZeroBond(p, cbYf(previous)));
    return std::make_shared<const F::CallableBondSpecification>(
        "CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, previous, kCbVal, 100.0,
        F::DayCounter::Act365Fixed, coupons, "", Dates(), Dates(), Doubles(), Doubles(), Doubles(), Doubles());
}

double cirSetPrice(const std::shared_ptr<const F::CallableBondSpecification>& bond, const CirSet& p,
                std::size_t level) {
    return survivalPrice(bond, flatCurve(0.03), cir(p.r0, p.theta, p.kappa, p.sigma), 0.4, 0.0,
                         cbParameter(60 * level, 200 * level));
}

// Long zero and coupon bonds are within 2e-3 per 100 of the closed form at
// the default grids, and the error falls at second order refining both
// grids. Before, beyond the Feller bound the rate grid's first-order
// boundary at zero left (0.05, 6 %, 10 %, 0.1 %) +0.113 (zero) / +0.182
// (coupon) off at 30 years, +0.061 / +0.081 at 20 and +0.0097 at 10, falling
// at first order; at (1.5, 2 %, 25 %, 4 %) ten deviations above the mean
// cut the right tail under a bias of +7e-4 to +1.9e-3 that no refinement
// removed.
TEST(CallableBondPdeCir, LongBondsOnBothSidesOfTheFellerBoundConvergeAtSecondOrder) {
    const std::vector<CirSet> sets{
        {"beyond Feller, slow reversion from near zero", 0.05, 0.06, 0.10, 0.001},
        {"beyond Feller, fast reversion", 1.5, 0.02, 0.25, 0.04},
        {"beyond Feller, r0 below theta", 0.2, 0.03, 0.20, 0.01},
        {"within Feller", 0.3, 0.05, 0.10, 0.03},
    };
    for (const CirSet& p : sets) {
        for (int years : {10, 20, 30}) {
            for (double coupon : {0.0, 0.05}) {
                double exact = 0.0;
                const auto bond = cirAnnualBond(years, coupon, p, exact);
                std::vector<double> errors;
                for (std::size_t level : {1u, 2u, 4u}) errors.push_back(cirSetPrice(bond, p, level) - exact);
                const std::string what = std::string(p.what) + ", " + std::to_string(years) + " years, coupon " +
                                         std::to_string(coupon);
                EXPECT_LT(std::fabs(errors[0]), 2e-3) << what;
                // Second order quarters the error with each refinement (first
                // order would halve it), up to 1e-6 where two error terms of
                // opposite sign cross.
                for (std::size_t i = 0; i + 1 < errors.size(); ++i)
                    EXPECT_LT(std::fabs(errors[i + 1]), std::fabs(errors[i]) / 3.0 + 1e-6)
                        << what << ": " << errors[i] << " -> " << errors[i + 1];
            }
        }
    }
}

// A callable beyond the Feller bound converges at second order to the same
// price as a much finer grid and lies below the straight bond.
TEST(CallableBondPdeCir, CallableBeyondTheFellerBoundSettlesAtSecondOrder) {
    const CirSet p{"beyond Feller", 0.05, 0.06, 0.10, 0.001};
    double straight = 0.0;
    const auto plain = cirAnnualBond(20, 0.04, p, straight);
    Dates calls;
    for (int y = 5; y < 20; ++y) calls.push_back(kCbVal + boost::gregorian::years(y));
    F::BondSpecification::FixedCoupons coupons;
    for (int y = 1; y <= 20; ++y) coupons.emplace_back(kCbVal + boost::gregorian::years(y), 0.04);
    const auto callable = std::make_shared<const F::CallableBondSpecification>(
        "CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, coupons.back().first, kCbVal,
        100.0, F::DayCounter::Act365Fixed, coupons, "", Dates(), calls, Doubles(calls.size(), 1.0), Doubles(),
        Doubles(), Doubles());
    std::vector<double> prices;
    for (std::size_t level : {1u, 2u, 4u, 8u}) prices.push_back(cirSetPrice(callable, p, level));
    EXPECT_LT(prices[0], straight);
    const double first = prices[1] - prices[0], second = prices[2] - prices[1], third = prices[3] - prices[2];
    EXPECT_GT(std::log2(std::fabs(first / second)), 1.5) << first << " " << second;
    EXPECT_GT(std::log2(std::fabs(second / third)), 1.5) << second << " " << third;
    // Richardson's limit against the default grid.
    EXPECT_LT(std::fabs(prices[0] - (prices[3] + third / 3.0)), 2e-3);
}

// The rate grid from 0 to the highest mean plus twenty deviations over the
// life, closest at zero and widening smoothly: the ratio of neighbouring
// steps stays near 1 (second-order differences), the first step is well
// below the uniform one and the last above it.
TEST(CallableBondPdeCir, RateGridStretchesFromZeroIntoTheTail) {
    const double kappa = 0.05, theta = 0.06, sigma = 0.10, r0 = 0.001, T = 30.0;
    const auto model = cir(r0, theta, kappa, sigma);
    double highest = 0.0;
    for (int i = 1; i <= 3000; ++i) {
        const double t = T * i / 3000.0, e = std::exp(-kappa * t);
        const double mean = theta + (r0 - theta) * e;
        const double variance =
            sigma * sigma * r0 * (e - e * e) / kappa + sigma * sigma * theta * (1.0 - e) * (1.0 - e) / (2.0 * kappa);
        highest = std::max(highest, mean + 20.0 * std::sqrt(variance));
    }
    Grid1D grid;
    F::CallableBondPdePricer::computeSpotRateGrid(grid, model, flatCurve(0.03), kCbVal, T, 200);
    ASSERT_EQ(grid.size(), 200u);
    EXPECT_EQ(grid[0], 0.0);
    EXPECT_NEAR(grid[199], highest, 1e-3 * highest);
    const double uniform = grid[199] / 199.0;
    EXPECT_LT(grid[1] - grid[0], uniform / 4.0);
    EXPECT_GT(grid[199] - grid[198], uniform);
    for (std::size_t j = 2; j < grid.size(); ++j) {
        const double ratio = (grid[j] - grid[j - 1]) / (grid[j - 1] - grid[j - 2]);
        EXPECT_GT(ratio, 1.0) << j;
        EXPECT_LT(ratio, 1.05) << j;
    }
}

TEST(CallableBondPdePrices, ZeroRecoveryWeighsPaymentsBySurvival) {
    const auto curve = flatCurve(0.03);
    const auto model = cir(0.031);
    for (double hazard : {0.01, 0.05}) {
        const double pde = survivalPrice(fixedBond(10, 0.04), curve, model, 0.0, hazard, cbParameter(80, 401));
        EXPECT_NEAR(pde / 100.0, cirCashflows(*model, 10, 0.04, hazard), 1e-6) << hazard;
    }
}

TEST(CallableBondPdePrices, CallsLowerThePriceAndItRisesWithTheCallPrice) {
    const auto curve = flatCurve(0.02);
    const auto model = hullWhite(curve, 0.05, 0.015);
    const Dates dates = semiAnnualDates(10);
    const Dates calls(dates.begin() + 1, dates.end() - 1);
    const double straight = survivalPrice(fixedBond(10, 0.05), curve, model, 0.4, 0.01, cbParameter());
    double previous = 0.0;
    for (double callPrice : {0.98, 1.0, 1.01, 1.03, 1.06, 1.2}) {
        const double callable = survivalPrice(fixedBond(10, 0.05, calls, Doubles(calls.size(), callPrice)), curve,
                                              model, 0.4, 0.01, cbParameter());
        EXPECT_LE(callable, straight + 1e-9) << callPrice;
        EXPECT_GT(callable, previous) << callPrice;
        previous = callable;
    }
    // A call far out of the money changes nothing.
    EXPECT_NEAR(survivalPrice(fixedBond(10, 0.05, calls, Doubles(calls.size(), 10.0)), curve, model, 0.4, 0.01,
                              cbParameter()),
                straight, 1e-9);
    // A call on the valuation date caps the price at the call price plus what is paid there.
    const auto now = fixedBond(10, 0.05, {kCbVal}, {0.9});
    EXPECT_NEAR(survivalPrice(now, curve, model, 0.4, 0.01, cbParameter()), 90.0, 1e-9);
    // A call on the maturity node has no effect.
    const auto atMaturity = fixedBond(10, 0.05, {semiAnnualDates(10).back()}, {0.5});
    EXPECT_NEAR(survivalPrice(atMaturity, curve, model, 0.4, 0.01, cbParameter()), straight, 1e-9);
}

// With no default and no migration the two credit methods give the riskless
// price, whatever the recovery; with default they part.
TEST(CallableBondPdePrices, CreditVariantsWithoutCreditRiskGiveTheRisklessPrice) {
    const auto curve = flatCurve(0.025);
    const Dates dates = semiAnnualDates(8);
    const Dates calls(dates.begin() + 2, dates.end());
    struct Case {
        const char* what;
        std::shared_ptr<const F::ShortRateModel1D> model;
        std::shared_ptr<const F::CallableBondSpecification> bond;
    };
    const std::vector<Case> cases{
        {"straight, Hull-White", hullWhite(curve), fixedBond(8, 0.03)},
        {"callable, Hull-White", hullWhite(curve), fixedBond(8, 0.03, calls, Doubles(calls.size(), 1.0))},
        {"callable, CIR", cir(0.025), fixedBond(8, 0.03, calls, Doubles(calls.size(), 1.0))},
    };
    const auto param = cbParameter(30, 101);
    for (const auto& c : cases) {
        const double riskless = survivalPrice(c.bond, curve, c.model, 0.0, 0.0, param);
        EXPECT_NEAR(survivalPrice(c.bond, curve, c.model, 0.7, 0.0, param), riskless, 1e-10) << c.what;
        for (const char* rating : {"AAA", "BBB", "B-"})
            EXPECT_NEAR(migrationPrice(c.bond, curve, c.model, rating, noMigration(), 0.3, param), riskless, 1e-10)
                << c.what << " " << rating;
    }
    // An issuer in default is worth nothing.
    const auto bond = fixedBond(8, 0.03);
    EXPECT_EQ(migrationPrice(bond, curve, hullWhite(curve), "D", noMigration(), 0.4, cbParameter()), 0.0);
}

// A migration model whose only move is default at a constant intensity
// prices as the survival method with that hazard rate.
TEST(CallableBondPdePrices, MigrationToDefaultAgreesWithTheSurvivalCurve) {
    const double hazard = 0.03;
    const std::size_t n = F::RatingTransitionBase::numberOfRatings();
    Zureduzad::Numerics::LinearAlgebra::Matrix P = boost::numeric::ublas::identity_matrix<double>(n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        P(i, i) = std::exp(-hazard);
        P(i, n - 1) = 1.0 - std::exp(-hazard);
    }
    const auto transition = std::make_shared<const F::RatingTransition>("T", kCbVal, P);
    const auto curve = flatCurve(0.03);
    const auto model = hullWhite(curve);
    const Dates dates = semiAnnualDates(6);
    const Dates calls(dates.begin() + 1, dates.end());
    const auto bond = fixedBond(6, 0.06, calls, Doubles(calls.size(), 1.0));
    const double survival = survivalPrice(bond, curve, model, 0.4, hazard, cbParameter());
    EXPECT_NEAR(migrationPrice(bond, curve, model, "A", transition, 0.4, cbParameter()), survival, 1e-6);
}

// Floating coupons valued on the grid: a floater paying the model's own
// forward rate (no spread, cap or floor) is worth par on a period start.
TEST(CallableBondPdePrices, FloaterWithoutSpreadIsWorthPar) {
    const ptime s1 = cbAt(2024, 7, 15), s2 = cbAt(2025, 1, 15), s3 = cbAt(2025, 7, 15), end = cbAt(2026, 1, 15);
    const auto floater = generalBond(kCbVal, end, {}, {kCbVal, s1, s2, s3, end});
    const auto curve = flatCurve(0.03);
    for (const auto& model : std::vector<std::shared_ptr<const F::ShortRateModel1D> >{hullWhite(curve), cir(0.03)})
        EXPECT_NEAR(survivalPrice(floater, curve, model, 0.0, 0.0, cbParameter(120, 401)), 100.0, 2e-4);
    // Capped at 0 it pays nothing: a zero bond.
    const auto capped = generalBond(kCbVal, end, {}, {kCbVal, s1, s2, s3, end}, {}, {0.0, 0.0, 0.0, 0.0});
    const auto model = cir(0.031);
    EXPECT_NEAR(survivalPrice(capped, curve, model, 0.0, 0.0, cbParameter(80, 401)),
                100.0 * model->calcZeroBond(cbYf(end), 0.0, nullptr), 1e-4);
}

// Refining both grids together, the error against the closed form falls at
// second order. The initial short rate is read by a cubic, whose error is
// of higher order, so only the scheme's error is measured. (CIR: its
// coefficients do not depend on the time grid.)
TEST(CallableBondPdePrices, ConvergesAtSecondOrderInTheGridSize) {
    const auto model = cir(0.031);
    const double exact = cirCashflows(*model, 10, 0.05);
    std::vector<double> errors;
    for (std::size_t level : {2u, 4u, 8u}) {
        const double pde = survivalPrice(fixedBond(10, 0.05), flatCurve(0.03), model, 0.0, 0.0,
                                         cbParameter(20 * level, 100 * level + 1));
        errors.push_back(std::fabs(pde / 100.0 - exact));
    }
    for (std::size_t i = 0; i + 1 < errors.size(); ++i) {
        const double order = std::log2(errors[i] / errors[i + 1]);
        EXPECT_GT(order, 1.7) << i << ": " << errors[i] << " -> " << errors[i + 1];
        EXPECT_LT(order, 2.6) << i << ": " << errors[i] << " -> " << errors[i + 1];
    }
}

TEST(CallableBondPdePrices, RefusesWhatCannotBePriced) {
    const auto curve = flatCurve(0.03);
    const auto bond = fixedBond(4, 0.04);
    // A model that keeps the base's missing equation.
    struct NoEquation : F::ShortRateModel1D {
        NoEquation() : F::ShortRateModel1D("SR", kCbVal, F::ModelType::CIR) {}
        double calcZeroBond(double, double, const double*) const override { return 1.0; }
    };
    const auto bare = std::make_shared<const NoEquation>();
    EXPECT_RAISES(survivalPrice(bond, curve, bare, 0.4, 0.01, cbParameter()), "Exception Not yet implemented");
    // A model that leaves the coefficient matrices as they were is refused,
    // also right after a pricing on the same grids has filled matrices.
    struct EmptyEquation : F::ShortRateModel1D {
        EmptyEquation() : F::ShortRateModel1D("SR", kCbVal, F::ModelType::HULL_WHITE) {}
        double calcZeroBond(double, double, const double*) const override { return 1.0; }
        void getPdeCoefficients(const std::shared_ptr<const F::DiscountCurve>&, Zureduzad::Numerics::LinearAlgebra::Matrix&,
                                Zureduzad::Numerics::LinearAlgebra::Matrix&, Zureduzad::Numerics::LinearAlgebra::Matrix&,
                                const ptime&, const Grid1D&, const Grid1D&) const override {}
        void getPdeBoundaryConditions(const std::shared_ptr<const F::DiscountCurve>&,
                                      Zureduzad::Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
                                      std::vector<double>& lowerValues,
                                      Zureduzad::Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
                                      std::vector<double>& upperValues, const ptime&, const Grid1D&,
                                      const Grid1D& timeGrid) const override {
            lowerType = upperType = Zureduzad::Numerics::FiniteDifference::BoundaryConditionType::SecondDerivative;
            lowerValues.assign(timeGrid.size(), 0.0);
            upperValues.assign(timeGrid.size(), 0.0);
        }
    };
    const auto empty = std::make_shared<const EmptyEquation>();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(std::isfinite(survivalPrice(bond, curve, hullWhite(curve), 0.4, 0.01, cbParameter())));
        EXPECT_RAISES_STARTING(survivalPrice(bond, curve, empty, 0.4, 0.01, cbParameter()),
                               "Exception CallableBondPdePricer: the short-rate model SR gives no PDE coefficients "
                               "on the grids");
    }
    // The rate grid needs three nodes.
    EXPECT_RAISES(survivalPrice(bond, curve, hullWhite(curve), 0.4, 0.01, cbParameter(60, 2)),
                  "Exception Spotgrid must contain at least 3 points.");
    // An initial short rate far from the usual rates is taken in by the rate
    // grid (before, the fixed grid to 0.5 refused 0.6).
    const auto high = cir(0.6);
    EXPECT_NEAR(survivalPrice(bond, curve, high, 0.0, 0.01, cbParameter()) / 100.0, cirCashflows(*high, 4, 0.04, 0.01),
                1e-4);
}

// On its maturity date (its flows of that day paid) and after it, the bond is
// worth 0 with the bond pricer's note, in the survival and the migration form.
TEST(CallableBondPdePrices, OnAndAfterItsMaturityDateAgreesWithTheBondPricer) {
    const auto curve = flatCurve(0.03);
    const auto bond = fixedBond(4, 0.04);  // matures 15 January 2026
    for (const ptime& val : {cbAt(2026, 1, 15), cbAt(2030, 1, 1)}) {
        SCOPED_TRACE(boost::posix_time::to_simple_string(val));
        F::PricingResults simple, survival, migration;
        F::BondPricer::price(simple, val, bond, curve, F::PricingRequest(), nullptr, 0.0);
        F::CallableBondPdePricer::price(survival, val, bond, curve, hullWhite(curve), flatRecovery(0.4),
                                        flatHazard(0.01), F::PricingRequest(), cbParameter(), 0.0);
        F::CallableBondPdePricer::price(migration, val, bond, std::make_shared<const F::Rating>("R", kCbVal, "A"),
                                        curve, hullWhite(curve), flatRecovery(0.4), noMigration(),
                                        F::PricingRequest(), cbParameter(), 0.0);
        EXPECT_EQ(simple.getPrice(), 0.0);
        ASSERT_FALSE(simple.message_.empty());
        for (const auto* r : {&survival, &migration}) {
            EXPECT_EQ(r->getPrice(), 0.0);
            EXPECT_EQ(r->getCleanPrice(), 0.0);
            EXPECT_EQ(r->message_, simple.message_);
        }
    }
}

TEST(CallableBondPdePrices, WritesTheSolutionAtFileOutput) {
    TessrinTest::InTempFolder folder;
    const auto curve = flatCurve(0.03);
    const auto bond = fixedBond(2, 0.04);
    {
        TessrinTest::LogCapture log(Zureduzad::FILE_OUTPUT);
        survivalPrice(bond, curve, hullWhite(curve), 0.4, 0.01, cbParameter(20, 11));
    }
    std::ifstream in(folder.dir().file("solution_callable_bond_pde_pricer.txt"));
    ASSERT_TRUE(in.good());
    Events e(bond, 20);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line))
        if (!line.empty()) ++lines;
    EXPECT_EQ(lines, e.grid.size());
}

}  // namespace CallableBondPdePricerTestUnit
}  // namespace
