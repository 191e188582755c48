#include "Finance/Calibration/CalibrationResult.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

CalibrationResult::CalibrationResult() : BaseObject("CalibResult_DEFAULT") {}

CalibrationResult::~CalibrationResult() = default;

std::map<std::string, double> CalibrationResult::getResultForRegression() const {
    ZUR_THROW("Not yet implemented!");
}

}  // namespace Finance
}  // namespace Zureduzad
