// Discount factors interpolated through a monotone convex forward curve.
#pragma once

#include <vector>

#include "Numerics/Interpolation/InterpolationHagan1D.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

class InterpolationHagan1D_DF : public InterpolationHagan1D {
public:
    // Times and one discount factor per time; extrapolation NONE or CONSTANT_DF.
    InterpolationHagan1D_DF(const Grid1D& xValues, const std::vector<double>& yValues, ExtrapolationType extrapolation);
    InterpolationHagan1D_DF(const std::vector<double>& xValues, const std::vector<double>& yValues)
        : InterpolationHagan1D_DF(Grid1D(xValues), yValues, Extrapolation::NONE) {}

    // Continuously compounded forward rate of each cell.
    static void transformDfToFwdRate(std::vector<double>& fwd, const Grid1D& x, const std::vector<double>& df);

    double compute(double x) const override;
    using Interpolation1D::compute;
    double compute(double x, int* hint) const override;
    double computeDerivative(double x) const override;
    InterpolationType interpolationType() const override;

private:
    // Average forward rate from 0 to the grid end on the side of x.
    double endZeroRate(double x, int* hint) const;
};

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
