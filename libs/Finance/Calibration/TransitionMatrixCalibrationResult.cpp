#include "Finance/Calibration/TransitionMatrixCalibrationResult.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

const char* const TransitionMatrixCalibrationResult::kNoVerdict = "no solver verdict: not known to have converged";

std::map<std::string, double> TransitionMatrixCalibrationResult::getResultForRegression() const {
    ZUR_THROW("Not yet implemented.");
}

}  // namespace Finance
}  // namespace Zureduzad
