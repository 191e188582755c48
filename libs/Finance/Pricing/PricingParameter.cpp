#include "Finance/Pricing/PricingParameter.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

PricingParameter::PricingParameter() : BaseParameter("PricingParameter_DEFAULT") {}

PricingParameter::PricingParameter(const std::string& objId) : BaseParameter(objId) {}

void PricingParameter::applyScenarioFactor(double factor) { checkScenarioFactor(factor); }

void PricingParameter::checkScenarioFactor(double factor) {
    ZUR_ASSERT(std::isfinite(factor) && factor > 0.0,
               "scenario factor must be a positive number, scenario factor is " << factor);
}

}  // namespace Finance
}  // namespace Zureduzad
