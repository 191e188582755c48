#include "Finance/Calibration/CalibrationResult.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

CalibrationResult::CalibrationResult() : BaseObject("CalibResult_DEFAULT") {}

CalibrationResult::~CalibrationResult() = default;

std::map<std::string, double> CalibrationResult::getResultForRegression() const {
    ZUR_THROW("Not yet implemented!");
}

std::string CalibrationResult::firstNonFinite() const { return std::string(); }

void CalibrationResult::requireFinite(const std::string& who) const {
    const std::string entry = firstNonFinite();
    ZUR_REQUIRE(entry.empty(), who << ": the calibration gave a result that is not a finite number: " << entry
                                   << "; an input of extreme magnitude leaves the fit without meaning, and no such "
                                      "result is returned.");
}

}  // namespace Finance
}  // namespace Zureduzad
