// Twice continuously differentiable cubic spline, each end natural or clamped.
#pragma once

#include <vector>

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

    double compute(double x) const override;
    using Interpolation1D::compute;
    InterpolationType interpolationType() const override;

private:
    std::vector<double> y_;
    std::vector<double> d2_;
};

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
