#include "Finance/Pricing/PricingParameter.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

PricingParameter::PricingParameter() : BaseParameter("PricingParameter_DEFAULT") { PricingParameter::validate(); }

PricingParameter::PricingParameter(const std::string& objId) : BaseParameter(objId) { PricingParameter::validate(); }

void PricingParameter::validate() const {
    ZUR_ASSERT(std::isfinite(spotShift) && spotShift > 0.0 && spotShift < 1.0,
               "PricingParameter " << objId_ << ": spotShift " << spotShift
                                   << " must be a finite number above 0 and below 1");
    ZUR_ASSERT(std::isfinite(volShift) && volShift > 0.0,
               "PricingParameter " << objId_ << ": volShift " << volShift << " must be a positive finite number");
    ZUR_ASSERT(numDaysTimeShift >= 1 && numDaysTimeShift <= kMaxDaysTimeShift,
               "PricingParameter " << objId_ << ": numDaysTimeShift " << numDaysTimeShift << " must be from 1 to "
                                   << kMaxDaysTimeShift << " days");
    checkSize("nSplinePoints", nSplinePoints, kMaxSplinePoints);
}

void PricingParameter::applyScenarioFactor(double factor) { checkScenarioFactor(factor); }

void PricingParameter::checkSize(const char* member, std::uint64_t value, std::uint64_t largest) const {
    ZUR_ASSERT(value <= largest, getClassName() << " " << objId_ << ": " << member << " " << value
                                                << " is more than the largest size " << largest
                                                << " that the pricers can allocate");
}

void PricingParameter::checkScenarioFactor(double factor) {
    ZUR_ASSERT(std::isfinite(factor) && factor > 0.0,
               "scenario factor must be a positive number, scenario factor is " << factor);
}

}  // namespace Finance
}  // namespace Zureduzad
