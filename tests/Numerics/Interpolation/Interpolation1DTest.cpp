#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"

using namespace Zureduzad::Numerics;
using Interpolation::Interpolation1D;
using Interpolation::InterpolationLinear1D;

TEST(Interpolation1D, StraightLine) {
    EXPECT_EQ(Interpolation1D::computeLinearInterpolation(0, 1, 2, 3, 1), 2);
    EXPECT_EQ(Interpolation1D::computeLinearInterpolation(0, 1, 2, 3, 4), 5);
    EXPECT_EQ(Interpolation1D::computeLinearInterpolation(0, 1, 2, 3, -2), -1);
    EXPECT_RAISES(Interpolation1D::computeLinearInterpolation(1, 0, 1, 5, 1),
                  "Assertion failed  x1 and x2 are not distinct");
    EXPECT_RAISES(Interpolation1D::computeLinearInterpolation(1, 0, 1 + 1e-16, 5, 1),
                  "Assertion failed  x1 and x2 are not distinct");
}

TEST(Interpolation1D, ValueCountMustMatchNodeCount) {
    EXPECT_RAISES(InterpolationLinear1D(Grid::Grid1D(std::vector<double>{0, 1, 2}), {1, 2}, Extrapolation::NONE),
                  "Assertion failed  Error xValues.size() 3 does not match yValues.size() 2");
}

TEST(Interpolation1D, SetEvaluationResizesOutput) {
    const InterpolationLinear1D lin(std::vector<double>{0, 1, 2}, std::vector<double>{0, 10, 40});
    std::vector<double> out(7, -1.0);
    lin.compute(out, std::vector<double>{0.5, 1.5});
    EXPECT_EQ(out, (std::vector<double>{5, 25}));
    lin.compute(out, Grid::Grid1D(std::vector<double>{0, 2}));
    EXPECT_EQ(out, (std::vector<double>{0, 40}));
    lin.compute(out, std::vector<double>{});
    EXPECT_TRUE(out.empty());
    // The first failing point ends the call; earlier points are written.
    out.assign(3, -1.0);
    EXPECT_RAISES_STARTING(lin.compute(out, std::vector<double>{1, 5, 1}), "Exception Error: Extrapolation::NONE: x value 5 ");
    EXPECT_EQ(out[0], 10);
}

TEST(Interpolation1D, AccessorsAndClassName) {
    const InterpolationLinear1D lin(Grid::Grid1D(std::vector<double>{0, 1}), {1, 2}, Extrapolation::CONSTANT);
    EXPECT_EQ(lin.extrapolationType(), Extrapolation::CONSTANT);
    EXPECT_EQ(lin.interpolationType(), Interpolation::LINEAR);
    EXPECT_EQ(lin.getClassName(), "InterpolationLinear1D");
    EXPECT_EQ(lin.getGrid().size(), 2u);
}
