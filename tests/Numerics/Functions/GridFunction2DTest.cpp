#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Functions/GridFunction2D.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace GridFunction2DTestUnit {

using namespace Zureduzad::Numerics;
using Functions::GridFunction2D;
using Grid::Grid1D;

namespace {

// The function x + y on x {0, 1}, y {0, 2}.
GridFunction2D sumFunction() {
    GridFunction2D::Matrix v(2, 2);
    v(0, 0) = 0;
    v(0, 1) = 2;
    v(1, 0) = 1;
    v(1, 1) = 3;
    return GridFunction2D(Grid1D(std::vector<double>{0, 1}), Grid1D(std::vector<double>{0, 2}), v);
}

}  // namespace

TEST(GridFunction2D, BilinearValues) {
    const GridFunction2D f = sumFunction();
    EXPECT_DOUBLE_EQ(f.eval(0.5, 1), 1.5);
    EXPECT_DOUBLE_EQ(f.eval(1, 2), 3);
    EXPECT_DOUBLE_EQ(f.eval(0, 0), 0);
    EXPECT_DOUBLE_EQ(f.eval(std::vector<double>{0.25, 0.5}), 0.75);
    // A product term is reproduced bilinearly: x * y on a 3 x 3 grid.
    const Grid1D x(std::vector<double>{0, 1, 3}), y(std::vector<double>{-1, 0, 2});
    GridFunction2D::Matrix v(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) v(i, j) = x[i] * y[j];
    const GridFunction2D p(x, y, v);
    for (double a = 0; a <= 3; a += 0.25)
        for (double b = -1; b <= 2; b += 0.25) EXPECT_NEAR(p.eval(a, b), a * b, 1e-14) << a << " " << b;
    const GridFunction2D seven(x, y, 7.0);
    EXPECT_NEAR(seven.eval(2.2, 1.1), 7, 1e-14);
}

TEST(GridFunction2D, LineAlongY) {
    const GridFunction2D f = sumFunction();
    std::vector<double> out;
    f.eval(out, 2, Grid1D(std::vector<double>{-1, 1, 5}), true);
    EXPECT_EQ(out, (std::vector<double>{1, 2, 3}));
    f.eval(out, 0.5, Grid1D(std::vector<double>{0, 0.5, 2}), false);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(out[k], f.eval(0.5, std::vector<double>{0, 0.5, 2}[k]));
    f.eval(out, 0.5, Grid1D(), false);
    EXPECT_TRUE(out.empty());
    EXPECT_RAISES(f.eval(out, 2, Grid1D(std::vector<double>{0, 1}), false),
                  "Assertion failed Error domain of GridFunction object does not contain the valuation x point 2");
    EXPECT_RAISES(f.eval(out, 0.5, Grid1D(std::vector<double>{0, 3}), false),
                  "Assertion failed Error domain of GridFunction object does not contain the complete y valuation grid");
    EXPECT_RAISES(f.eval(out, Grid1D(std::vector<double>{0, 1}), 1.0, true), "Exception Error not yet implemented");
}

TEST(GridFunction2D, Errors) {
    const GridFunction2D f = sumFunction();
    EXPECT_RAISES(f.eval(1.5, 1),
                  "Assertion failed Error domain of GridFunction object does not contain the valuation point 1.5 1");
    EXPECT_RAISES(f.eval(std::vector<double>{1, 1, 1}), "Assertion failed Error dimension of valuation point x must be 2");
    const Grid1D two(std::vector<double>{0, 1});
    EXPECT_RAISES(GridFunction2D(two, two, GridFunction2D::Matrix(3, 2)), "Exception Error inconsistent dimension x 3 2");
    EXPECT_RAISES(GridFunction2D(two, two, GridFunction2D::Matrix(2, 4)), "Exception Error inconsistent dimension y 4 2");
}

}  // namespace GridFunction2DTestUnit
}  // namespace
