#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Interpolation/InterpolationMonotoneSpline1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InterpolationMonotoneSpline1DTestUnit {

using namespace Zureduzad::Numerics;
using Grid::Grid1D;
using Interpolation::InterpolationMonotoneSpline1D;
namespace Ex = Extrapolation;

namespace {

// Independent reference: cubic Hermite form with the harmonic-mean slopes
// (zero where the data turn or are flat) and the one-sided end slopes.
double referenceHermite(const std::vector<double>& x, const std::vector<double>& y, double t) {
    const std::size_t n = x.size();
    std::vector<double> secant(n - 1), m(n, 0.0);
    for (std::size_t i = 0; i + 1 < n; ++i) secant[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double l = secant[i - 1], r = secant[i];
        if (std::fabs(l) >= 1e-10 && std::fabs(r) >= 1e-10 && l * r > 0) m[i] = 2 * l * r / (l + r);
    }
    m[0] = 1.5 * secant[0] - 0.5 * m[1];
    m[n - 1] = 1.5 * secant[n - 2] - 0.5 * m[n - 2];
    std::size_t j = 0;
    while (j + 2 < n && x[j + 1] <= t) ++j;
    const double h = x[j + 1] - x[j], s = (t - x[j]) / h;
    const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    return h00 * y[j] + h10 * h * m[j] + h01 * y[j + 1] + h11 * h * m[j + 1];
}

}  // namespace

TEST(InterpolationMonotoneSpline1D, FlatStretchExample) {
    const std::vector<double> x{0, 1, 2, 3}, y{0, 1, 1, 2};
    const InterpolationMonotoneSpline1D s(x, y);
    const std::pair<double, double> table[] = {{0.5, 0.6875}, {1.5, 1}, {2.5, 1.3125}, {3, 2}, {0, 0}, {1, 1}};
    for (const auto& e : table) EXPECT_NEAR(s.compute(e.first), e.second, 1e-13) << e.first;
    std::vector<InterpolationMonotoneSpline1D::Coefficients> c;
    InterpolationMonotoneSpline1D::computeCoefficients_(c, x, y);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[0].a, 0, 1e-13);
    EXPECT_NEAR(c[0].b, 1.5, 1e-13);
    EXPECT_NEAR(c[0].c, 0, 1e-13);
    EXPECT_NEAR(c[0].d, -0.5, 1e-13);
    EXPECT_NEAR(c[1].a, 1, 1e-13);
    EXPECT_NEAR(c[1].d, 0, 1e-13);
    EXPECT_NEAR(c[2].a, 11, 1e-12);
    EXPECT_NEAR(c[2].b, -12, 1e-12);
    EXPECT_NEAR(c[2].c, 4.5, 1e-12);
    EXPECT_NEAR(c[2].d, -0.5, 1e-12);
    EXPECT_EQ(s.interpolationType(), Interpolation::CONSTRAINED_SPLINE);
}

TEST(InterpolationMonotoneSpline1D, HarmonicMeanExample) {
    const InterpolationMonotoneSpline1D s(std::vector<double>{0, 1, 3}, std::vector<double>{0, 2, 3});
    EXPECT_NEAR(s.compute(0.5), 1.225, 1e-13);
    EXPECT_NEAR(s.compute(2), 2.6125, 1e-13);
    EXPECT_NEAR(InterpolationMonotoneSpline1D::eval(2, {0, 1, 3}, {0, 2, 3}), 2.6125, 1e-13);
}

TEST(InterpolationMonotoneSpline1D, AgreesWithHermiteReferenceAndKeepsMonotoneData) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> step(0.1, 2.0), rise(0.0, 1.0);
    std::vector<double> x{0}, y{0};
    for (int i = 0; i < 20; ++i) {
        x.push_back(x.back() + step(rng));
        y.push_back(y.back() + (i % 5 == 3 ? 0.0 : rise(rng)));
    }
    const InterpolationMonotoneSpline1D s(Grid1D(x), y, Ex::NONE);
    double previous = -1;
    for (double t = 0; t <= x.back(); t += 0.01) {
        const double v = s.compute(t);
        EXPECT_NEAR(v, referenceHermite(x, y, t), 1e-9 * (1 + std::fabs(v))) << t;
        if (t > x[1] && t < x[x.size() - 2]) {
            EXPECT_GE(v, previous - 1e-12) << t;
        }
        previous = v;
    }
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(s.compute(x[i]), y[i], 1e-10);
}

TEST(InterpolationMonotoneSpline1D, StaticHelpers) {
    EXPECT_EQ(InterpolationMonotoneSpline1D::evalCubicPolynomial(1, 2, 3, 4, 2), 1 + 4 + 12 + 32);
    const std::vector<double> xs{0, 1, 2, 3};
    EXPECT_EQ(InterpolationMonotoneSpline1D::getLeftIndex(-1, xs), 0u);
    EXPECT_EQ(InterpolationMonotoneSpline1D::getLeftIndex(1.5, xs), 1u);
    EXPECT_EQ(InterpolationMonotoneSpline1D::getLeftIndex(3, xs), 2u);
    EXPECT_EQ(InterpolationMonotoneSpline1D::getLeftIndex(9, xs), 2u);
    // Outside the nodes the end cubic continues.
    EXPECT_NEAR(InterpolationMonotoneSpline1D::eval(-1, xs, {0, 1, 1, 2}), -1.5 + 0.5, 1e-13);
}

TEST(InterpolationMonotoneSpline1D, Errors) {
    const InterpolationMonotoneSpline1D s(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 0});
    EXPECT_NEAR(s.compute(1), 1, 1e-14);
    EXPECT_NEAR(s.compute(2), 0, 1e-14);
    EXPECT_RAISES(s.compute(2.0000001), "Assertion failed x-value is not within interpolation domain");
    EXPECT_RAISES(s.compute(-1e-9), "Assertion failed x-value is not within interpolation domain");
    EXPECT_RAISES(s.computeDerivative(1), "Exception Unimplemented");
    EXPECT_RAISES(InterpolationMonotoneSpline1D(std::vector<double>{0, 1}, std::vector<double>{0, 1}),
                  "Assertion failed number of x-values must be > 2");
    EXPECT_RAISES(InterpolationMonotoneSpline1D(Grid1D(std::vector<double>{0, 1, 2}), {0, 1, 0}, Ex::CONSTANT),
                  "Exception Only Extrapolation::NONE allowed in InterpolationMonotoneSpline1D, extrapolation needs "
                  "to be implemented");
    EXPECT_RAISES(InterpolationMonotoneSpline1D(Grid1D(std::vector<double>{0, 1, 2}), {0, 1}, Ex::NONE),
                  "Assertion failed  Error xValues.size() 3 does not match yValues.size() 2");
}

}  // namespace InterpolationMonotoneSpline1DTestUnit
}  // namespace
