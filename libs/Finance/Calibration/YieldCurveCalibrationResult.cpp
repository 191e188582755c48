#include "Finance/Calibration/YieldCurveCalibrationResult.h"

namespace Zureduzad {
namespace Finance {

YieldCurveCalibrationResult::YieldCurveCalibrationResult() = default;

YieldCurveCalibrationResult::YieldCurveCalibrationResult(const std::shared_ptr<Curves>& curves) : curves_(curves) {}

YieldCurveCalibrationResult::~YieldCurveCalibrationResult() = default;

}  // namespace Finance
}  // namespace Zureduzad
