#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/FiniteDifference/CombiningModifier.h"
#include "Numerics/FiniteDifference/DiscreteOperator.h"
#include "Numerics/FiniteDifference/LUType.h"
#include "Numerics/FiniteDifference/ParabolicSolver1D.h"
#include "Numerics/Grid/Grid1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ParabolicSolver1DTestUnit {

using namespace Zureduzad::Numerics::FiniteDifference;
using Zureduzad::Numerics::Grid::Grid1D;
typedef BoundaryConditionType BC;

namespace {

// Coefficients constant in space.
struct Coefficients {
    std::vector<double> reaction, convection, diffusion;
    Coefficients(std::size_t n, double r, double c, double k) : reaction(n, r), convection(n, c), diffusion(n, k) {}
};

std::vector<double> smoothSlice(const Grid1D& grid) {
    std::vector<double> u(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) u[i] = 1.0 + std::sin(2.0 * grid[i]) + 0.3 * grid[i];
    return u;
}

const Grid1D kGrid(std::vector<double>{0.0, 0.1, 0.25, 0.45, 0.6, 0.7, 0.9, 1.2});

}  // namespace

TEST(ParabolicSolver1D, RejectsGridsOfFewerThanThreePoints) {
    EXPECT_RAISES(ParabolicSolver1D(Grid1D(2, 0.0, 1.0)), "Exception Spotgrid must contain at least 3 points.");
    EXPECT_NO_THROW(ParabolicSolver1D(Grid1D(3, 0.0, 1.0)));
}

TEST(ParabolicSolver1D, ConstructionLeavesZeroRowsTheEndSpacingsAndAnEmptyRightHandSide) {
    struct Case {
        Grid1D grid;
        double first, last;
    };
    const std::vector<Case> cases{{Grid1D(std::vector<double>{-1.0, 0.5, 2.5}), 1.5, 2.0},
                                  {Grid1D(11, 0.0, 2.0), 0.2, 0.2},
                                  {kGrid, 0.1, 0.3}};
    for (const Case& c : cases) {
        const ParabolicSolver1D solver(c.grid);
        const std::size_t n = c.grid.size();
        EXPECT_NEAR(solver.firstSpacing(), c.first, 1e-14);
        EXPECT_NEAR(solver.lastSpacing(), c.last, 1e-14);
        EXPECT_TRUE(solver.rightHandSide().empty());
        EXPECT_EQ(solver.size(), n);
        const DiscreteOperator& op = solver.discreteOperator();
        ASSERT_EQ(op.size(), n);
        for (const std::vector<double>* row : {&solver.lower(), &solver.diagonal(), &solver.upper(), &op.lower(),
                                               &op.diagonal(), &op.upper()}) {
            EXPECT_EQ(*row, std::vector<double>(n, 0.0));
        }
    }
}

// The explicit half of a step uses the operator the previous step left; a
// cleared right-hand side starts a sweep that takes its own coefficients, as
// a fresh solver does.
TEST(ParabolicSolver1D, ClearedRightHandSideStartsAnIndependentSweep) {
    const Coefficients first(kGrid.size(), -0.05, 0.3, 0.2), second(kGrid.size(), -0.5, -0.1, 0.9);
    const std::vector<double> u = smoothSlice(kGrid);
    auto stepWith = [&](ParabolicSolver1D& solver, const Coefficients& c) {
        std::vector<double> out;
        solver.step(out, u, c.reaction.data(), c.convection.data(), c.diffusion.data(), -0.05, 0.5, BC::Dirichlet,
                    1.0, BC::Dirichlet, 2.0);
        return out;
    };
    ParabolicSolver1D fresh(kGrid);
    const std::vector<double> expected = stepWith(fresh, second);

    ParabolicSolver1D reused(kGrid);
    stepWith(reused, first);
    EXPECT_EQ(reused.rightHandSide().size(), kGrid.size());
    const std::vector<double> carried = stepWith(reused, second);
    EXPECT_GT(std::fabs(carried[3] - expected[3]), 1e-6);  // explicit half with the first coefficients
    reused.clearRightHandSide();
    EXPECT_TRUE(reused.rightHandSide().empty());
    const std::vector<double> restarted = stepWith(reused, second);
    for (std::size_t i = 0; i < kGrid.size(); ++i) EXPECT_DOUBLE_EQ(restarted[i], expected[i]) << i;
}

// Adds a constant, or scales, every value.
class ShiftModifier : public ExplicitSliceModifier {
public:
    explicit ShiftModifier(double shift) : shift_(shift) {}
    void modify(std::vector<double>& values, const Grid1D&, const Grid1D&, const Grid1D&) const override {
        for (double& v : values) v += shift_;
    }

private:
    double shift_;
};
class ScaleModifier : public ExplicitSliceModifier {
public:
    explicit ScaleModifier(double factor) : factor_(factor) {}
    void modify(std::vector<double>& values, const Grid1D&, const Grid1D&, const Grid1D&) const override {
        for (double& v : values) v *= factor_;
    }

private:
    double factor_;
};

TEST(CombiningModifier, AppliesTheFirstModifierThenTheSecond) {
    const Grid1D grid(3, 0.0, 1.0);
    std::vector<double> values{1.0, -2.0, 0.5};
    CombiningModifier(std::make_shared<ShiftModifier>(3.0), std::make_shared<ScaleModifier>(2.0))
        .modify(values, grid, grid, grid);
    EXPECT_EQ(values, (std::vector<double>{8.0, 2.0, 7.0}));

    values = {1.0, -2.0, 0.5};
    CombiningModifier(std::make_shared<ScaleModifier>(2.0), std::make_shared<ShiftModifier>(3.0))
        .modify(values, grid, grid, grid);
    EXPECT_EQ(values, (std::vector<double>{5.0, -1.0, 4.0}));

    // Nested: a combination is itself a modifier.
    values = {1.0, -2.0, 0.5};
    const auto inner = std::make_shared<CombiningModifier>(std::make_shared<ShiftModifier>(1.0),
                                                           std::make_shared<ShiftModifier>(2.0));
    CombiningModifier(inner, std::make_shared<ScaleModifier>(-1.0)).modify(values, grid, grid, grid);
    EXPECT_EQ(values, (std::vector<double>{-4.0, -1.0, -3.5}));
}

TEST(ParabolicSolver1D, DirichletOnBothSidesGivesTheValuesExactly) {
    ParabolicSolver1D solver(kGrid);
    const Coefficients coeff(kGrid.size(), -0.05, 0.3, 0.2);
    const std::vector<double> u = smoothSlice(kGrid);
    std::vector<double> result;
    solver.step(result, u, coeff.reaction.data(), coeff.convection.data(), coeff.diffusion.data(), -0.01, 0.5,
                BC::Dirichlet, 0.1234, BC::Dirichlet, 9.87);
    ASSERT_EQ(result.size(), kGrid.size());
    EXPECT_EQ(result.front(), 0.1234);
    EXPECT_EQ(result.back(), 9.87);
}

TEST(ParabolicSolver1D, ZeroOperatorWithMatchingDirichletValuesKeepsTheSlice) {
    ParabolicSolver1D solver(kGrid);
    const Coefficients coeff(kGrid.size(), 0.0, 0.0, 0.0);
    const std::vector<double> u = smoothSlice(kGrid);
    std::vector<double> result;
    for (double theta : {0.5, 1.0, 0.0}) {
        solver.step(result, u, coeff.reaction.data(), coeff.convection.data(), coeff.diffusion.data(), -0.1, theta,
                    BC::Dirichlet, u.front(), BC::Dirichlet, u.back());
        for (std::size_t i = 0; i < u.size(); ++i) EXPECT_DOUBLE_EQ(result[i], u[i]) << theta << " " << i;
    }
}

// A pure reaction term: every inner point follows the theta-scheme factor.
// The first step takes its explicit half with its own coefficients, the next
// with the coefficients of the previous step; theta = 1 forms no explicit
// half. The SecondDerivative boundary rows are fully implicit.
TEST(ParabolicSolver1D, ReactionOnlyFollowsTheThetaFactors) {
    const std::size_t n = kGrid.size();
    ParabolicSolver1D solver(kGrid);
    const double dt = -0.25, r1 = 0.04, r2 = 0.09;
    const Coefficients first(n, -r1, 0.0, 0.0), second(n, -r2, 0.0, 0.0);
    const std::vector<double> u = smoothSlice(kGrid);
    std::vector<double> u1, u2, u3;
    solver.step(u1, u, first.reaction.data(), first.convection.data(), first.diffusion.data(), dt, 0.5,
                BC::SecondDerivative, 0.0, BC::SecondDerivative, 0.0);
    solver.step(u2, u1, second.reaction.data(), second.convection.data(), second.diffusion.data(), dt, 0.5,
                BC::SecondDerivative, 0.0, BC::SecondDerivative, 0.0);
    solver.step(u3, u2, first.reaction.data(), first.convection.data(), first.diffusion.data(), dt, 1.0,
                BC::SecondDerivative, 0.0, BC::SecondDerivative, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        EXPECT_NEAR(u1[i], u[i] * (1.0 + 0.5 * dt * r1) / (1.0 - 0.5 * dt * r1), 1e-14) << i;
        EXPECT_NEAR(u2[i], u1[i] * (1.0 + 0.5 * dt * r1) / (1.0 - 0.5 * dt * r2), 1e-14) << i;
        EXPECT_NEAR(u3[i], u2[i] / (1.0 - dt * r1), 1e-14) << i;
    }
    for (std::size_t i : {std::size_t(0), n - 1}) {
        EXPECT_NEAR(u1[i], u[i] / (1.0 - dt * r1), 1e-14) << i;
        EXPECT_NEAR(u2[i], u1[i] / (1.0 - dt * r2), 1e-14) << i;
    }
}

TEST(ParabolicSolver1D, SourceTermsEnterWithTheirThetaWeights) {
    const std::size_t n = kGrid.size();
    ParabolicSolver1D solver(kGrid);
    const Coefficients zero(n, 0.0, 0.0, 0.0);
    const std::vector<double> u = smoothSlice(kGrid);
    std::vector<double> fNew(n), fOld(n), result;
    for (std::size_t i = 0; i < n; ++i) {
        fNew[i] = 1.0 + kGrid[i];
        fOld[i] = 2.0 - kGrid[i];
    }
    const double dt = -0.2;
    for (double theta : {1.0, 0.5}) {
        solver.step(result, u, fNew.data(), fOld.data(), zero.reaction.data(), zero.convection.data(),
                    zero.diffusion.data(), dt, theta, BC::Dirichlet, 0.0, BC::Dirichlet, 0.0);
        for (std::size_t i = 1; i + 1 < n; ++i)
            EXPECT_NEAR(result[i], u[i] + theta * dt * fNew[i] + (1.0 - theta) * dt * fOld[i], 1e-14) << i;
    }
}

// Each boundary row is its stated equation, on either side, checked on the
// solved slice; the rows are implicit whatever theta is.
TEST(ParabolicSolver1D, BoundaryRowsSolveTheirEquations) {
    const std::size_t n = kGrid.size();
    const double h0 = kGrid[1] - kGrid[0], h1 = kGrid[n - 1] - kGrid[n - 2];
    const double dt = -0.05, r = -0.03, c = 0.4, v = 0.7;
    const Coefficients coeff(n, r, c, 0.25);
    const std::vector<double> u = smoothSlice(kGrid);
    for (BC::Type type : {BC::Dirichlet, BC::Neumann, BC::SecondDerivative, BC::Advection}) {
        for (double theta : {0.5, 1.0}) {
            ParabolicSolver1D solver(kGrid);
            std::vector<double> x;
            solver.step(x, u, coeff.reaction.data(), coeff.convection.data(), coeff.diffusion.data(), dt, theta,
                        type, v, type, v);
            double low = 0.0, up = 0.0;
            switch (type) {
                case BC::Dirichlet:
                    low = x[0] - v;
                    up = x[n - 1] - v;
                    break;
                case BC::Neumann:
                    low = (x[1] - x[0]) / h0 - v;
                    up = (x[n - 1] - x[n - 2]) / h1 - v;
                    break;
                case BC::SecondDerivative:
                    low = (x[0] - u[0]) / dt + r * x[0] + c * (x[1] - x[0]) / h0;
                    up = (x[n - 1] - u[n - 1]) / dt + r * x[n - 1] + c * (x[n - 1] - x[n - 2]) / h1;
                    break;
                default:
                    low = (x[0] - u[0]) / dt + v * (x[1] - x[0]) / h0;
                    up = (x[n - 1] - u[n - 1]) / dt + v * (x[n - 1] - x[n - 2]) / h1;
                    break;
            }
            EXPECT_NEAR(low, 0.0, 1e-11) << type << " " << theta;
            EXPECT_NEAR(up, 0.0, 1e-11) << type << " " << theta;
        }
    }
}

// The DegenerateEquation row is the equation at the end, where the diffusion
// vanishes, with the three-point one-sided first derivative on a non-uniform
// grid and theta weighting: checked on the solved slices of two steps, the
// second taking its old level from the first step's coefficients. Its third
// point, outside the tridiagonal band, is eliminated with the inner row.
// Pure transport of a quadratic on an even grid is exact (the one-sided and
// central differences of a quadratic are, and Crank-Nicolson integrates the
// linear-in-time slope exactly), in both directions of the drift.
TEST(ParabolicSolver1D, DegenerateEquationRowsSolveTheEquationAtSecondOrder) {
    const std::size_t n = kGrid.size();
    const auto slope = [](const std::vector<double>& x, const std::vector<double>& v, std::size_t e, std::size_t i,
                          std::size_t o) {
        // the derivative at x[e] of the parabola through the three points
        const double a = x[i] - x[e], b = x[o] - x[e];
        return (v[i] - v[e]) * b / (a * (b - a)) - (v[o] - v[e]) * a / (b * (b - a));
    };
    const std::vector<double>& x = kGrid.getGridPoints();
    for (double theta : {0.5, 1.0}) {
        ParabolicSolver1D solver(kGrid);
        std::vector<double> u = smoothSlice(kGrid), next;
        double rOld = 0.0, cOld = 0.0;
        for (int s = 0; s < 2; ++s) {
            const double dt = -0.05, r = s == 0 ? -0.03 : -0.05, c = s == 0 ? 0.4 : 0.6;
            const Coefficients coeff(n, r, c, 0.25 * (1 - s));
            if (s == 0) rOld = r, cOld = c;
            solver.step(next, u, coeff.reaction.data(), coeff.convection.data(), coeff.diffusion.data(), dt, theta,
                        BC::DegenerateEquation, 9.0, BC::DegenerateEquation, 9.0);
            for (std::size_t e : {std::size_t(0), n - 1}) {
                const std::size_t i = e == 0 ? 1 : n - 2, o = e == 0 ? 2 : n - 3;
                const double residual = (next[e] - u[e]) / dt + theta * (r * next[e] + c * slope(x, next, e, i, o)) +
                                        (1.0 - theta) * (rOld * u[e] + cOld * slope(x, u, e, i, o));
                EXPECT_NEAR(residual, 0.0, 1e-11) << theta << " step " << s << " end " << e;
            }
            rOld = r;
            cOld = c;
            u = next;
        }
    }
    const Grid1D even(9, 0.0, 0.8);
    for (double drift : {0.3, -0.3}) {
        const auto quadratic = [](double y) { return 1.0 - 0.5 * y + 2.0 * y * y; };
        std::vector<double> u(even.size()), next;
        for (std::size_t j = 0; j < even.size(); ++j) u[j] = quadratic(even[j]);
        const Coefficients coeff(even.size(), 0.0, drift, 0.0);
        ParabolicSolver1D solver(even);
        const double dt = -0.1;
        solver.step(next, u, coeff.reaction.data(), coeff.convection.data(), coeff.diffusion.data(), dt, 0.5,
                    BC::DegenerateEquation, 0.0, BC::DegenerateEquation, 0.0);
        // u_t + drift u_x = 0: the new slice is the old one moved by drift dt.
        for (std::size_t j = 0; j < even.size(); ++j)
            EXPECT_NEAR(next[j], quadratic(even[j] - drift * dt), 1e-13) << drift << " " << j;
    }
}

TEST(ParabolicSolver1D, NeumannZeroCopiesTheNeighbourAndThreePointsWork) {
    const Grid1D grid(3, 0.0, 1.0);
    ParabolicSolver1D solver(grid);
    const Coefficients coeff(3, -0.02, 0.1, 0.3);
    const std::vector<double> u{1.0, 2.0, 4.0};
    std::vector<double> x;
    solver.step(x, u, coeff.reaction.data(), coeff.convection.data(), coeff.diffusion.data(), -0.1, 0.5,
                BC::Neumann, 0.0, BC::Dirichlet, 4.0);
    ASSERT_EQ(x.size(), 3u);
    EXPECT_DOUBLE_EQ(x[1], x[0]);
    EXPECT_EQ(x[2], 4.0);
    // Middle row: x1 + 0.5 dt (L x)1 = u1 - 0.5 dt (L u)1 with L = c D1 + k D2 + r.
    auto L = [&](const std::vector<double>& w) {
        return 0.1 * (w[2] - w[0]) / 1.0 + 0.3 * (w[0] - 2.0 * w[1] + w[2]) / 0.25 - 0.02 * w[1];
    };
    EXPECT_NEAR(x[1] - 0.05 * L(x), u[1] + 0.05 * L(u), 1e-13);
}

// The view forms give the same slices as the vector forms, over several
// steps (the operator carried from step to step), also for SecondDerivative
// rows, and applySpatialOperator writes only the inner points.
TEST(ParabolicSolver1D, ViewFormsMatchVectorForms) {
    const std::size_t n = kGrid.size();
    ParabolicSolver1D vectors(kGrid), views(kGrid);
    std::vector<double> u = smoothSlice(kGrid), next;
    Eigen::VectorXd w = Eigen::Map<const Eigen::VectorXd>(u.data(), n), wNext(n);
    for (int k = 0; k < 3; ++k) {
        const Coefficients coeff(n, -0.01 * k, 0.2 + 0.1 * k, 0.1);
        std::vector<double> f(n, 0.5 * k), g(n, 0.1);
        const Eigen::Map<const Eigen::VectorXd> r(coeff.reaction.data(), n), c(coeff.convection.data(), n),
            d(coeff.diffusion.data(), n), fv(f.data(), n), gv(g.data(), n);
        const BC::Type low = k == 1 ? BC::Neumann : BC::SecondDerivative;
        vectors.step(next, u, f.data(), g.data(), coeff.reaction.data(), coeff.convection.data(),
                     coeff.diffusion.data(), -0.1, 0.5, low, 0.2, BC::Advection, 0.3);
        views.step(wNext, w, fv, gv, r, c, d, -0.1, 0.5, low, 0.2, BC::Advection, 0.3);
        for (std::size_t i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(wNext[i], next[i]) << k << " " << i;
        u = next;
        w = wNext;
    }
    const Coefficients coeff(n, 1.0, 0.0, 0.0);
    const Eigen::Map<const Eigen::VectorXd> r(coeff.reaction.data(), n), c(coeff.convection.data(), n),
        d(coeff.diffusion.data(), n);
    Eigen::VectorXd out = Eigen::VectorXd::Constant(n, -1.0);
    views.applySpatialOperator(out, w, r, c, d);
    EXPECT_EQ(out[0], -1.0);
    EXPECT_EQ(out[n - 1], -1.0);
    for (std::size_t i = 1; i + 1 < n; ++i) EXPECT_DOUBLE_EQ(out[i], w[i]);
}

// u_t = u_xx on [0, 1] with u = sin(pi x) at t = 0 and zero ends, written as
// u_t + L u = 0 with diffusion -1 and stepped forward; Crank-Nicolson with
// dt proportional to dx converges at second order to exp(-pi^2 t) sin(pi x).
TEST(ParabolicSolver1D, CrankNicolsonOnTheHeatEquationConvergesAtSecondOrder) {
    const double pi = std::acos(-1.0), T = 0.1;
    std::vector<double> errors;
    for (std::size_t intervals : {20, 40, 80, 160}) {
        const Grid1D grid(intervals + 1, 0.0, 1.0);
        const std::size_t n = grid.size(), steps = intervals / 2;
        const Coefficients coeff(n, 0.0, 0.0, -1.0);
        std::vector<double> u(n), next;
        for (std::size_t i = 0; i < n; ++i) u[i] = std::sin(pi * grid[i]);
        ParabolicSolver1D solver(grid);
        for (std::size_t k = 0; k < steps; ++k) {
            solver.step(next, u, coeff.reaction.data(), coeff.convection.data(), coeff.diffusion.data(),
                        T / double(steps), 0.5, BC::Dirichlet, 0.0, BC::Dirichlet, 0.0);
            u.swap(next);
        }
        double error = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            error = std::max(error, std::fabs(u[i] - std::exp(-pi * pi * T) * std::sin(pi * grid[i])));
        errors.push_back(error);
    }
    for (std::size_t k = 1; k < errors.size(); ++k) {
        const double order = std::log2(errors[k - 1] / errors[k]);
        EXPECT_NEAR(order, 2.0, 0.1) << k;
    }
    EXPECT_LT(errors.back(), 1e-4);
}

// A European call in log spot, V_t + (r - sigma^2/2) V_x + sigma^2/2 V_xx - r V = 0
// stepped backward from the payoff with Dirichlet values at the ends; two
// implicit start steps, then Crank-Nicolson: second order in the grid to the
// Black-Scholes price at the strike (a grid node).
TEST(ParabolicSolver1D, CrankNicolsonOnAEuropeanCallConvergesAtSecondOrder) {
    const double S = 100.0, K = 100.0, T = 0.5, r = 0.03, sigma = 0.25;
    const double sd = sigma * std::sqrt(T);
    const double d1 = (std::log(S / K) + (r + 0.5 * sigma * sigma) * T) / sd;
    auto cdf = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    const double exact = S * cdf(d1) - K * std::exp(-r * T) * cdf(d1 - sd);
    std::vector<double> errors;
    for (std::size_t half : {50, 100, 200, 400}) {
        const double width = 6.0 * sd;
        const Grid1D grid(2 * half + 1, std::log(K) - width, std::log(K) + width);
        const std::size_t n = grid.size(), steps = half / 2;
        const Coefficients coeff(n, -r, r - 0.5 * sigma * sigma, 0.5 * sigma * sigma);
        std::vector<double> u(n), next;
        for (std::size_t i = 0; i < n; ++i) u[i] = std::max(std::exp(grid[i]) - K, 0.0);
        ParabolicSolver1D solver(grid);
        const double dt = -T / double(steps);
        for (std::size_t k = 0; k < steps; ++k) {
            const double tau = double(k + 1) * T / double(steps);  // time to expiry after the step
            solver.step(next, u, coeff.reaction.data(), coeff.convection.data(), coeff.diffusion.data(), dt,
                        k < 2 ? 1.0 : 0.5, BC::Dirichlet, 0.0, BC::Dirichlet,
                        std::exp(grid[n - 1]) - K * std::exp(-r * tau));
            u.swap(next);
        }
        errors.push_back(std::fabs(u[half] - exact));
    }
    for (std::size_t k = 1; k < errors.size(); ++k) EXPECT_NEAR(std::log2(errors[k - 1] / errors[k]), 2.0, 0.25) << k;
    EXPECT_LT(errors.back(), 1e-3);
}

TEST(LUType, TextsAndValues) {
    struct Case {
        std::string text;
        LUType::Type type;
    };
    for (const Case& c : {Case{"Regular", LUType::Regular}, Case{"REGULAR", LUType::Regular},
                          Case{"AmericanCall", LUType::AmericanCall}, Case{"americancall", LUType::AmericanCall},
                          Case{"AmericanPut", LUType::AmericanPut}, Case{"americanput", LUType::AmericanPut}}) {
        EXPECT_EQ(LUType::fromString(c.text), c.type) << c.text;
    }
    EXPECT_EQ(LUType::toString(LUType::Regular), "Regular");
    EXPECT_EQ(LUType::toString(LUType::AmericanCall), "AmericanCall");
    EXPECT_EQ(LUType::toString(LUType::AmericanPut), "AmericanPut");
    EXPECT_RAISES(LUType::toString(LUType::Type(3)), "Exception Error: unknown option type 3");
    EXPECT_RAISES(LUType::toString(LUType::Type(-1)), "Exception Error: unknown option type -1");
    EXPECT_RAISES(LUType::fromString("American Put"), "Exception Error: could not parse 'American Put'; accepted values (in any letter case): Regular, AmericanCall, AmericanPut");
    EXPECT_RAISES(LUType::fromString(""), "Exception Error: could not parse ''; accepted values (in any letter case): Regular, AmericanCall, AmericanPut");
}

}  // namespace ParabolicSolver1DTestUnit
}  // namespace
