#include "Finance/Pricing/PricingRequest.h"

#include "Finance/Pricing/GlobalSettings.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

PricingRequest::PricingRequest() : BaseObject("Default-Request") {}

void PricingRequest::setDeltaGamma(bool delta) {
    delta_ = delta;
    if (GlobalSettings::volStickyType.getType() == ForwardStickyType::NONE) {
        delta_ = false;
        ZUR_THROW("Global forward stickyness setting does not allow a spotshift, cannot compute delta");
    }
}

void PricingRequest::setTheta(bool theta) {
    theta_ = theta;
    if (GlobalSettings::discountCurveTimeShiftType.getType() == DiscountCurveTimeShiftType::NONE ||
        GlobalSettings::volatilityTimeShiftType.getType() == VolatilitySurfaceTimeShiftType::NONE) {
        theta_ = false;
        ZUR_THROW("Global curve timeshift setting does not allow a timehsift, cannot compute theta");
    }
}

}  // namespace Finance
}  // namespace Zureduzad
