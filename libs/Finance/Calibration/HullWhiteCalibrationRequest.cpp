#include "Finance/Calibration/HullWhiteCalibrationRequest.h"

namespace Zureduzad {
namespace Finance {

HullWhiteCalibrationRequest::HullWhiteCalibrationRequest() : CalibrationRequest(CalibrationType::HULLWHITE) {}

HullWhiteCalibrationRequest::~HullWhiteCalibrationRequest() = default;

std::string HullWhiteCalibrationRequest::getClassName() const { return "HullWhiteCalibrationRequest"; }

Utilities::ObjectType::Enum HullWhiteCalibrationRequest::getObjectType() const {
    return Utilities::ObjectType::HULLWHITE_CALIB_REQUEST;
}

}  // namespace Finance
}  // namespace Zureduzad
