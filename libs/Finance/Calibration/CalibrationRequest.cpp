#include "Finance/Calibration/CalibrationRequest.h"

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

namespace {
const char* const kCalibrationTypeNames[] = {"TRANSITION_MATRIX", "YIELDCURVES", "HULLWHITE",
                                             "FWD",               "VOLSURFACE",  "OTHER"};
}  // namespace

std::string CalibrationType::toString(Enum e) {
    if (e < TRANSITION_MATRIX || e > OTHER) ZUR_THROW("Error in Fancy Enum");
    return kCalibrationTypeNames[e];
}

CalibrationType::Enum CalibrationType::fromString(const std::string& text) {
    for (std::int32_t i = TRANSITION_MATRIX; i <= OTHER; ++i)
        if (text == kCalibrationTypeNames[i]) return static_cast<Enum>(i);
    ZUR_THROW("Error in Fancy Enum" << Utilities::acceptedValues(kCalibrationTypeNames));
}

CalibrationRequest::CalibrationRequest(CalibrationType::Enum type)
    : CalibrationRequest("CalibRequest_DEFAULT", type) {}

CalibrationRequest::CalibrationRequest(const std::string& id, CalibrationType::Enum type)
    : BaseObject(id), calibrationType_(CalibrationType::toString(type)) {}

CalibrationRequest::~CalibrationRequest() = default;

std::string CalibrationRequest::getCalibrationTime() const {
    return CalibrationType::toString(CalibrationType::fromString(calibrationType_));
}

}  // namespace Finance
}  // namespace Zureduzad
