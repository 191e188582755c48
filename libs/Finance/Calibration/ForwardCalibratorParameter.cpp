#include "Finance/Calibration/ForwardCalibratorParameter.h"

#include <limits>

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
    checkField("scaler", scaler, Utilities::FieldRange::above(0.0));
    checkField("atmScoreMax", atmScoreMax, Utilities::FieldRange::atLeast(0.0));
    checkCount<std::uint64_t>("maxIter", maxIter, 1, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace Finance
}  // namespace Zureduzad
