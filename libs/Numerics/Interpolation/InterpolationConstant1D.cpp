#include "Numerics/Interpolation/InterpolationConstant1D.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

void InterpolationConstant1D::checkExtrapolation() const {
    if (static_cast<unsigned>(extrapolation) > 1u)
        ZUR_THROW("Only Extrapolation::NONE or Extrapolation::CONSTANT allowed in InterpolationConstant1D");
}

InterpolationType InterpolationConstant1D::interpolationType() const { return CONSTANT; }

double InterpolationConstant1D::compute(double xv) const {
    if (x.empty()) ZUR_THROW("ERROR grid is empty");
    checkPoint(xv);
    const std::size_t n = x.size();
    if (x[0] <= xv && xv <= x[n - 1]) return values_[x.getLeftIndex(xv, 0)];
    if (extrapolation == Extrapolation::CONSTANT) return xv < x[0] ? values_[0] : values_[n - 1];
    ZUR_THROW("Extrapolation::NONE: x value " << xv
                                              << " for interpolation must lie within the domain defined by the "
                                                 "interpolation points"
                                              << x[0] << " " << x[n - 1]);
}

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
