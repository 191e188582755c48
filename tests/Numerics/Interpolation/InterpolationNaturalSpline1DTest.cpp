#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "support/InterpolationNodeTable.h"
#include "Numerics/Interpolation/InterpolationNaturalSpline1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InterpolationNaturalSpline1DTestUnit {

using namespace Zureduzad::Numerics;
using Grid::Grid1D;
using Interpolation::InterpolationNaturalSpline1D;
using TessrinTest::nodeTable;
using TessrinTest::NodeTable;
using TessrinTest::tablePoints;
namespace Ex = Extrapolation;

namespace {

// Independent reference: the full spline system solved densely, evaluated in
// the power form about the left node of each interval.
double referenceSpline(const std::vector<double>& x, const std::vector<double>& y, double yp1, double ypn,
                       double t) {
    const int n = static_cast<int>(x.size());
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(n, n);
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(n);
    auto h = [&](int j) { return x[j + 1] - x[j]; };
    if (yp1 > 1e99) {
        A(0, 0) = 1;
    } else {
        A(0, 0) = 2;
        A(0, 1) = 1;
        rhs(0) = 6 / h(0) * ((y[1] - y[0]) / h(0) - yp1);
    }
    for (int j = 1; j < n - 1; ++j) {
        A(j, j - 1) = h(j - 1) / 6;
        A(j, j) = (h(j - 1) + h(j)) / 3;
        A(j, j + 1) = h(j) / 6;
        rhs(j) = (y[j + 1] - y[j]) / h(j) - (y[j] - y[j - 1]) / h(j - 1);
    }
    if (ypn > 1e99) {
        A(n - 1, n - 1) = 1;
    } else {
        A(n - 1, n - 2) = 1;
        A(n - 1, n - 1) = 2;
        rhs(n - 1) = 6 / h(n - 2) * (ypn - (y[n - 1] - y[n - 2]) / h(n - 2));
    }
    const Eigen::VectorXd M = A.fullPivLu().solve(rhs);
    int k = 0;
    while (k + 2 < n && x[k + 1] <= t) ++k;
    const double hk = h(k), u = t - x[k];
    const double b = (y[k + 1] - y[k]) / hk - hk * (2 * M(k) + M(k + 1)) / 6;
    return y[k] + b * u + M(k) / 2 * u * u + (M(k + 1) - M(k)) / (6 * hk) * u * u * u;
}

// The spline as the textbook writes it, in long double: the second
// derivatives by elimination of the tridiagonal system (an end natural for a
// slope above 1e99, else clamped to it), the value in the symmetric form of
// the two neighbouring nodes, the cell by a linear scan.
using L = long double;

L textbookSpline(const std::vector<double>& x, const std::vector<double>& y, double yp1, double ypn, double t) {
    const std::size_t n = x.size();
    auto width = [&](std::size_t j) { return L(x[j + 1]) - x[j]; };
    auto slope = [&](std::size_t j) { return (L(y[j + 1]) - y[j]) / width(j); };
    // Row j: lower[j] m[j-1] + diag[j] m[j] + upper[j] m[j+1] = rhs[j].
    std::vector<L> lower(n, 0), diag(n, 1), upper(n, 0), rhs(n, 0), m(n, 0);
    if (yp1 <= 1e99) {
        diag[0] = width(0) / 3;
        upper[0] = width(0) / 6;
        rhs[0] = slope(0) - yp1;
    }
    for (std::size_t j = 1; j + 1 < n; ++j) {
        lower[j] = width(j - 1) / 6;
        diag[j] = (width(j - 1) + width(j)) / 3;
        upper[j] = width(j) / 6;
        rhs[j] = slope(j) - slope(j - 1);
    }
    if (ypn <= 1e99) {
        lower[n - 1] = width(n - 2) / 6;
        diag[n - 1] = width(n - 2) / 3;
        rhs[n - 1] = ypn - slope(n - 2);
    }
    for (std::size_t j = 1; j < n; ++j) {
        const L f = lower[j] / diag[j - 1];
        diag[j] -= f * upper[j - 1];
        rhs[j] -= f * rhs[j - 1];
    }
    m[n - 1] = rhs[n - 1] / diag[n - 1];
    for (std::size_t j = n - 1; j-- > 0;) m[j] = (rhs[j] - upper[j] * m[j + 1]) / diag[j];
    std::size_t k = 0;
    while (k + 2 < n && x[k + 1] <= t) ++k;
    const L h = width(k);
    const L a = (x[k + 1] - L(t)) / h, b = (L(t) - x[k]) / h;
    return a * y[k] + b * y[k + 1] + ((a * a * a - a) * m[k] + (b * b * b - b) * m[k + 1]) * h * h / 6;
}

}  // namespace

TEST(InterpolationNaturalSpline1D, Examples) {
    const InterpolationNaturalSpline1D s(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 0});
    EXPECT_NEAR(s.compute(0.5), 0.6875, 1e-14);
    EXPECT_NEAR(s.compute(1.5), 0.6875, 1e-14);
    EXPECT_EQ(s.compute(0), 0);
    EXPECT_EQ(s.compute(2), 0);
    EXPECT_EQ(s.interpolationType(), Interpolation::CONSTRAINED_SPLINE);
    EXPECT_EQ(s.getClassName(), "Interpolation1D");

    const InterpolationNaturalSpline1D cube(Grid1D(std::vector<double>{0, 1, 2, 3}), {0, 1, 8, 27}, 0, 27, Ex::NONE);
    for (double t = 0; t <= 3; t += 0.125) EXPECT_NEAR(cube.compute(t), t * t * t, 1e-12) << t;

    const InterpolationNaturalSpline1D line(Grid1D(std::vector<double>{0, 0.5, 2, 3}), {1, 2, 5, 7}, 2, 2, Ex::NONE);
    for (double t = 0; t <= 3; t += 0.1) EXPECT_NEAR(line.compute(t), 1 + 2 * t, 1e-13) << t;
}

TEST(InterpolationNaturalSpline1D, AgreesWithDenseSolve) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> step(0.05, 1.0), value(-1.0, 1.0);
    std::vector<double> x{-2}, y{value(rng)};
    for (int i = 0; i < 25; ++i) {
        x.push_back(x.back() + step(rng));
        y.push_back(value(rng));
    }
    const double ends[][2] = {{1e100, 1e100}, {0.3, 1e100}, {1e100, -2.0}, {1.0, -1.0}};
    for (const auto& e : ends) {
        const InterpolationNaturalSpline1D s(Grid1D(x), y, e[0], e[1], Ex::NONE);
        for (double t = x.front(); t <= x.back(); t += 0.0371)
            EXPECT_NEAR(s.compute(t), referenceSpline(x, y, e[0], e[1], t), 1e-10) << t << " " << e[0];
    }
    // A slope of 1e99 clamps the end to 1e99.
    const InterpolationNaturalSpline1D steep(Grid1D(std::vector<double>{0, 1, 2}), {0, 1, 0}, 1e99, 1e100, Ex::NONE);
    EXPECT_NEAR(steep.compute(0.5) / referenceSpline({0, 1, 2}, {0, 1, 0}, 1e99, 1e100, 0.5), 1.0, 1e-9);
}

TEST(InterpolationNaturalSpline1D, ValuesWithinRoundingOfTheTextbookSpline) {
    // Equal and random steps, 3 to 1000 nodes, natural ends and ends clamped
    // to the slope of the curve: every point of the table within 1e-14
    // relative of the textbook value, and the nodes' own values exact.
    std::mt19937 rng(116);
    const double ends[][2] = {{1e100, 1e100}, {-0.03, -0.03 * std::exp(-0.9)}};
    for (std::size_t n : {3, 4, 5, 7, 10, 16, 33, 100, 257, 1000}) {
        for (bool randomSteps : {false, true}) {
            const NodeTable t = nodeTable(n, randomSteps, rng);
            for (const auto& e : ends) {
                const InterpolationNaturalSpline1D s(Grid1D(t.x), t.y, e[0], e[1], Ex::NONE);
                for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(s.compute(t.x[i]), t.y[i]) << n << " node " << i;
                for (double p : tablePoints(t.x, rng)) {
                    const L expected = textbookSpline(t.x, t.y, e[0], e[1], p);
                    EXPECT_LE(std::fabs((s.compute(p) - expected) / expected), 1e-14L)
                        << n << (randomSteps ? " random" : " equal") << " steps, end slope " << e[0] << " at " << p;
                }
            }
        }
    }
}

TEST(InterpolationNaturalSpline1D, Errors) {
    const InterpolationNaturalSpline1D s(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 0});
    EXPECT_RAISES(s.compute(2.0000001), "Exception Error: x-value is not within interpolation domain 2");
    EXPECT_RAISES(s.compute(-1), "Exception Error: x-value is not within interpolation domain -1");
    EXPECT_RAISES(s.computeDerivative(1), "Exception Unimplemented");
    EXPECT_RAISES(InterpolationNaturalSpline1D(std::vector<double>{0, 1}, std::vector<double>{0, 1}),
                  "Exception Error: number of x-values must be > 2");
    EXPECT_RAISES(InterpolationNaturalSpline1D(Grid1D(std::vector<double>{0, 1}), {0, 1}, 1e100, 1e100, Ex::CONSTANT),
                  "Exception Only Extrapolation::NONE allowed in InterpolationNaturalSpline1D, extrapolation needs to "
                  "be implemented");
    EXPECT_RAISES(InterpolationNaturalSpline1D(Grid1D(std::vector<double>{0, 1, 2}), {0, 1}, 1e100, 1e100, Ex::NONE),
                  "Assertion failed  Error xValues.size() 3 does not match yValues.size() 2");
}

}  // namespace InterpolationNaturalSpline1DTestUnit
}  // namespace
