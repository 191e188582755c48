#include "Finance/Calibration/ForwardCalibrationRequest.h"

namespace Zureduzad {
namespace Finance {

ForwardCalibrationRequest::ForwardCalibrationRequest() : CalibrationRequest(CalibrationType::FWD) {}

ForwardCalibrationRequest::ForwardCalibrationRequest(const std::string& objId)
    : CalibrationRequest(objId, CalibrationType::FWD) {}

ForwardCalibrationRequest::~ForwardCalibrationRequest() = default;

std::string ForwardCalibrationRequest::getClassName() const { return "ForwardCalibrationRequest"; }

}  // namespace Finance
}  // namespace Zureduzad
