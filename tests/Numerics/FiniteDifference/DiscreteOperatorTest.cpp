#include <cmath>
#include <memory>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "Numerics/FiniteDifference/DiscreteOperator.h"
#include "Numerics/FiniteDifference/FiniteDifferenceStencil.h"
#include "Numerics/Grid/Grid1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DiscreteOperatorTestUnit {

using namespace Zureduzad::Numerics::FiniteDifference;
using Zureduzad::Numerics::Grid::Grid1D;

namespace {

const Grid1D kNonUniform(std::vector<double>{-1.0, -0.7, -0.2, 0.0, 0.1, 0.5, 1.3});

std::shared_ptr<const FiniteDifferenceStencil> stencilOf(const Grid1D& grid) {
    return std::make_shared<FiniteDifferenceStencil>(grid);
}

}  // namespace

TEST(FiniteDifferenceStencil, UniformGridWeightsAtEveryPointIncludingEnds) {
    const double h = 0.25;
    const FiniteDifferenceStencil s(Grid1D(5, 0.0, 1.0));
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(s.d1Lower()[i], -1.0 / (2.0 * h), 1e-13) << i;
        EXPECT_NEAR(s.d1Center()[i], 0.0, 1e-13) << i;
        EXPECT_NEAR(s.d1Upper()[i], 1.0 / (2.0 * h), 1e-13) << i;
        EXPECT_NEAR(s.d2Lower()[i], 1.0 / (h * h), 1e-12) << i;
        EXPECT_NEAR(s.d2Center()[i], -2.0 / (h * h), 1e-12) << i;
        EXPECT_NEAR(s.d2Upper()[i], 1.0 / (h * h), 1e-12) << i;
    }
}

TEST(FiniteDifferenceStencil, EndPointsMirrorTheEndIntervals) {
    const FiniteDifferenceStencil s(kNonUniform);
    const double first = 0.3, last = 0.8;
    EXPECT_DOUBLE_EQ(s.d1Lower()[0], -1.0 / (2.0 * first));
    EXPECT_DOUBLE_EQ(s.d1Upper()[0], 1.0 / (2.0 * first));
    EXPECT_DOUBLE_EQ(s.d2Lower()[0], 1.0 / (first * first));
    EXPECT_DOUBLE_EQ(s.d2Upper()[0], 1.0 / (first * first));
    EXPECT_DOUBLE_EQ(s.d1Lower()[6], -1.0 / (2.0 * last));
    EXPECT_DOUBLE_EQ(s.d2Center()[6], -2.0 / (last * last));
    // An inner point: h- = 0.5, h+ = 0.2.
    EXPECT_DOUBLE_EQ(s.d1Upper()[2], 1.0 / 0.7);
    EXPECT_DOUBLE_EQ(s.d2Lower()[2], 2.0 / (0.7 * 0.5));
    EXPECT_DOUBLE_EQ(s.d2Upper()[2], 2.0 / (0.7 * 0.2));
}

TEST(FiniteDifferenceStencil, WeightsOfEachDerivativeSumToZero) {
    const FiniteDifferenceStencil s(kNonUniform);
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_NEAR(s.d1Lower()[i] + s.d1Center()[i] + s.d1Upper()[i], 0.0, 1e-12) << i;
        EXPECT_NEAR(s.d2Lower()[i] + s.d2Center()[i] + s.d2Upper()[i], 0.0, 1e-10) << i;
    }
}

// Pure first- and second-derivative operators applied to x^2 on a
// non-uniform grid: the central difference gives x[i+1] + x[i-1] (exact only
// for linear functions), the second derivative is exact (2).
TEST(DiscreteOperator, DerivativesOfASquareOnANonUniformGrid) {
    const std::size_t n = kNonUniform.size();
    std::vector<double> zero(n, 0.0), one(n, 1.0), square(n), out(n, -7.0);
    for (std::size_t i = 0; i < n; ++i) square[i] = kNonUniform[i] * kNonUniform[i];

    DiscreteOperator op(stencilOf(kNonUniform));
    op.setCoefficients(zero.data(), one.data(), zero.data());
    op.applyToInnerPoints(out.data(), square.data());
    for (std::size_t i = 1; i + 1 < n; ++i) EXPECT_NEAR(out[i], kNonUniform[i + 1] + kNonUniform[i - 1], 1e-13) << i;
    EXPECT_EQ(out[0], -7.0);
    EXPECT_EQ(out[n - 1], -7.0);

    op.setCoefficients(zero.data(), zero.data(), one.data());
    op.applyToInnerPoints(out.data(), square.data());
    for (std::size_t i = 1; i + 1 < n; ++i) EXPECT_NEAR(out[i], 2.0, 1e-12) << i;
}

// On a constant slice only the reaction term survives, whatever the other
// coefficients; the view form gives the same numbers as the pointer form.
TEST(DiscreteOperator, ConstantSliceGivesReactionAndViewsMatchPointers) {
    const std::size_t n = kNonUniform.size();
    Eigen::VectorXd reaction(n), convection(n), diffusion(n), u = Eigen::VectorXd::Ones(n);
    for (std::size_t i = 0; i < n; ++i) {
        reaction[i] = -0.03 * double(i);
        convection[i] = 0.4 - 0.1 * double(i);
        diffusion[i] = 0.02 + 0.01 * double(i);
    }
    DiscreteOperator op(stencilOf(kNonUniform));
    op.setCoefficients(reaction, convection, diffusion);
    Eigen::VectorXd out = Eigen::VectorXd::Constant(n, 5.0);
    op.applyToInnerPoints(out, u);
    for (std::size_t i = 1; i + 1 < n; ++i) EXPECT_NEAR(out[i], reaction[i], 1e-12) << i;

    std::vector<double> w(n), viaPointers(n, 0.0);
    Eigen::VectorXd viaViews = Eigen::VectorXd::Zero(n);
    for (std::size_t i = 0; i < n; ++i) w[i] = std::sin(3.0 * kNonUniform[i]);
    DiscreteOperator other(stencilOf(kNonUniform));
    other.setCoefficients(reaction.data(), convection.data(), diffusion.data());
    other.applyToInnerPoints(viaPointers.data(), w.data());
    op.applyToInnerPoints(viaViews, Eigen::Map<const Eigen::VectorXd>(w.data(), n));
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(viaViews[i], viaPointers[i]) << i;
    // Row j is c d1 + k d2 with the reaction on the diagonal.
    const FiniteDifferenceStencil& s = op.stencil();
    EXPECT_DOUBLE_EQ(op.lower()[3], convection[3] * s.d1Lower()[3] + diffusion[3] * s.d2Lower()[3]);
    EXPECT_DOUBLE_EQ(op.diagonal()[3],
                     convection[3] * s.d1Center()[3] + reaction[3] + diffusion[3] * s.d2Center()[3]);
    EXPECT_DOUBLE_EQ(op.upper()[3], convection[3] * s.d1Upper()[3] + diffusion[3] * s.d2Upper()[3]);
}

TEST(DiscreteOperator, ThreePointsWriteOnlyTheMiddleAndEmptyOperatorDoesNothing) {
    const Grid1D grid(3, 0.0, 2.0);
    std::vector<double> a(3, 0.5), b(3, 0.0), c(3, 1.0), u{1.0, 4.0, 9.0}, out{-1.0, -2.0, -3.0};
    DiscreteOperator op(stencilOf(grid));
    op.setCoefficients(a.data(), b.data(), c.data());
    op.applyToInnerPoints(out.data(), u.data());
    EXPECT_EQ(out[0], -1.0);
    EXPECT_DOUBLE_EQ(out[1], 0.5 * 4.0 + (1.0 - 8.0 + 9.0));
    EXPECT_EQ(out[2], -3.0);

    DiscreteOperator empty(std::make_shared<FiniteDifferenceStencil>(Grid1D()));
    empty.setCoefficients(nullptr, nullptr, nullptr);
    EXPECT_EQ(empty.size(), 0u);
}

}  // namespace DiscreteOperatorTestUnit
}  // namespace
