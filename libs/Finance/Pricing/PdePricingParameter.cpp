#include "Finance/Pricing/PdePricingParameter.h"

#include <cmath>

namespace Zureduzad {
namespace Finance {

PdePricingParameter::PdePricingParameter() : PricingParameter("PdePricingParameter_DEFAULT") {}

PdePricingParameter::PdePricingParameter(const std::string& objId) : PricingParameter(objId) {}

void PdePricingParameter::validate() const {
    PricingParameter::validate();
    checkGridSizes();
}

void PdePricingParameter::checkGridSizes() const {
    checkSize("nTimeStepsPerYear", nTimeStepsPerYear, kMaxGridSteps);
    checkSize("nSpotSteps", nSpotSteps, kMaxGridSteps);
}

void PdePricingParameter::applyScenarioFactor(double factor) {
    checkScenarioFactor(factor);
    const double s = std::sqrt(factor);
    nTimeStepsPerYear = static_cast<std::size_t>(static_cast<double>(nTimeStepsPerYear) / s);
    nSpotSteps = static_cast<std::size_t>(static_cast<double>(nSpotSteps) / s);
}

}  // namespace Finance
}  // namespace Zureduzad
