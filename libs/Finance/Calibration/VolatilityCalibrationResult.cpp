#include "Finance/Calibration/VolatilityCalibrationResult.h"

namespace Zureduzad {
namespace Finance {

VolatilityCalibrationResult::VolatilityCalibrationResult()
    : VolatilityCalibrationResult("VOL_SURFACE_CALIBRATION_RESULT_DEFAULT") {}

VolatilityCalibrationResult::VolatilityCalibrationResult(const std::string& objId) { objId_ = objId; }

VolatilityCalibrationResult::~VolatilityCalibrationResult() = default;

}  // namespace Finance
}  // namespace Zureduzad
