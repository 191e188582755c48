#include "Finance/Calibration/ForwardCalibratorParameter.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

const char* const ForwardCalibratorParameter::defaultName = "ForwardCalibratorParameter_DEFAULT";

ForwardCalibratorParameter::ForwardCalibratorParameter() : BaseParameter(defaultName) {}

ForwardCalibratorParameter::ForwardCalibratorParameter(const std::string& id) : BaseParameter(id) {}

std::string ForwardCalibratorParameter::getClassName() const { return "ForwardCalibratorParameter"; }

Utilities::ObjectType::Enum ForwardCalibratorParameter::getObjectType() const {
    return Utilities::ObjectType::CALIBRATION_PARAMETER;
}

void ForwardCalibratorParameter::validate() const {
    ZUR_REQUIRE(std::isfinite(scaler) && scaler > 0.0,
                "ForwardCalibratorParameter " << objId_ << ": scaler must be a positive finite number but is " << scaler);
    ZUR_REQUIRE(std::isfinite(atmScoreMax) && atmScoreMax >= 0.0,
                "ForwardCalibratorParameter " << objId_ << ": atmScoreMax must be a finite number not below 0 but is "
                                              << atmScoreMax);
    ZUR_REQUIRE(maxIter >= 1, "ForwardCalibratorParameter " << objId_ << ": maxIter must be at least 1");
}

}  // namespace Finance
}  // namespace Zureduzad
