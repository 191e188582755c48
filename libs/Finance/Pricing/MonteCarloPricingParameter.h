// Simulation settings of the Monte Carlo pricers and the name of the
// simulated model.
#pragma once

#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/Pricing/PricingParameter.h"

namespace Zureduzad {
namespace Finance {

class MonteCarloPricingParameter : public PricingParameter {
public:
    MonteCarloPricingParameter();
    explicit MonteCarloPricingParameter(const std::string& objId);

    std::string getClassName() const override { return "MonteCarloPricingParameter"; }

    // Divides the number of paths and the time steps per year by the square
    // root of the factor (truncated).
    void applyScenarioFactor(double factor) override;
    // The checks of PricingParameter, and the path and step counts.
    void validate() const override;
    // mcParam.numberOfSimulations at most kMaxSimulations and
    // mcParam.numberOfTimeStepsPerYear at most kMaxTimeStepsPerYear, then the
    // ranges of all of mcParam's counts; made on reading too.
    void checkSimulationSizes() const;

    static constexpr std::uint64_t kMaxSimulations = PathGeneration::PathGeneratorParameter::kMaxSimulations;
    static constexpr std::uint64_t kMaxTimeStepsPerYear = PathGeneration::PathGeneratorParameter::kMaxTimeStepsPerYear;

    PathGeneration::PathGeneratorParameter mcParam;
    std::string model = "LV";

    // The "PricingParameter" node holds the identity only. Version 1 appends
    // the bump sizes and spline range after "model"; version 0 files read
    // them with their defaults.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        ar(cereal::make_nvp("PricingParameter", cereal::base_class<Utilities::BaseObject>(this)), CEREAL_NVP(mcParam),
           CEREAL_NVP(model));
        if (version >= 1) serializeFields(ar);
        if (Archive::is_loading::value) checkSimulationSizes();
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::MonteCarloPricingParameter, 1)
