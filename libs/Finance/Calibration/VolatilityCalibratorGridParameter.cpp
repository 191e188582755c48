#include "Finance/Calibration/VolatilityCalibratorGridParameter.h"

#include <utility>

namespace Zureduzad {
namespace Finance {

VolatilityCalibratorGridParameter::VolatilityCalibratorGridParameter()
    : VolatilityCalibratorGridParameter("VolatilityCalibratorGridParameter_DEFAULT") {}

VolatilityCalibratorGridParameter::VolatilityCalibratorGridParameter(const std::string& id)
    : VolatilityCalibratorParameter(id) {}

std::string VolatilityCalibratorGridParameter::getClassName() const { return "VolatilityCalibratorGridParameter"; }

VolCalibType::Enum VolatilityCalibratorGridParameter::getCalibType() const { return VolCalibType::GRID; }

void VolatilityCalibratorGridParameter::validate() const {
    VolatilityCalibratorParameter::validate();
    const std::pair<const char*, double> fields[] = {
        {"solverEps", solverEps}, {"minVol", minVol},   {"maxVol", maxVol},
        {"minStrike", minStrike}, {"maxStrike", maxStrike}, {"convexityCondition", convexityCondition},
        {"calendarSpreadCondition", calendarSpreadCondition}};
    for (const auto& f : fields) checkField(f.first, f.second, Utilities::FieldRange::finite());
}

}  // namespace Finance
}  // namespace Zureduzad
