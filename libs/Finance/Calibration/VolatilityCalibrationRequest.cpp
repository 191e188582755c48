#include "Finance/Calibration/VolatilityCalibrationRequest.h"

namespace Zureduzad {
namespace Finance {

VolatilityCalibrationRequest::VolatilityCalibrationRequest()
    : CalibrationRequest("VOL_CALIB_REQUEST", CalibrationType::OTHER) {}

VolatilityCalibrationRequest::VolatilityCalibrationRequest(const std::string& objId)
    : CalibrationRequest(objId, CalibrationType::VOLSURFACE) {}

VolatilityCalibrationRequest::~VolatilityCalibrationRequest() = default;

Utilities::ObjectType::Enum VolatilityCalibrationRequest::getObjectType() const {
    return Utilities::ObjectType::VOL_CALIB_REQUEST;
}

}  // namespace Finance
}  // namespace Zureduzad
