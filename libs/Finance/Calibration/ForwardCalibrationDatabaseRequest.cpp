#include "Finance/Calibration/ForwardCalibrationDatabaseRequest.h"

namespace Zureduzad {
namespace Finance {

ForwardCalibrationDatabaseRequest::ForwardCalibrationDatabaseRequest() : CalibrationRequest(CalibrationType::FWD) {}

ForwardCalibrationDatabaseRequest::ForwardCalibrationDatabaseRequest(const std::string& objId)
    : CalibrationRequest(objId, CalibrationType::FWD) {}

ForwardCalibrationDatabaseRequest::~ForwardCalibrationDatabaseRequest() = default;

std::string ForwardCalibrationDatabaseRequest::getClassName() const { return "ForwardCalibrationDatabaseRequest"; }

Utilities::ObjectType::Enum ForwardCalibrationDatabaseRequest::getObjectType() const {
    return Utilities::ObjectType::FWD_CALIB_REQUEST;
}

}  // namespace Finance
}  // namespace Zureduzad
