#include "Finance/Calibration/TransitionMatrixCalibrationRequest.h"

namespace Zureduzad {
namespace Finance {

const char* const TransitionMatrixCalibrationRequest::defaultName = "TransitionMatrixCalibRequest_DEFAULT";

TransitionMatrixCalibrationRequest::TransitionMatrixCalibrationRequest()
    : CalibrationRequest(defaultName, CalibrationType::OTHER) {}

std::string TransitionMatrixCalibrationRequest::getClassName() const { return "TransitionMatrixCalibrationRequest"; }

Utilities::ObjectType::Enum TransitionMatrixCalibrationRequest::getObjectType() const {
    return Utilities::ObjectType::TR_CALIB_REQUEST;
}

}  // namespace Finance
}  // namespace Zureduzad
