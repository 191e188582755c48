#include "Numerics/Regression/RegressionBaseParameter.h"

namespace Zureduzad {
namespace Numerics {

RegressionBaseParameter::RegressionBaseParameter(const std::string& id) : Utilities::BaseParameter(id) {}

std::string RegressionBaseParameter::getClassName() const { return "RegressionBaseParameter"; }

}  // namespace Numerics
}  // namespace Zureduzad
