#include "Finance/Calibration/YieldCurveCalibRequest.h"

namespace Zureduzad {
namespace Finance {

YieldCurveCalibRequest::YieldCurveCalibRequest() : CalibrationRequest(CalibrationType::YIELDCURVES) {}

YieldCurveCalibRequest::~YieldCurveCalibRequest() = default;

Utilities::ObjectType::Enum YieldCurveCalibRequest::getObjectType() const {
    return Utilities::ObjectType::YC_CAL_REQUEST;
}

}  // namespace Finance
}  // namespace Zureduzad
