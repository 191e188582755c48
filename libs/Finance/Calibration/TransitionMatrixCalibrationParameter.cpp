#include "Finance/Calibration/TransitionMatrixCalibrationParameter.h"

namespace Zureduzad {
namespace Finance {

const char* const TransitionMatrixCalibrationParameter::defaultName = "TransitionMatrix";

TransitionMatrixCalibrationParameter::TransitionMatrixCalibrationParameter()
    : BaseParameter(defaultName),
      lmParam(std::make_shared<Numerics::Optimization::LevenbergMarquardtParameter>()),
      timeGrid{1.0, 3.0, 5.0, 10.0} {}

std::string TransitionMatrixCalibrationParameter::getClassName() const {
    return "TransitionMatrixCalibrationParameter";
}

Utilities::ObjectType::Enum TransitionMatrixCalibrationParameter::getObjectType() const {
    return Utilities::ObjectType::CALIBRATION_PARAMETER;
}

void TransitionMatrixCalibrationParameter::validate() const {
    if (lmParam) lmParam->validate();
}

}  // namespace Finance
}  // namespace Zureduzad
