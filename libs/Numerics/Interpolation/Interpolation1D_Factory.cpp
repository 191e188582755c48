#include "Numerics/Interpolation/Interpolation1D_Factory.h"

#include "Numerics/Interpolation/InterpolationConstant1D.h"
#include "Numerics/Interpolation/InterpolationHagan1D_DF.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/Interpolation/InterpolationMonotoneSpline1D.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

std::shared_ptr<Interpolation1D> Interpolation1D_Factory::create(const InterpolationType& type, const Grid1D& x,
                                                                 const std::vector<double>& values,
                                                                 ExtrapolationType extrapolation) {
    switch (static_cast<unsigned>(type)) {
        case CONSTANT:
            return std::make_shared<InterpolationConstant1D>(x, values, extrapolation);
        case LINEAR:
            return std::make_shared<InterpolationLinear1D>(x, values, extrapolation);
        case LINEARLOG:
            return std::make_shared<InterpolationLinearLog1D>(x, values, extrapolation);
        case CONSTRAINED_SPLINE:
            return std::make_shared<InterpolationMonotoneSpline1D>(x, values, extrapolation);
        case HAGAN:
            return std::make_shared<InterpolationHagan1D>(x, values, extrapolation);
        case HAGAN_DF:
            return std::make_shared<InterpolationHagan1D_DF>(x, values, extrapolation);
        default:
            ZUR_THROW("Interpolation::Interpolation1D_Factory::create: unkown Interpolation::InterpolationType");
    }
}

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
