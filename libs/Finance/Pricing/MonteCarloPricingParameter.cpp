#include "Finance/Pricing/MonteCarloPricingParameter.h"

#include <cmath>

namespace Zureduzad {
namespace Finance {

MonteCarloPricingParameter::MonteCarloPricingParameter() : PricingParameter("MonteCarloPricingParameter_DEFAULT") {}

MonteCarloPricingParameter::MonteCarloPricingParameter(const std::string& objId) : PricingParameter(objId) {}

void MonteCarloPricingParameter::validate() const {
    PricingParameter::validate();
    checkSimulationSizes();
}

void MonteCarloPricingParameter::checkSimulationSizes() const {
    checkSize("mcParam.numberOfSimulations", mcParam.numberOfSimulations, kMaxSimulations);
    checkSize("mcParam.numberOfTimeStepsPerYear", mcParam.numberOfTimeStepsPerYear, kMaxTimeStepsPerYear);
    mcParam.checkCounts(getClassName() + " " + objId_, "mcParam.");
}

void MonteCarloPricingParameter::applyScenarioFactor(double factor) {
    checkScenarioFactor(factor);
    const double s = std::sqrt(factor);
    mcParam.numberOfSimulations = static_cast<std::uint64_t>(static_cast<double>(mcParam.numberOfSimulations) / s);
    mcParam.numberOfTimeStepsPerYear =
        static_cast<std::uint64_t>(static_cast<double>(mcParam.numberOfTimeStepsPerYear) / s);
}

}  // namespace Finance
}  // namespace Zureduzad
