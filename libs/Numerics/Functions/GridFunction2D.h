// Function of two variables given by a matrix of values at the nodes of two
// grids, evaluated bilinearly.
#pragma once

#include <vector>

#include <boost/numeric/ublas/matrix.hpp>

#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Numerics {
namespace Functions {

class GridFunction2D {
public:
    typedef boost::numeric::ublas::matrix<double> Matrix;

    // Every value the same.
    GridFunction2D(const Grid::Grid1D& x, const Grid::Grid1D& y, double value);
    // values(i, j) is the value at (x_i, y_j).
    GridFunction2D(const Grid::Grid1D& x, const Grid::Grid1D& y, const Matrix& values);

    double eval(double x, double y) const;
    // A point of two components, x then y.
    double eval(const std::vector<double>& point) const;
    // Values at x along the nodes of y; with extrapolation the end rows and
    // columns extend flatly.
    void eval(std::vector<double>& out, double x, const Grid::Grid1D& y, bool allowExtrapolation) const;
    // Values along a grid in x at a fixed y: not available.
    void eval(std::vector<double>& out, const Grid::Grid1D& x, double y, bool allowExtrapolation) const;

private:
    Grid::Grid1D gridX_;
    Grid::Grid1D gridY_;
    Matrix values_;
};

}  // namespace Functions
}  // namespace Numerics
}  // namespace Zureduzad
