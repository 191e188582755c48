#include "Finance/Pricing/PricingRequest.h"

#include <cmath>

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

namespace {

double checkedScale(double scale, const char* name) {
    ZUR_ASSERT(std::isfinite(scale), name << " must be a finite number, but is " << scale);
    return scale;
}

}  // namespace

void PricingRequest::setVegaScale(double vegaScale) { vegaScale_ = checkedScale(vegaScale, "vegaScale"); }
void PricingRequest::setRhoScale(double rhoScale) { rhoScale_ = checkedScale(rhoScale, "rhoScale"); }
void PricingRequest::setThetaScale(double thetaScale) { thetaScale_ = checkedScale(thetaScale, "thetaScale"); }

void PricingRequest::checkScales() const {
    checkedScale(vegaScale_, "vegaScale");
    checkedScale(rhoScale_, "rhoScale");
    checkedScale(thetaScale_, "thetaScale");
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
