#include "Numerics/Regression/RBFRegressionParameter.h"

namespace Zureduzad {
namespace Numerics {

RBFRegressionParameter::RBFRegressionParameter(const std::string& id)
    : RegressionBaseParameter(id), includeLinearFunctions(false), nCenters(10), scalingFactor(0.25) {}

void RBFRegressionParameter::validate() const {
    checkField("scalingFactor", scalingFactor, Utilities::FieldRange::finite());
}

}  // namespace Numerics
}  // namespace Zureduzad
