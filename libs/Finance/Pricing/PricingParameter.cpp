#include "Finance/Pricing/PricingParameter.h"

#include <cmath>
#include <limits>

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
    // The spline's range holds the spot (an empty range, both ends at 1, is
    // the one spot).
    checkField("spotMinSpline", spotMinSpline, FieldRange::above(0.0, 1.0));
    checkField("spotMaxSpline", spotMaxSpline, FieldRange::atLeast(1.0));
    checkGridSteps("nSplinePoints", nSplinePoints, kMaxSplinePoints);
}

void PricingParameter::applyScenarioFactor(double factor) { checkScenarioFactor(factor); }

void PricingParameter::checkGridSteps(const char* member, std::size_t value, std::size_t largest) const {
    checkCount<std::size_t>(member, value, 2, std::numeric_limits<std::size_t>::max());
    checkSize(member, value, largest);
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
