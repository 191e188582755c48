#include "Finance/Calibration/YieldCurveCalibrationData.h"

namespace Zureduzad {
namespace Finance {

YieldCurveCalibrationData::YieldCurveCalibrationData() = default;

YieldCurveCalibrationData::~YieldCurveCalibrationData() = default;

}  // namespace Finance
}  // namespace Zureduzad
