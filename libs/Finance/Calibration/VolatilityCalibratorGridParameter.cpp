#include "Finance/Calibration/VolatilityCalibratorGridParameter.h"

namespace Zureduzad {
namespace Finance {

VolatilityCalibratorGridParameter::VolatilityCalibratorGridParameter()
    : VolatilityCalibratorGridParameter("VolatilityCalibratorGridParameter_DEFAULT") {}

VolatilityCalibratorGridParameter::VolatilityCalibratorGridParameter(const std::string& id)
    : VolatilityCalibratorParameter(id) {}

std::string VolatilityCalibratorGridParameter::getClassName() const { return "VolatilityCalibratorGridParameter"; }

VolCalibType::Enum VolatilityCalibratorGridParameter::getCalibType() const { return VolCalibType::GRID; }

}  // namespace Finance
}  // namespace Zureduzad
