#include "Numerics/Regression/CubicSplineRegressionParameter.h"

namespace Zureduzad {
namespace Numerics {

CubicSplineRegressionParameter::CubicSplineRegressionParameter(const std::string& id, double alpha)
    : RegressionBaseParameter(id), alpha(alpha), allowExtrapolation(false) {}

}  // namespace Numerics
}  // namespace Zureduzad
