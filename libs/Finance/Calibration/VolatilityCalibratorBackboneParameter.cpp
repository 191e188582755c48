#include "Finance/Calibration/VolatilityCalibratorBackboneParameter.h"

namespace Zureduzad {
namespace Finance {

VolatilityCalibratorBackboneParameter::VolatilityCalibratorBackboneParameter()
    : VolatilityCalibratorSSVIParameter("VolatilityCalibratorBackboneParameter_DEFAULT") {}

std::string VolatilityCalibratorBackboneParameter::getClassName() const {
    return "VolatilityCalibratorBackboneParameter";
}

VolCalibType::Enum VolatilityCalibratorBackboneParameter::getCalibType() const { return VolCalibType::BACKBONE; }

}  // namespace Finance
}  // namespace Zureduzad
