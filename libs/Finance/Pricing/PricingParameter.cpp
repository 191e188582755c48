#include "Finance/Pricing/PricingParameter.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

PricingParameter::PricingParameter() : BaseParameter("PricingParameter_DEFAULT") { PricingParameter::validate(); }

PricingParameter::PricingParameter(const std::string& objId) : BaseParameter(objId) { PricingParameter::validate(); }

void PricingParameter::validate() const {
    using Utilities::FieldRange;
    checkField("spotShift", spotShift, FieldRange{kMinRelativeShift, 1.0, false, true});
    checkField("volShift", volShift, FieldRange::closed(kMinRelativeShift, 1.0));
    checkCount<std::size_t>("numDaysTimeShift", numDaysTimeShift, 1, kMaxDaysTimeShift);
    checkField("rateShift", rateShift, FieldRange::closed(kMinRateShift, 1.0));
    checkSplineRange();
    checkGridSteps("nSplinePoints", nSplinePoints, kMaxSplinePoints);
}

void PricingParameter::checkSplineRange() const {
    // The range may lie beside the spot ([0.9, 0.95] or [1.05, 1.2] of it);
    // both ends at one level is a spline at that one spot.
    checkField("spotMinSpline", spotMinSpline, Utilities::FieldRange::above(0.0));
    checkField("spotMaxSpline", spotMaxSpline, Utilities::FieldRange::above(0.0));
    ZUR_ASSERT(spotMinSpline <= spotMaxSpline, getClassName() << " " << objId_ << ": spotMinSpline " << spotMinSpline
                                                              << " must not be above spotMaxSpline " << spotMaxSpline);
}

void PricingParameter::applyScenarioFactor(double factor) { checkScenarioFactor(factor); }

void PricingParameter::checkGridSteps(const char* member, std::size_t value, std::size_t largest) const {
    checkSize(member, value, largest);
    checkCount<std::size_t>(member, value, 2, largest);
}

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
