#include "Finance/Calibration/ForwardCalibrationResult.h"

namespace Zureduzad {
namespace Finance {

ForwardCalibrationResult::ForwardCalibrationResult() = default;

ForwardCalibrationResult::ForwardCalibrationResult(const std::string& objId) { objId_ = objId; }

ForwardCalibrationResult::~ForwardCalibrationResult() = default;

}  // namespace Finance
}  // namespace Zureduzad
