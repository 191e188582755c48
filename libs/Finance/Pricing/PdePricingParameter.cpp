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
    using Utilities::FieldRange;
    checkGridSteps("nTimeStepsPerYear", nTimeStepsPerYear, kMaxGridSteps);
    checkGridSteps("nSpotSteps", nSpotSteps, kMaxGridSteps);
    checkSize("nEulerStepsAfterSingularity", nEulerStepsAfterSingularity, kMaxGridSteps);
    checkField("nStdDev", nStdDev, FieldRange::closed(kMinStdDev, kMaxStdDev));
    checkField("nStdDevLimit", nStdDevLimit, FieldRange::closed(0.0, kMaxStdDevLimit));
    checkField("minEulerDomainAfterSingularity", minEulerDomainAfterSingularity, FieldRange::atLeast(0.0));
    checkField("splineLambda", splineLambda, FieldRange::atLeast(0.0));
}

void PdePricingParameter::applyScenarioFactor(double factor) {
    checkScenarioFactor(factor);
    const double s = std::sqrt(factor);
    nTimeStepsPerYear = static_cast<std::size_t>(static_cast<double>(nTimeStepsPerYear) / s);
    nSpotSteps = static_cast<std::size_t>(static_cast<double>(nSpotSteps) / s);
}

}  // namespace Finance
}  // namespace Zureduzad
