#include "Finance/Pricing/PricingParameter.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

PricingParameter::PricingParameter() : BaseParameter("PricingParameter_DEFAULT") { PricingParameter::validate(); }

PricingParameter::PricingParameter(const std::string& objId) : BaseParameter(objId) { PricingParameter::validate(); }

void PricingParameter::validate() const {
    using Utilities::FieldRange;
    checkField("spotShift", spotShift, FieldRange::open(0.0, 1.0));
    checkField("volShift", volShift, FieldRange::above(0.0));
    checkCount<std::size_t>("numDaysTimeShift", numDaysTimeShift, 1, kMaxDaysTimeShift);
    checkField("rateShift", rateShift, FieldRange::above(0.0));
    checkField("spotMinSpline", spotMinSpline, FieldRange::above(0.0));
    checkField("spotMaxSpline", spotMaxSpline, FieldRange::above(spotMinSpline));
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
