#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtParameter.h"

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

const char* const LevenbergMarquardtParameter::defaultName = "LevenbergMarquardtParameter_DEFAULT";

LevenbergMarquardtParameter::LevenbergMarquardtParameter() : BaseParameter(defaultName) {}

LevenbergMarquardtParameter::LevenbergMarquardtParameter(const std::string& id) : BaseParameter(id) {}

std::string LevenbergMarquardtParameter::getClassName() const { return "LevenbergMarquardtParameter"; }

Utilities::ObjectType::Enum LevenbergMarquardtParameter::getObjectType() const {
    return Utilities::ObjectType::NUMERICAL_PARAMETER;
}

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
