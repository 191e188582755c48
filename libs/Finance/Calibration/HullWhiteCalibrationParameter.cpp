#include "Finance/Calibration/HullWhiteCalibrationParameter.h"

namespace Zureduzad {
namespace Finance {

const char* const HullWhiteCalibrationParameter::defaultName = "HullWhiteCalibrationParameter_DEFAULT";

HullWhiteCalibrationParameter::HullWhiteCalibrationParameter() : BaseParameter(defaultName) {}

std::string HullWhiteCalibrationParameter::getClassName() const { return "HullWhiteCalibrationParameter"; }

Utilities::ObjectType::Enum HullWhiteCalibrationParameter::getObjectType() const {
    return Utilities::ObjectType::CALIBRATION_PARAMETER;
}

void HullWhiteCalibrationParameter::validate() const { lmParams_.validate(); }

}  // namespace Finance
}  // namespace Zureduzad
