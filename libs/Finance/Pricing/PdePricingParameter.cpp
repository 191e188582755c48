#include "Finance/Pricing/PdePricingParameter.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

PdePricingParameter::PdePricingParameter() : PricingParameter("PdePricingParameter_DEFAULT") {}

PdePricingParameter::PdePricingParameter(const std::string& objId) : PricingParameter(objId) {}

namespace {

std::shared_ptr<PdePricingParameter> pdePreset(const std::string& id, std::size_t nSpotSteps,
                                               std::size_t nTimeStepsPerYear, double nStdDev) {
    auto p = std::make_shared<PdePricingParameter>(id);
    p->nSpotSteps = nSpotSteps;
    p->nTimeStepsPerYear = nTimeStepsPerYear;
    p->nStdDev = nStdDev;
    p->nStdDevLimit = 5;
    return p;
}

}  // namespace

std::vector<std::shared_ptr<PdePricingParameter> > PdePricingParameter::presets() {
    return {pdePreset("PdePricingParameter_DEFAULT", 200, 60, 4), pdePreset("PdePricingParameter_American", 200, 60, 4),
            pdePreset("PdePricingParameter_ImpliedVol", 60, 20, 3)};
}

std::shared_ptr<PdePricingParameter> PdePricingParameter::ofId(const std::string& id) {
    const auto all = presets();
    std::string names;
    for (const auto& preset : all) {
        if (preset->getObjectId() == id) return preset;
        names += (names.empty() ? "" : ", ") + preset->getObjectId();
    }
    if (id.rfind(kPresetPrefix, 0) == 0)
        ZUR_THROW("PdePricingParameter: '" << id << "' names no preset; the presets are " << names
                                           << ". A parameter of your own takes an id that does not begin with \""
                                           << kPresetPrefix << "\" and starts from the defaults.");
    return std::make_shared<PdePricingParameter>(id);
}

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
