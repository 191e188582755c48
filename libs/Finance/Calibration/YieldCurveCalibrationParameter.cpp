#include "Finance/Calibration/YieldCurveCalibrationParameter.h"

#include <limits>

namespace Zureduzad {
namespace Finance {

const char* const YieldCurveCalibrationParameter::defaultName = "YieldCurveCalibrationParameter_DEFAULT";

YieldCurveCalibrationParameter::YieldCurveCalibrationParameter() : BaseParameter(defaultName) {}

std::string YieldCurveCalibrationParameter::getClassName() const { return "YieldCurveCalibrationParameter"; }

Utilities::ObjectType::Enum YieldCurveCalibrationParameter::getObjectType() const {
    return Utilities::ObjectType::CALIBRATION_PARAMETER;
}

void YieldCurveCalibrationParameter::validate() const {
    checkField("tolerance", tolerance, Utilities::FieldRange::above(0.0, 1.0));
    checkCount<std::uint64_t>("maxIterations", maxIterations, 1, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace Finance
}  // namespace Zureduzad
