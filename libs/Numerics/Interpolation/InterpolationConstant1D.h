// Piecewise-constant interpolation: each node's value holds up to the next node.
#pragma once

#include <vector>

#include "Numerics/Interpolation/Interpolation1D.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

class InterpolationConstant1D : public Interpolation1D {
public:
    // Extrapolation NONE or CONSTANT.
    InterpolationConstant1D(const Grid1D& x, const std::vector<double>& y, ExtrapolationType extrapolation)
        : Interpolation1D(x, y, extrapolation), values_(y) {
        checkExtrapolation();
    }

    double compute(double x) const override;
    using Interpolation1D::compute;
    InterpolationType interpolationType() const override;

private:
    void checkExtrapolation() const;
    std::vector<double> values_;
};

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
