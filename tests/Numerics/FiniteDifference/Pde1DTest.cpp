#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "support/HeldMemory.h"
#include "Numerics/FiniteDifference/CashflowModifier.h"
#include "Numerics/FiniteDifference/ExerciseProjectionModifier.h"
#include "Numerics/FiniteDifference/DividendJumpModifier.h"
#include "Numerics/FiniteDifference/FiniteDifferenceStencil.h"
#include "Numerics/FiniteDifference/Pde1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace Pde1DTestUnit {

using namespace Zureduzad::Numerics::FiniteDifference;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
typedef BoundaryConditionType BC;

namespace {

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Black-Scholes price of a European call (put = false) or put without dividends.
double blackScholes(double S, double K, double T, double r, double sigma, bool put) {
    const double sd = sigma * std::sqrt(T);
    const double d1 = (std::log(S / K) + (r + 0.5 * sigma * sigma) * T) / sd;
    const double d2 = d1 - sd;
    const double call = S * normalCdf(d1) - K * std::exp(-r * T) * normalCdf(d2);
    return put ? call - S + K * std::exp(-r * T) : call;
}

// A problem of nT times and nX points with constant coefficients, SecondDerivative
// 0 at both ends, no LU types and no modifiers.
struct Problem {
    Grid1D t, x;
    Matrix a, b, c, d, e;
    std::vector<double> g;
    std::vector<BoundaryCondition1D> down, up;
    std::vector<LUType::Type> lu;
    Pde1D::Modifiers modifiers;
    std::size_t nEuler = 0;
    double minDomain = 0.0;

    Problem(const Grid1D& times, const Grid1D& space, double reaction, double convection, double diffusion)
        : t(times),
          x(space),
          a(t.size(), x.size(), reaction),
          b(t.size(), x.size(), convection),
          c(t.size(), x.size(), diffusion),
          d(0, 0),
          e(t.size(), x.size(), 0.0),
          g(x.size(), 1.0),
          down(t.size() - 1, BoundaryCondition1D(BC::SecondDerivative, {0.0}, 0)),
          up(t.size() - 1, BoundaryCondition1D(BC::SecondDerivative, {0.0}, space.size() - 1)) {}

    Matrix solve() const {
        Matrix result;
        Pde1D::BackwardPde1DSolve(result, t, x, a, b, c, d, e, g, down, up, lu, modifiers, nEuler, minDomain);
        return result;
    }
    std::vector<double> weights() const {
        return Pde1D::stepWeights(t, x.size(), down, up, modifiers, nEuler, minDomain);
    }
};

std::vector<double> dirichletValues(std::size_t count, double value) { return std::vector<double>(count, value); }

// A modifier that records the slices it sees and adds 1.
struct Recorder : ExplicitSliceModifier {
    mutable std::vector<std::vector<double> > seen;
    void modify(std::vector<double>& values, const Grid1D&, const Grid1D&, const Grid1D&) const override {
        seen.push_back(values);
        for (double& v : values) v += 1.0;
    }
};

}  // namespace

TEST(Pde1D, SizeErrorsInTheirOrder) {
    struct Case {
        std::string name;
        std::function<void(Problem&)> change;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"empty time grid", [](Problem& p) { p.t = Grid1D(); }, "Exception Error: empty timeGrid."},
        {"three points", [](Problem& p) { p.x = Grid1D(3, 0.0, 1.0); }, "Exception Error: xGrid.size() < 4."},
        {"g", [](Problem& p) { p.g.pop_back(); }, "Exception Error: g.size() != 6"},
        {"a rows", [](Problem& p) { p.a.resize(3, 6); }, "Exception Error: coefficient a.size1() != timeGrid.size() 3 5"},
        {"a per step, b per time point", [](Problem& p) { p.a.resize(4, 6); },
         "Exception Error: coefficients a, b, c with 4, 5, 5 rows: a row per step (4) for some of them needs one for "
         "all of them with more than one row"},
        {"c rows before b columns", [](Problem& p) { p.c.resize(3, 6); p.b.resize(5, 2); },
         "Exception Error: coefficient c.size1() != timeGrid.size() 3 5"},
        {"e rows", [](Problem& p) { p.e.resize(6, 6); }, "Exception Error: coefficient e.size1() != timeGrid.size() 6 5"},
        {"b columns", [](Problem& p) { p.b.resize(5, 2); }, "Exception Error: coefficient b.size2() != xGrid.size() 2 6"},
        {"e columns", [](Problem& p) { p.e.resize(5, 7); }, "Exception Error: coefficient e.size2() != xGrid.size() 7 6"},
        {"lu types", [](Problem& p) { p.lu.assign(3, LUType::Regular); },
         "Exception Error: if luTypes.size() >0 ist must be 4 but is 3"},
        {"obstacle rows", [](Problem& p) { p.lu = {LUType::Regular, LUType::AmericanPut, LUType::Regular, LUType::Regular}; p.d.resize(5, 6); },
         "Exception Error: coefficient d.size1() != timeGrid.size()-1 5 4"},
        {"obstacle columns", [](Problem& p) { p.lu.assign(4, LUType::AmericanCall); p.d.resize(4, 5); },
         "Exception Error: coefficient d.size2() != xGrid.size() 5 6"},
        {"down", [](Problem& p) { p.down.pop_back(); }, "Exception Error: downBCs.size() != timeGrid.size()-1 3 4"},
        {"up", [](Problem& p) { p.up.push_back(p.up.back()); }, "Exception Error: upBCs.size() != timeGrid.size()-1 5 4"},
        {"modifiers", [](Problem& p) { p.modifiers.resize(2); },
         "Exception Error: modifiers must be either empty or have size 4"},
        {"down index", [](Problem& p) { p.down[2].gridIndex = 6; },
         "Exception Error: downBCs[2] has invalid grid index 6 must be < 6"},
        {"down none", [](Problem& p) { p.down[1].type = BC::None; }, "Exception Error: downBCs[1] must be != None"},
        {"down Dirichlet", [](Problem& p) { p.down[3] = BoundaryCondition1D(BC::Dirichlet, dirichletValues(4, 0.0), 2); },
         "Exception Error: downBCs[3] with Dirichlet conditions not the right number of values must be 3 is 4"},
        {"up index", [](Problem& p) { p.up[0].gridIndex = 9; },
         "Exception Error: upBCs[0] has invalid grid index 9 must be < 6"},
        {"up none", [](Problem& p) { p.up[3].type = BC::None; }, "Exception Error: upBCs[3] must be != None"},
        {"up Dirichlet", [](Problem& p) { p.up[3] = BoundaryCondition1D(BC::Dirichlet, dirichletValues(1, 0.0), 4); },
         "Exception Error: upBCs[3] with Dirichlet conditions not the right number of values must be 2 is 1"},
        {"derivative without value", [](Problem& p) { p.up[3].values.clear(); },
         "Exception Error: upBCs[3] needs a value"},
        {"too close", [](Problem& p) { p.down[3].gridIndex = 3; },
         "Exception Error: not enough grid points between down and up barrier."},
        {"lower corner", [](Problem& p) { p.down[3].gridIndex = 1; p.down[2].gridIndex = 0; },
         "Exception Error impinging corners require Dirichlet conditions on the smaller domain."},
        {"upper corner", [](Problem& p) { p.up[3].gridIndex = 4; },
         "Exception Error impinging corners require Dirichlet conditions on the smaller domain."},
        {"advection in the solve", [](Problem& p) { p.down[0].type = BC::Advection; },
         "Exception Error: unkown boundary condition type 5 for downBC[0]"},
        {"type 6 in the solve", [](Problem& p) { p.up[1].type = BC::Type(6); },
         "Exception Error: unkown boundary condition type 6 for upBC[1]"},
        {"lu type 5", [](Problem& p) { p.lu.assign(4, LUType::Type(5)); p.d.resize(4, 6); },
         "Exception Error: invalid lu type 5"},
    };
    for (const Case& c : cases) {
        Problem p(Grid1D(5, 0.0, 1.0), Grid1D(6, 0.0, 1.0), -0.01, 0.1, 0.2);
        c.change(p);
        EXPECT_RAISES(p.solve(), c.error) << c.name;
    }
}

TEST(Pde1D, BoundaryIndicesThatPassTheChecks) {
    Problem p(Grid1D(5, 0.0, 1.0), Grid1D(10, 0.0, 1.0), -0.01, 0.1, 0.2);
    for (auto& bc : p.down) bc = BoundaryCondition1D(BC::Dirichlet, dirichletValues(6, 1.0), 5);
    for (auto& bc : p.up) bc = BoundaryCondition1D(BC::Dirichlet, dirichletValues(2, 1.0), 8);
    EXPECT_NO_THROW(p.solve());  // 5 and 8: four points
    for (auto& bc : p.up) bc = BoundaryCondition1D(BC::Dirichlet, dirichletValues(5, 1.0), 5);
    EXPECT_NO_THROW(p.solve());  // equal indices
    for (auto& bc : p.up) bc = BoundaryCondition1D(BC::Dirichlet, dirichletValues(3, 1.0), 7);
    EXPECT_RAISES(p.solve(), "Exception Error: not enough grid points between down and up barrier.");

    // The lower index falls from 5 to 3 going back in time: only across a
    // Dirichlet condition of the later step.
    Problem q(Grid1D(5, 0.0, 1.0), Grid1D(10, 0.0, 1.0), -0.01, 0.1, 0.2);
    q.down[3] = q.down[2] = BoundaryCondition1D(BC::Dirichlet, dirichletValues(6, 1.0), 5);
    q.down[1] = q.down[0] = BoundaryCondition1D(BC::SecondDerivative, {0.0}, 3);
    EXPECT_NO_THROW(q.solve());
    q.down[2] = BoundaryCondition1D(BC::Neumann, {0.0}, 5);
    EXPECT_RAISES(q.solve(), "Exception Error impinging corners require Dirichlet conditions on the smaller domain.");

    // With no LU types the obstacle matrix may have any size.
    Problem r(Grid1D(5, 0.0, 1.0), Grid1D(6, 0.0, 1.0), -0.01, 0.1, 0.2);
    r.d.resize(1, 2);
    EXPECT_NO_THROW(r.solve());
}

TEST(Pde1D, ImplicitStepsAfterSingularities) {
    struct Case {
        std::string name;
        std::size_t nEuler;
        double minDomain;
        std::size_t modifierAt;  // 99: none
        std::vector<double> expected;
    };
    const double E = 1.0, C = 0.5;
    const std::vector<Case> cases = {
        {"three Euler steps", 3, 0.0, 99, {C, C, C, E, E, E, E}},
        {"singular steps only", 0, 0.0, 99, {C, C, C, C, C, C, E}},
        {"minimum span beyond the first time", 0, 10.0, 99, {E, E, E, E, E, E, E}},
        {"span of three steps", 1, 0.25, 99, {C, C, C, E, E, E, E}},
        // A modifier at time k changes the slice after step k's solve: the
        // steps before k (k - 1 first) are implicit, step k keeps its weight.
        {"modifier at time 3", 1, 0.0, 3, {C, C, E, C, C, E, E}},
        {"near the first time", 2, 0.0, 1, {E, C, C, C, E, E, E}},
        // At the first time no step follows it.
        {"modifier at the first time", 1, 0.0, 0, {C, C, C, C, C, E, E}},
        // A projection after the step's solve is no singularity.
        {"projection at time 3", 1, 0.0, 103, {C, C, C, C, C, E, E}},
    };
    for (const Case& c : cases) {
        Problem p(Grid1D(8, 0.0, 0.7), Grid1D(6, 0.0, 1.0), -0.01, 0.1, 0.2);
        p.nEuler = c.nEuler;
        p.minDomain = c.minDomain;
        if (c.modifierAt != 99) {
            p.modifiers.resize(7);
            if (c.modifierAt > 99)
                p.modifiers[c.modifierAt - 100] =
                    std::make_shared<ExerciseProjectionModifier>(std::vector<double>(6, 0.0), std::vector<double>(), false);
            else
                p.modifiers[c.modifierAt] = std::make_shared<CashflowModifier>(0.0);
        }
        const std::vector<double> theta = p.weights();
        ASSERT_EQ(theta.size(), 7u);
        for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(theta[k], c.expected[k]) << c.name << " step " << k;
    }
    // A change of boundary index or type is a singularity too.
    Problem p(Grid1D(8, 0.0, 0.7), Grid1D(10, 0.0, 1.0), -0.01, 0.1, 0.2);
    p.nEuler = 1;
    p.down[2] = p.down[1] = p.down[0] = BoundaryCondition1D(BC::Neumann, {0.0}, 0);
    const std::vector<double> theta = p.weights();
    const std::vector<double> expected = {C, E, E, C, C, E, E};
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(theta[k], expected[k]) << k;
}

// A solve with an obstacle ends with a damping step taken extrapolated, so
// that it differs from the Crank-Nicolson step it replaces by a third-order
// term: with an obstacle that never binds, the difference from the solve
// without one falls at least six times per halving of the steps (a single
// implicit step, of first order, left one that fell four times).
TEST(Pde1D, FinalDampingStepOfAnObstacleIsOfSecondOrder) {
    std::vector<double> differences;
    for (std::size_t n : {4, 8, 16}) {
        Problem p(Grid1D(n + 1, 0.0, 0.5), Grid1D(101, -2.0, 2.0), -0.05, 0.02, 0.1);
        for (std::size_t j = 0; j < p.x.size(); ++j) p.g[j] = std::exp(-p.x[j] * p.x[j] / 0.1);
        const Matrix plain = p.solve();
        p.lu.assign(n, LUType::AmericanCall);
        p.d = Matrix(1, p.x.size(), -1e9);
        const Matrix damped = p.solve();
        double largest = 0.0;
        for (std::size_t j = 0; j < p.x.size(); ++j) largest = std::max(largest, std::fabs(damped(0, j) - plain(0, j)));
        differences.push_back(largest);
    }
    for (std::size_t k = 1; k < differences.size(); ++k)
        EXPECT_GT(differences[k - 1] / differences[k], 6.0) << differences[k - 1] << " " << differences[k];
}

TEST(Pde1D, OneTimePointGivesTheTerminalSliceAndItsModifier) {
    Problem p(Grid1D(std::vector<double>{0.5}), Grid1D(5, 0.0, 1.0), -0.01, 0.1, 0.2);
    p.g = {1.0, 2.0, 3.0, 4.0, 5.0};
    Matrix result = p.solve();
    ASSERT_EQ(result.size1(), 1u);
    for (std::size_t j = 0; j < 5; ++j) EXPECT_EQ(result(0, j), p.g[j]);
    p.modifiers = {std::make_shared<CashflowModifier>(-2.0)};
    result = p.solve();
    for (std::size_t j = 0; j < 5; ++j) EXPECT_EQ(result(0, j), p.g[j] - 2.0);
}

TEST(Pde1D, ZeroOperatorWithTerminalDirichletValuesKeepsTheSlice) {
    Problem p(Grid1D(6, 0.0, 1.0), Grid1D(7, -1.0, 1.0), 0.0, 0.0, 0.0);
    for (std::size_t j = 0; j < 7; ++j) p.g[j] = std::sin(double(j));
    for (auto& bc : p.down) bc = BoundaryCondition1D(BC::Dirichlet, {p.g[0]}, 0);
    for (auto& bc : p.up) bc = BoundaryCondition1D(BC::Dirichlet, {p.g[6]}, 6);
    p.nEuler = 1;
    const Matrix result = p.solve();
    for (std::size_t k = 0; k < 6; ++k)
        for (std::size_t j = 0; j < 7; ++j) EXPECT_DOUBLE_EQ(result(k, j), p.g[j]) << k << " " << j;
}

// a = -r, b = c = 0: every point, the grid ends included, follows the theta
// factor of every step (an end point whose Crank-Nicolson step dropped the
// explicit half would follow 1 / (1 + theta r dt) and lose half its rate).
TEST(Pde1D, DiscountingFollowsTheThetaFactors) {
    const double r = 0.08;
    Problem p(Grid1D(std::vector<double>{0.0, 0.3, 0.5, 0.9, 1.0, 1.6}), Grid1D(6, 0.0, 1.0), -r, 0.0, 0.0);
    p.nEuler = 1;
    for (std::size_t j = 0; j < 6; ++j) p.g[j] = 1.0 + 0.1 * double(j);
    const std::vector<double> theta = p.weights();
    const Matrix result = p.solve();
    for (std::size_t k = 5; k-- > 0;) {
        const double dt = p.t[k + 1] - p.t[k], th = theta[k];
        const double factor = (1.0 - (1.0 - th) * r * dt) / (1.0 + th * r * dt);
        for (std::size_t j = 0; j < 6; ++j)
            EXPECT_NEAR(result(k, j), result(k + 1, j) * factor, 1e-14) << k << " " << j;
    }
    EXPECT_EQ(theta[3], 1.0);
    EXPECT_EQ(theta[1], 0.5);
}

// A forward contract in x = ln S: a = -r, b = r - sigma^2 / 2, c = sigma^2 / 2
// and g = e^x - K have the value e^x - K e^(-r tau) everywhere. Held linear
// in e^x at both ends, every node, the ends included, converges to it at
// second order; a zero second derivative in x bends the ends, by an error
// that halving the steps leaves as it is.
TEST(Pde1D, LinearInSpotKeepsAForwardContractOnItsLine) {
    const double r = 0.05, sigma = 0.8, K = 100.0, T = 1.0;
    auto worstError = [&](std::size_t n, BC::Type type) {
        Problem p(Grid1D(n + 1, 0.0, T), Grid1D(2 * n + 1, std::log(K) - 3.0, std::log(K) + 3.0), -r,
                  r - 0.5 * sigma * sigma, 0.5 * sigma * sigma);
        for (std::size_t j = 0; j < p.x.size(); ++j) p.g[j] = std::exp(p.x[j]) - K;
        for (auto& bc : p.down) bc = BoundaryCondition1D(type, {0.0}, 0);
        for (auto& bc : p.up) bc = BoundaryCondition1D(type, {0.0}, p.x.size() - 1);
        p.nEuler = 2;
        const Matrix result = p.solve();
        double worst = 0.0;
        for (std::size_t j = 0; j < p.x.size(); ++j) {
            const double S = std::exp(p.x[j]);
            worst = std::max(worst, std::fabs(result(0, j) - (S - K * std::exp(-r * T))) / std::max(S, K));
        }
        return worst;
    };
    const double coarse = worstError(40, BC::LinearInSpot), fine = worstError(80, BC::LinearInSpot);
    EXPECT_LT(fine, 1e-3);
    EXPECT_GT(std::log2(coarse / fine), 1.7) << coarse << " " << fine;
    const double bentCoarse = worstError(40, BC::SecondDerivative), bent = worstError(80, BC::SecondDerivative);
    EXPECT_GT(bent, 10.0 * fine);
    EXPECT_LT(std::log2(bentCoarse / bent), 0.5) << bentCoarse << " " << bent;
}

// Rates of a step enter both halves of it. A steep reaction rate r_k per
// step discounts every point by the steps' own theta factors
// (1 + (1 - theta) r dt) / (1 - theta r dt); the same rates read at the time
// points (in a) mix two steps' rates in each Crank-Nicolson step and miss by
// O(dt). A drift beta_k with the weights that make the stencil exact on e^x
// grows e^x by the same factors of beta, the ends held linear in e^x
// included; and a source scaled per step adds sum s_k dt_k exactly. Flat
// rates give what the coefficients give.
TEST(Pde1D, StepRatesEnterBothHalvesOfTheStep) {
    const std::size_t nT = 41, nX = 31;
    const Grid1D t(nT, 0.0, 2.0), x(nX, std::log(50.0), std::log(200.0));
    PdeStepRates rates;
    for (std::size_t k = 0; k + 1 < nT; ++k) rates.reaction.push_back(-(0.02 + 0.4 * (t[k] + t[k + 1])));
    auto factors = [&](const std::vector<double>& stepRates, const std::vector<double>& theta, std::size_t last) {
        double f = 1.0;
        for (std::size_t k = last; k-- > 0;) {
            const double dt = t[k + 1] - t[k], th = theta[k];
            f *= (1.0 + (1.0 - th) * stepRates[k] * dt) / (1.0 - th * stepRates[k] * dt);
        }
        return f;
    };
    Problem discount(t, x, 0.0, 0.0, 0.01);
    discount.nEuler = 2;
    const std::vector<double> theta = discount.weights();
    Matrix result;
    Pde1D::BackwardPde1DSolve(result, t, x, discount.a, discount.b, discount.c, discount.d, discount.e, discount.g,
                              discount.down, discount.up, discount.lu, discount.modifiers, discount.nEuler, 0.0, rates);
    const double exact = factors(rates.reaction, theta, nT - 1);
    double integral = 0.0;
    for (std::size_t k = 0; k + 1 < nT; ++k) integral += rates.reaction[k] * (t[k + 1] - t[k]);
    EXPECT_NEAR(exact / std::exp(integral) - 1.0, 0.0, 1e-2);
    for (std::size_t j = 0; j < nX; ++j) EXPECT_NEAR(result(0, j) / exact - 1.0, 0.0, 1e-13) << j;
    // The same rates at the time points: step k reads r_k and r_k+1.
    for (std::size_t k = 0; k + 1 < nT; ++k)
        for (std::size_t j = 0; j < nX; ++j) discount.a(k, j) = rates.reaction[k];
    EXPECT_GT(std::fabs(discount.solve()(0, 0) / exact - 1.0), 1e-2);

    // The drift: weights w with w D1(e^x) = e^x at every point.
    const FiniteDifferenceStencil stencil(x);
    PdeStepRates growth;
    growth.drift = rates.reaction;
    for (std::size_t j = 0; j < nX; ++j) {
        const double slope = stencil.d1Lower()[j] * std::exp(x[j] - (j > 0 ? x[j] - x[j - 1] : x[1] - x[0])) +
                             stencil.d1Center()[j] * std::exp(x[j]) +
                             stencil.d1Upper()[j] * std::exp(x[j] + (j + 1 < nX ? x[j + 1] - x[j] : x[j] - x[j - 1]));
        growth.driftWeights.push_back(std::exp(x[j]) / slope);
    }
    Problem spot(t, x, 0.0, 0.0, 0.0);
    spot.nEuler = 2;
    for (std::size_t j = 0; j < nX; ++j) spot.g[j] = std::exp(x[j]);
    for (auto& bc : spot.down) bc = BoundaryCondition1D(BC::LinearInSpot, {0.0}, 0);
    for (auto& bc : spot.up) bc = BoundaryCondition1D(BC::LinearInSpot, {0.0}, nX - 1);
    Pde1D::BackwardPde1DSolve(result, t, x, spot.a, spot.b, spot.c, spot.d, spot.e, spot.g, spot.down, spot.up,
                              spot.lu, spot.modifiers, spot.nEuler, 0.0, growth);
    for (std::size_t j = 0; j < nX; ++j) EXPECT_NEAR(result(0, j) / (std::exp(x[j]) * exact) - 1.0, 0.0, 1e-11) << j;

    // The source: e = 1 scaled by s_k.
    PdeStepRates source;
    for (std::size_t k = 0; k + 1 < nT; ++k) source.sourceScale.push_back(1.0 + t[k] * t[k + 1]);
    Problem paid(t, x, 0.0, 0.0, 0.01);
    paid.nEuler = 2;
    paid.e = Matrix(nT, nX, 1.0);
    std::fill(paid.g.begin(), paid.g.end(), 0.0);
    Pde1D::BackwardPde1DSolve(result, t, x, paid.a, paid.b, paid.c, paid.d, paid.e, paid.g, paid.down, paid.up,
                              paid.lu, paid.modifiers, paid.nEuler, 0.0, source);
    double paidTotal = 0.0;
    for (std::size_t k = 0; k + 1 < nT; ++k) paidTotal += source.sourceScale[k] * (t[k + 1] - t[k]);
    for (std::size_t j = 0; j < nX; ++j) EXPECT_NEAR(result(0, j), paidTotal, 1e-13) << j;

    // Flat rates as step rates give the values of the same rates in a and b.
    Problem flat(t, x, -0.05, 0.03, 0.02);
    flat.nEuler = 2;
    for (std::size_t j = 0; j < nX; ++j) flat.g[j] = std::max(std::exp(x[j]) - 100.0, 0.0);
    const Matrix inCoefficients = flat.solve();
    PdeStepRates flatRates;
    flatRates.reaction.assign(nT - 1, -0.05);
    flatRates.drift.assign(nT - 1, 0.03);
    flatRates.driftWeights.assign(nX, 1.0);
    flat.a = Matrix(nT, nX, 0.0);
    flat.b = Matrix(nT, nX, 0.0);
    Pde1D::BackwardPde1DSolve(result, t, x, flat.a, flat.b, flat.c, flat.d, flat.e, flat.g, flat.down, flat.up,
                              flat.lu, flat.modifiers, flat.nEuler, 0.0, flatRates);
    for (std::size_t j = 0; j < nX; ++j) EXPECT_NEAR(result(0, j), inCoefficients(0, j), 1e-12) << j;

    // Step rates of the wrong length are refused.
    PdeStepRates wrong;
    wrong.reaction.assign(nT, 0.0);
    EXPECT_RAISES(Pde1D::BackwardPde1DSolve(result, t, x, flat.a, flat.b, flat.c, flat.d, flat.e, flat.g, flat.down,
                                            flat.up, flat.lu, flat.modifiers, 0, 0.0, wrong),
                  "Exception Error: step rates reaction for 41 steps, expected none or 40");
}

// Coefficients given per step (nT - 1 rows) hold over the step: both halves
// of step k take row k, where rows per time point give the explicit half
// row k + 1. On a slice whose operator value is known exactly the scheme's
// result follows in closed form: a reaction a_k scales by (1 + (1 - theta)
// a_k dt) / (1 - theta a_k dt) per step, and a diffusion c_k on x^2 (D2 = 2
// exactly on any grid, the second derivative 2 prescribed at the ends) adds
// 2 c_k dt per step whatever theta.
TEST(Pde1D, CoefficientsPerStepHoldInBothHalvesOfTheStep) {
    const std::size_t nT = 21, nX = 11;
    const Grid1D t(nT, 0.0, 1.0), x(std::vector<double>{-1.0, -0.7, -0.5, -0.2, 0.0, 0.1, 0.3, 0.6, 0.8, 1.1, 1.5});
    auto rateOf = [](double tk) { return -(0.02 + 0.3 * tk * tk); };
    auto diffusionOf = [](double tk) { return 0.05 + 0.4 * tk; };

    Problem discount(t, x, 0.0, 0.0, 0.0);
    discount.nEuler = 2;
    discount.a = Matrix(nT - 1, nX, 0.0);
    discount.b = discount.c = Matrix(1, nX, 0.0);
    for (std::size_t k = 0; k + 1 < nT; ++k)
        for (std::size_t j = 0; j < nX; ++j) discount.a(k, j) = rateOf(0.5 * (t[k] + t[k + 1]));
    const std::vector<double> theta = discount.weights();
    double factor = 1.0;
    for (std::size_t k = nT - 1; k-- > 0;) {
        const double dt = t[k + 1] - t[k], a = discount.a(k, 0);
        factor *= (1.0 + (1.0 - theta[k]) * a * dt) / (1.0 - theta[k] * a * dt);
    }
    const Matrix discounted = discount.solve();
    for (std::size_t j = 0; j < nX; ++j) EXPECT_NEAR(discounted(0, j) / factor - 1.0, 0.0, 1e-13) << j;

    Problem spread(t, x, 0.0, 0.0, 0.0);
    spread.nEuler = 2;
    spread.c = Matrix(nT - 1, nX, 0.0);
    spread.a = spread.b = Matrix(1, nX, 0.0);
    double added = 0.0;
    for (std::size_t k = 0; k + 1 < nT; ++k) {
        for (std::size_t j = 0; j < nX; ++j) spread.c(k, j) = diffusionOf(0.5 * (t[k] + t[k + 1]));
        added += 2.0 * spread.c(k, 0) * (t[k + 1] - t[k]);
    }
    for (std::size_t j = 0; j < nX; ++j) spread.g[j] = x[j] * x[j];
    for (auto& bc : spread.down) bc = BoundaryCondition1D(BC::SecondDerivative, {2.0}, 0);
    for (auto& bc : spread.up) bc = BoundaryCondition1D(BC::SecondDerivative, {2.0}, nX - 1);
    const Matrix spreadOut = spread.solve();
    for (std::size_t j = 0; j < nX; ++j) EXPECT_NEAR(spreadOut(0, j), x[j] * x[j] + added, 1e-12) << j;

    // One step: one row is both forms.
    Problem single(Grid1D(2, 0.0, 0.5), x, -0.1, 0.0, 0.0);
    single.a = Matrix(1, nX, -0.1);
    EXPECT_NEAR(single.solve()(0, 3), std::exp(0.0) / (1.0 + 0.1 * 0.5), 1e-14);
}

// Modifiers: nT - 1 entries apply no terminal modifier; entry k acts at t[k]
// on the solved slice, and the earlier steps start from the modified slice.
TEST(Pde1D, ModifiersActOnTheSliceOfTheirTime) {
    Problem p(Grid1D(4, 0.0, 0.3), Grid1D(6, 0.0, 1.0), 0.0, 0.0, 0.0);
    for (auto& bc : p.down) bc = BoundaryCondition1D(BC::Neumann, {0.0}, 0);
    for (auto& bc : p.up) bc = BoundaryCondition1D(BC::Neumann, {0.0}, 5);
    auto recorder = std::make_shared<Recorder>();
    p.modifiers = {nullptr, recorder, nullptr};
    Matrix result = p.solve();
    ASSERT_EQ(recorder->seen.size(), 1u);
    for (std::size_t j = 0; j < 6; ++j) {
        EXPECT_DOUBLE_EQ(result(3, j), 1.0);
        EXPECT_DOUBLE_EQ(result(2, j), 1.0);
        EXPECT_DOUBLE_EQ(recorder->seen[0][j], 1.0);
        EXPECT_DOUBLE_EQ(result(1, j), 2.0);
        EXPECT_DOUBLE_EQ(result(0, j), 2.0);
    }
    p.modifiers.push_back(recorder);
    result = p.solve();
    EXPECT_DOUBLE_EQ(result(3, 0), 2.0);
    EXPECT_DOUBLE_EQ(result(0, 0), 3.0);
    // The slices before the modifiers, by time, when asked for.
    Pde1D::Slices before{{7, {}}};
    Pde1D::BackwardPde1DSolve(result, p.t, p.x, p.a, p.b, p.c, p.d, p.e, p.g, p.down, p.up, p.lu, p.modifiers,
                              p.nEuler, p.minDomain, PdeStepRates(), &before);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before.at(3), std::vector<double>(6, 1.0));
    EXPECT_EQ(before.at(1), std::vector<double>(6, 2.0));
}

// A Neumann boundary at an inner index: the points below it are not solved
// and stay not-a-number; the domain's values are finite also in
// Crank-Nicolson steps, whose explicit half stays inside the domain.
TEST(Pde1D, PointsOutsideTheDomainStayNotANumber) {
    Problem p(Grid1D(8, 0.0, 0.7), Grid1D(10, 0.0, 1.0), -0.02, 0.1, 0.05);
    for (auto& bc : p.down) bc = BoundaryCondition1D(BC::Neumann, {0.0}, 3);
    p.nEuler = 1;
    const Matrix result = p.solve();
    EXPECT_EQ(p.weights()[0], 0.5);
    for (std::size_t k = 0; k < 7; ++k) {
        for (std::size_t j = 0; j < 3; ++j) EXPECT_TRUE(std::isnan(result(k, j))) << k << " " << j;
        for (std::size_t j = 3; j < 10; ++j) EXPECT_TRUE(std::isfinite(result(k, j))) << k << " " << j;
    }
}

// Dirichlet ranges: the slice equals the prescribed values on 0 ... i and on
// i ... nX-1.
TEST(Pde1D, DirichletRangesHoldTheirValues) {
    Problem p(Grid1D(5, 0.0, 0.4), Grid1D(12, 0.0, 1.0), -0.02, 0.1, 0.05);
    for (auto& bc : p.down) bc = BoundaryCondition1D(BC::Dirichlet, {0.1, 0.2, 0.3}, 2);
    for (auto& bc : p.up) bc = BoundaryCondition1D(BC::Dirichlet, {0.7, 0.8, 0.9}, 9);
    const Matrix result = p.solve();
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(result(k, 0), 0.1);
        EXPECT_EQ(result(k, 2), 0.3);
        EXPECT_EQ(result(k, 9), 0.7);
        EXPECT_EQ(result(k, 11), 0.9);
    }
}

// Derivative conditions with non-zero values, at the grid ends and at inner
// indices: the node beyond, eliminated through the prescribed derivative,
// takes the value of any function the stencils are exact on, which are
// quadratics for the second derivative, and for the first lines on an uneven
// grid and quadratics on an even one; Crank-Nicolson and Euler steps are
// exact on values linear in time. So
//   Neumann v = beta, uneven grid:  u = beta x + b beta tau  (tau = T - t)
//   second derivative 2 with b = 0, uneven grid:  u = x^2 + 2 c tau
// are met to rounding. With a drift, on an even grid,
// u = x^2 + 2 b tau x + 2 c tau + b^2 tau^2 solves u_t + b u_x + c u_xx = 0;
// the only error is the first (Euler) step's on the constant mode,
// + b^2 h^2 for a first step h, which then stays.
TEST(Pde1D, DerivativeConditionsAreExactOnPolynomials) {
    const Grid1D t(std::vector<double>{0.0, 0.15, 0.4, 0.45, 0.8, 1.0});
    const Grid1D uneven(std::vector<double>{-0.6, -0.45, -0.2, 0.0, 0.1, 0.35, 0.5, 0.9, 1.0, 1.4});
    const Grid1D even(10, -0.6, 1.4);
    const double T = 1.0, h = T - t[t.size() - 2];
    struct Case {
        std::string name;
        const Grid1D* x;
        BC::Type type;
        double value, convection, diffusion;
        std::size_t low, high;
        std::function<double(double, double)> exact;  // of x and tau
    };
    const double beta = -0.7, b = 0.3, c = 0.25;
    const std::vector<Case> cases = {
        {"Neumann at the ends", &uneven, BC::Neumann, beta, b, c, 0, 9,
         [=](double y, double tau) { return beta * y + b * beta * tau; }},
        {"Neumann inside", &uneven, BC::Neumann, beta, b, c, 2, 7,
         [=](double y, double tau) { return beta * y + b * beta * tau; }},
        {"second derivative at the ends", &uneven, BC::SecondDerivative, 2.0, 0.0, c, 0, 9,
         [=](double y, double tau) { return y * y + 2.0 * c * tau; }},
        {"second derivative inside", &uneven, BC::SecondDerivative, 2.0, 0.0, c, 1, 8,
         [=](double y, double tau) { return y * y + 2.0 * c * tau; }},
        {"second derivative with a drift", &even, BC::SecondDerivative, 2.0, b, c, 0, 9,
         [=](double y, double tau) {
             return y * y + 2.0 * b * tau * y + 2.0 * c * tau + b * b * tau * tau + (tau > 0.0 ? b * b * h * h : 0.0);
         }},
        {"second derivative with a drift inside", &even, BC::SecondDerivative, 2.0, b, c, 2, 6,
         [=](double y, double tau) {
             return y * y + 2.0 * b * tau * y + 2.0 * c * tau + b * b * tau * tau + (tau > 0.0 ? b * b * h * h : 0.0);
         }},
    };
    for (const Case& k : cases) {
        const Grid1D& x = *k.x;
        Problem p(t, x, 0.0, k.convection, k.diffusion);
        for (std::size_t j = 0; j < x.size(); ++j) p.g[j] = k.exact(x[j], 0.0);
        for (auto& bc : p.down) bc = BoundaryCondition1D(k.type, {k.value}, k.low);
        for (auto& bc : p.up) bc = BoundaryCondition1D(k.type, {k.value}, k.high);
        const Matrix result = p.solve();
        ASSERT_EQ(p.weights()[0], 0.5) << k.name;
        for (std::size_t m = 0; m < t.size(); ++m)
            for (std::size_t j = k.low; j <= k.high; ++j)
                EXPECT_NEAR(result(m, j), k.exact(x[j], T - t[m]), 1e-13) << k.name << " " << m << " " << j;
    }
}

namespace {

// A European option in log spot on a uniform grid with the strike on a node,
// Dirichlet values from the discounted payoff asymptotics at the ends; the
// price at S = K.
struct EuropeanOnGrid {
    double S = 100.0, K = 100.0, T = 1.0, r = 0.05, sigma = 0.2;
    // q: a proportional dividend paid half way to expiry.
    double price(std::size_t halfPoints, std::size_t steps, bool put, bool american = false, double q = 0.0) const {
        const double x0 = std::log(K), width = 6.0 * sigma * std::sqrt(T);
        const std::size_t nX = 2 * halfPoints + 1;
        Problem p(Grid1D(steps + 1, 0.0, T), Grid1D(nX, x0 - width, x0 + width), -r, r - 0.5 * sigma * sigma,
                  0.5 * sigma * sigma);
        for (std::size_t j = 0; j < nX; ++j) {
            const double s = std::exp(p.x[j]);
            p.g[j] = std::max(put ? K - s : s - K, 0.0);
        }
        const double sLow = std::exp(p.x[0]), sHigh = std::exp(p.x[nX - 1]);
        for (std::size_t k = 0; k < steps; ++k) {
            const double df = std::exp(-r * (T - p.t[k]));
            const double low = put ? (american ? K - sLow : K * df - sLow) : 0.0;
            const double high = put ? 0.0 : sHigh - K * df;
            p.down[k] = BoundaryCondition1D(BC::Dirichlet, {low}, 0);
            p.up[k] = BoundaryCondition1D(BC::Dirichlet, {high}, nX - 1);
        }
        if (american) {
            p.lu.assign(steps, LUType::AmericanPut);
            p.d.resize(steps, nX);
            for (std::size_t k = 0; k < steps; ++k)
                for (std::size_t j = 0; j < nX; ++j) p.d(k, j) = p.g[j];
        }
        if (q > 0.0) {
            p.modifiers.resize(steps + 1);
            p.modifiers[steps / 2] = std::make_shared<DividendJumpModifier>(0.0, q);
        }
        p.nEuler = 2;
        const Matrix result = p.solve();
        return result(0, halfPoints);
    }
};

}  // namespace

// Crank-Nicolson with implicit start steps converges at second order in the
// grid (space and time refined together) to the closed form.
TEST(Pde1D, EuropeanOptionsConvergeAtSecondOrder) {
    const EuropeanOnGrid option;
    for (bool put : {false, true}) {
        const double exact = blackScholes(option.S, option.K, option.T, option.r, option.sigma, put);
        std::vector<double> errors;
        for (std::size_t m : {40, 80, 160, 320}) errors.push_back(std::fabs(option.price(m, m, put) - exact));
        for (std::size_t k = 1; k < errors.size(); ++k)
            EXPECT_NEAR(std::log2(errors[k - 1] / errors[k]), 2.0, 0.25) << put << " " << k;
        EXPECT_LT(errors.back(), 5e-4) << put;
    }
}

// The American put of S = K = 100, T = 1, r = 5%, sigma = 20%: 6.0905 by a
// binomial tree of 4000 steps; above the European put and the payoff.
TEST(Pde1D, AmericanPutWithTheObstacleSolve) {
    const EuropeanOnGrid option;
    const double american = option.price(400, 400, true, true);
    EXPECT_NEAR(american, 6.0905, 3e-3);
    EXPECT_GT(american, blackScholes(100.0, 100.0, 1.0, 0.05, 0.2, true) + 0.4);
}

// A proportional dividend q before expiry: the call is the one on (1 - q) S.
TEST(Pde1D, DividendJumpInTheBackwardSolve) {
    const EuropeanOnGrid option;
    const double q = 0.04;
    const double exact = blackScholes((1.0 - q) * option.S, option.K, option.T, option.r, option.sigma, false);
    EXPECT_NEAR(option.price(400, 200, false, false, q), exact, 2e-3);
}

// What a solve holds beside its arguments and result is what the solver
// states (workingValues), within 15 %: from each of three grid sizes to the
// next, where what the process held before cancels. Three time points, so
// that the vectors along the space grid are nearly all of it.
TEST(Pde1D, MemoryEstimateIsTheMemoryHeld) {
    if (!TessrinTest::kHeldMemoryMeasurable) GTEST_SKIP() << "the address sanitizer holds memory of its own";
    const std::size_t nT = 3;
    std::vector<double> held, stated;
    for (const std::size_t nX : {200000, 400000, 800000}) {
        Problem p(Grid1D(nT, 0.0, 1.0), Grid1D(nX, std::log(50.0), std::log(200.0)), -0.02, 0.01, 0.02);
        // Coefficients of one row and a result of its size: only the solver's own storage is allocated.
        p.a = Matrix(1, nX, -0.02);
        p.b = Matrix(1, nX, 0.01);
        p.c = Matrix(1, nX, 0.02);
        p.e = Matrix(0, 0);
        Matrix result(nT, nX, 0.0);
        const TessrinTest::HeldMemory h = TessrinTest::heldMemoryOf([&p, &result] {
            Pde1D::BackwardPde1DSolve(result, p.t, p.x, p.a, p.b, p.c, p.d, p.e, p.g, p.down, p.up, p.lu,
                                      p.modifiers, p.nEuler, p.minDomain);
        });
        ASSERT_GE(h.held, 0.0);
        held.push_back(h.held);
        stated.push_back(Pde1D::workingValues(nT, nX) * sizeof(double));
    }
    for (std::size_t k = 1; k < held.size(); ++k)
        EXPECT_NEAR((stated[k] - stated[k - 1]) / (held[k] - held[k - 1]), 1.0, 0.15)
            << "stated " << stated[k] - stated[k - 1] << " bytes, held " << held[k] - held[k - 1];
}

}  // namespace Pde1DTestUnit
