#include "Numerics/Regression/RBFRegressionParameter.h"

namespace Zureduzad {
namespace Numerics {

RBFRegressionParameter::RBFRegressionParameter(const std::string& id)
    : RegressionBaseParameter(id), includeLinearFunctions(false), nCenters(10), scalingFactor(0.25) {}

}  // namespace Numerics
}  // namespace Zureduzad
