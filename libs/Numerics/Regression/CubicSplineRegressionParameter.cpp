#include "Numerics/Regression/CubicSplineRegressionParameter.h"

namespace Zureduzad {
namespace Numerics {

CubicSplineRegressionParameter::CubicSplineRegressionParameter(const std::string& id, double alpha)
    : RegressionBaseParameter(id), alpha(alpha), allowExtrapolation(false) {
    CubicSplineRegressionParameter::validate();
}

void CubicSplineRegressionParameter::validate() const {
    checkField("alpha", alpha, Utilities::FieldRange::finite());
}

}  // namespace Numerics
}  // namespace Zureduzad
