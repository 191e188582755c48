// The short-rate PDE's grid and its fits: a straight bond swept on the fitted
// grid is worth its flows discounted on the curve, the over-diffusion factor
// is the series of the three-point second difference of exp(-B r), and the
// callable-bond pricer sweeps on exactly the grid and coefficients the unit
// gives, on either of its roads.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CallableBondPdeTestSupport.h"
#include "Finance/Pricing/ShortRatePdeGrid.h"

namespace {
namespace ShortRatePdeGridTestUnit {

using namespace CallableBondPdeTest;
using F::ShortRatePdeGrid;
using Zureduzad::Numerics::FiniteDifference::ParabolicSolver1D;
using Zureduzad::Numerics::Grid::Grid1D;

// The bond's time grid and flows per node, as the pricer places them.
struct BondFlows {
    Grid1D timeGrid;
    Doubles cashFlow;
};

BondFlows bondFlows(const std::shared_ptr<const F::CallableBondSpecification>& bond, std::size_t stepsPerYear) {
    BondFlows f;
    std::vector<bool> callFlag;
    Doubles callPrice, accrual, cap, floor;
    std::vector<int> floatingEnd, floatingPayment;
    F::CallableBondPdePricer::computeTimeGrid(f.timeGrid, kCbVal, bond, stepsPerYear, 0.0);
    F::CallableBondPdePricer::computeHelper(f.cashFlow, callFlag, callPrice, floatingEnd, floatingPayment, accrual,
                                            cap, floor, f.timeGrid, kCbVal, bond, 0.0);
    return f;
}

// The unit's grid for the bond, fitted with the given survival per node (or none).
void fitGrid(ShortRatePdeGrid& g, const BondFlows& f, const std::shared_ptr<const F::ShortRateModel1D>& model,
             const std::shared_ptr<const F::DiscountCurve>& curve, std::size_t spotSteps,
             const Doubles& survival = Doubles()) {
    g.place(f.timeGrid, model, curve, kCbVal, spotSteps);
    g.fit(*model, curve, kCbVal, f.cashFlow, survival);
}

// The straight bond (unit notional) swept back on the unit's steps and read at r0.
double sweptStraightBond(const ShortRatePdeGrid& g, const Doubles& cashFlow) {
    const std::size_t N = g.N(), M = g.M();
    ParabolicSolver1D solver(g.rateGrid);
    Doubles next(M, 1.0 + cashFlow[N - 1]), current(M, 0.0);
    for (std::size_t k = N - 1; k-- > 0;) {
        g.step(solver, current, next, k);
        for (double& v : current) v += cashFlow[k];
        next.swap(current);
    }
    return g.readAtShortRate(next);
}

// A curve with zero rates rising from 1 % by 0.2 % a year, its discount
// factors given on the bond's payment dates (log-linear between them).
std::shared_ptr<const F::DiscountCurve> slopedCurve(int periods, Doubles& discountFactors) {
    Dates dates;
    discountFactors.clear();
    for (const ptime& d : semiAnnualDates(periods)) {
        const double t = cbYf(d);
        dates.push_back(d);
        discountFactors.push_back(std::exp(-(0.01 + 0.002 * t) * t));
    }
    return std::make_shared<const F::DiscountCurve>("EUR-OIS", kCbVal, dates, discountFactors,
                                                    F::DayCounter::Act365Fixed);
}

// The discount fit makes the scheme reprice the model's zero bonds: a
// straight bond swept on the unit's grid is its flows discounted on the
// curve, to rounding, on a coarse rate grid as on a fine one, where the
// scheme's own error on the bond (second order in the rate step) is some
// 1e-6 to 1e-3 of the value.
TEST(ShortRatePdeGrid, StraightBondIsRepricedToTheCurve) {
    struct Case {
        std::string name;
        int periods;
        double coupon, meanReversion, volatility;
        bool sloped;
        std::size_t spotSteps;
    };
    const std::vector<Case> cases = {
        {"10y flat, 200 rates", 20, 0.02, 0.1, 0.01, false, 200},
        {"10y flat, 21 rates", 20, 0.02, 0.1, 0.01, false, 21},
        {"30y sloped, high variance", 60, 0.03, 0.01, 0.02, true, 120},
        {"5y sloped, strong mean reversion", 10, 0.05, 0.5, 0.015, true, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doubles nodeFactors;
        const double rate = 0.03;
        const auto curve = c.sloped ? slopedCurve(c.periods, nodeFactors) : flatCurve(rate);
        double exact = 0.0;
        const Dates dates = semiAnnualDates(c.periods);
        for (std::size_t i = 0; i < dates.size(); ++i) {
            // The annual coupon over the half year's Act365Fixed accrual.
            const double accrual = cbYf(dates[i]) - (i > 0 ? cbYf(dates[i - 1]) : 0.0);
            const double P = c.sloped ? nodeFactors[i] : std::exp(-rate * cbYf(dates[i]));
            exact += (c.coupon * accrual + (i + 1 == dates.size() ? 1.0 : 0.0)) * P;
        }
        const auto bond = fixedBond(c.periods, c.coupon);
        const BondFlows flows = bondFlows(bond, 24);
        ShortRatePdeGrid g("ShortRatePdeGridTest");
        fitGrid(g, flows, hullWhite(curve, c.meanReversion, c.volatility), curve, c.spotSteps);
        ASSERT_EQ(g.M(), c.spotSteps);
        EXPECT_NEAR(sweptStraightBond(g, flows.cashFlow), exact, 1e-12 * exact);
    }
}

// The exact factor by which the three-point second difference over h- and
// h+ takes exp(-B r) at a node, relative to its second derivative B^2:
// (2 / (h- + h+)) ((exp(B h-) - 1) / h- + (exp(-B h+) - 1) / h+) / B^2.
double exactOverDiffusion(double hl, double hr, double B) {
    return 2.0 / (hl + hr) * (std::expm1(B * hl) / hl + std::expm1(-B * hr) / hr) / (B * B);
}

// The series to the fourth power of B h: on equal steps h its odd terms
// vanish and it is 1 + (B h)^2 / 12 + (B h)^4 / 360 (from
// exp(x) + exp(-x) - 2 = x^2 + x^4 / 12 + x^6 / 360 + ...); on unequal steps
// it departs from the exact factor by the fifth power of B h, so halving
// both steps divides the difference by 32 (by 64 on equal steps, where the
// next term is of the sixth power). A coefficient of the wrong value leaves
// a difference of at most the fourth power, which halving divides by 16 or less.
TEST(ShortRatePdeGrid, OverDiffusionFactorIsTheSeriesOfTheSecondDifference) {
    for (double h : {0.001, 0.004, 0.02}) {
        const auto s = ShortRatePdeGrid::overDiffusionSeries(h, h);
        EXPECT_EQ(s.c1, 0.0);
        EXPECT_EQ(s.c3, 0.0);
        EXPECT_NEAR(s.c2, h * h / 12.0, 1e-15 * h * h);
        EXPECT_NEAR(s.c4, std::pow(h, 4) / 360.0, 1e-15 * std::pow(h, 4));
    }
    struct Case {
        double hl, hr;
        double order;  // of the series' departure from the exact factor
    };
    for (const Case& c : {Case{0.004, 0.004, 6.0}, Case{0.006, 0.004, 5.0}, Case{0.003, 0.0045, 5.0},
                          Case{0.002, 0.008, 5.0}}) {
        for (double B : {40.0, 80.0}) {
            SCOPED_TRACE(::testing::Message() << "h- " << c.hl << ", h+ " << c.hr << ", B " << B);
            const double coarse = ShortRatePdeGrid::overDiffusionSeries(c.hl, c.hr).factor(B) -
                                  exactOverDiffusion(c.hl, c.hr, B);
            const double fine = ShortRatePdeGrid::overDiffusionSeries(c.hl / 2, c.hr / 2).factor(B) -
                                exactOverDiffusion(c.hl / 2, c.hr / 2, B);
            EXPECT_NEAR(std::log2(std::fabs(coarse / fine)), c.order, 0.25);
            // And the factor itself is the exact one to that small difference.
            EXPECT_LT(std::fabs(coarse), 1e-3 * std::fabs(exactOverDiffusion(c.hl, c.hr, B) - 1.0));
        }
    }
}

// The pricer sweeps on what the unit gives: a straight bond without
// default priced by either road (by migration from the top rating, whose
// weight is exactly 1) is, to the last bit, the unit's grid swept
// back by the unit's steps (Hull-White with the fitted discount, CIR with
// its own). A road that placed or fitted anything of its own would differ.
TEST(ShortRatePdeGrid, PricerSweepsOnTheUnitsGridOnEitherRoad) {
    const auto curve = flatCurve(0.025);
    struct Case {
        std::string name;
        std::shared_ptr<const F::ShortRateModel1D> model;
    };
    const std::vector<Case> cases = {{"Hull-White", hullWhite(curve, 0.05, 0.012)}, {"CIR", cir(0.025)}};
    const auto bond = fixedBond(16, 0.03);
    const auto param = cbParameter(36, 80);
    const BondFlows flows = bondFlows(bond, param.nTimeStepsPerYear);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortRatePdeGrid g("ShortRatePdeGridTest");
        fitGrid(g, flows, c.model, curve, param.nSpotSteps, Doubles(flows.timeGrid.size(), 1.0));
        const double byHand = 100.0 * sweptStraightBond(g, flows.cashFlow);
        EXPECT_EQ(survivalPrice(bond, curve, c.model, 0.4, 0.0, param), byHand);
        EXPECT_EQ(migrationPrice(bond, curve, c.model, "AAA", noMigration(), 0.4, param), byHand);
    }
}

TEST(ShortRatePdeGrid, FlowsThatDoNotFitTheTimeGridAreRefused) {
    const auto curve = flatCurve(0.03);
    const auto model = hullWhite(curve);
    const BondFlows flows = bondFlows(fixedBond(4, 0.02), 12);
    ShortRatePdeGrid g("ShortRatePdeGridTest");
    g.place(flows.timeGrid, model, curve, kCbVal, 30);
    const Doubles shortFlows(flows.cashFlow.begin(), flows.cashFlow.end() - 1);
    for (const auto& [cashFlow, survival] :
         {std::make_pair(shortFlows, Doubles()), std::make_pair(flows.cashFlow, Doubles(3, 1.0))}) {
        try {
            g.fit(*model, curve, kCbVal, cashFlow, survival);
            ADD_FAILURE() << "flows of " << cashFlow.size() << " nodes were fitted";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("ShortRatePdeGridTest: " + std::to_string(cashFlow.size()) +
                                                 " cash flows and " + std::to_string(survival.size()) +
                                                 " survival values for a time grid of"),
                      std::string::npos)
                << e.what();
        }
    }
}

}  // namespace ShortRatePdeGridTestUnit
}  // namespace
