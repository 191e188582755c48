#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Interpolation/InterpolationConstant1D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InterpolationConstant1DTestUnit {

using namespace Zureduzad::Numerics;
using Grid::Grid1D;
using Interpolation::InterpolationConstant1D;
namespace Ex = Extrapolation;

TEST(InterpolationConstant1D, HoldsTheLeftValue) {
    const Grid1D g(std::vector<double>{0, 1, 2});
    const InterpolationConstant1D c(g, {5, 7, 9}, Ex::CONSTANT);
    const std::pair<double, double> table[] = {{0, 5}, {0.999, 5}, {1, 7}, {1.5, 7}, {2, 9}, {-1, 5}, {3, 9}};
    for (const auto& e : table) EXPECT_EQ(c.compute(e.first), e.second) << e.first;
    EXPECT_EQ(c.interpolationType(), Interpolation::CONSTANT);
    EXPECT_EQ(c.getClassName(), "Interpolation1D");
    EXPECT_RAISES(c.computeDerivative(0.5), "Exception Unimplemented");

    const InterpolationConstant1D none(g, {5, 7, 9}, Ex::NONE);
    EXPECT_RAISES(none.compute(3),
                  "Exception Extrapolation::NONE: x value 3 for interpolation must lie within the domain defined by "
                  "the interpolation points0 2");
}

TEST(InterpolationConstant1D, OneNodeAndErrors) {
    const Grid1D one(std::vector<double>{4});
    const InterpolationConstant1D c(one, {1}, Ex::CONSTANT);
    for (double x : {-10.0, 4.0, 100.0}) EXPECT_EQ(c.compute(x), 1);
    const InterpolationConstant1D none(one, {1}, Ex::NONE);
    EXPECT_EQ(none.compute(4), 1);
    EXPECT_RAISES_STARTING(none.compute(4.5), "Exception Extrapolation::NONE: x value 4.5 ");
    EXPECT_RAISES(InterpolationConstant1D(one, {1}, Ex::LINEAR),
                  "Exception Only Extrapolation::NONE or Extrapolation::CONSTANT allowed in InterpolationConstant1D");
    EXPECT_RAISES(InterpolationConstant1D(Grid1D(), {}, Ex::CONSTANT).compute(1), "Exception ERROR grid is empty");
}

}  // namespace InterpolationConstant1DTestUnit
}  // namespace
