// Twice continuously differentiable cubic spline, each end natural or clamped.
#pragma once

#include <vector>

#include "Numerics/Grid/CellLocator.h"
#include "Numerics/Interpolation/Interpolation1D.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

class InterpolationNaturalSpline1D : public Interpolation1D {
public:
    // yp1, ypn: first derivatives at the ends; above 1e99 an end is natural.
    InterpolationNaturalSpline1D(const Grid1D& x, const std::vector<double>& y, double yp1, double ypn,
                                 ExtrapolationType extrapolation);
    // Both ends natural, extrapolation NONE.
    InterpolationNaturalSpline1D(const std::vector<double>& xValues, const std::vector<double>& yValues)
        : InterpolationNaturalSpline1D(Grid1D(xValues), yValues, 1e100, 1e100, Extrapolation::NONE) {}

    // Inside the grid a locate that does not branch on x and one cubic.
    double compute(double x) const override;
    using Interpolation1D::compute;
    InterpolationType interpolationType() const override;

private:
    // The spline on one interval in the distance t from its left node:
    // y + t * (b + t * (c + t * d)).
    struct Cubic {
        double y, b, c, d;
    };

    // Second derivatives at the nodes: one forward sweep of the tridiagonal
    // system, one back substitution.
    static std::vector<double> secondDerivatives(const Grid1D& x, const std::vector<double>& y, double yp1,
                                                 double ypn);
    // compute at the last node, outside the grid and at a point that is not a number.
    double computeAtEnds(double x) const;

    Grid::CellLocator locator_;
    // One per interval, then the last node's value as a constant.
    std::vector<Cubic> cubics_;
};

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
