#include "Finance/Calibration/YieldCurveCalibrationParameter.h"

namespace Zureduzad {
namespace Finance {

const char* const YieldCurveCalibrationParameter::defaultName = "YieldCurveCalibrationParameter_DEFAULT";

YieldCurveCalibrationParameter::YieldCurveCalibrationParameter() : BaseParameter(defaultName) {}

std::string YieldCurveCalibrationParameter::getClassName() const { return "YieldCurveCalibrationParameter"; }

Utilities::ObjectType::Enum YieldCurveCalibrationParameter::getObjectType() const {
    return Utilities::ObjectType::CALIBRATION_PARAMETER;
}

}  // namespace Finance
}  // namespace Zureduzad
