// Grid and model settings of the callable-bond finite-difference pricer.
#pragma once

#include "Finance/Model/ModelType.h"
#include "Finance/Pricing/PricingParameter.h"

namespace Zureduzad {
namespace Finance {

class CallableBondPdePricingParameter : public PricingParameter {
public:
    CallableBondPdePricingParameter();
    explicit CallableBondPdePricingParameter(const std::string& objId);

    std::string getClassName() const override { return "CallableBondPdePricingParameter"; }

    // The checks of PricingParameter, those of modelType and the grid sizes.
    void validate() const override;
    // nTimeStepsPerYear and nSpotSteps at most kMaxGridSteps each; made on
    // reading too.
    void checkGridSizes() const;

    // A million steps a dimension: the pricer keeps matrices of time points by
    // rate points, so a larger count cannot be held by any memory.
    static constexpr std::size_t kMaxGridSteps = 1000000;

    // The model type that `model` names, exactly as ModelType writes it. Only
    // the one-factor short-rate models the pricer solves, CIR and HULL_WHITE,
    // are accepted; any other text raises an error naming this parameter.
    ModelType::Enum modelType() const;

    // The grid sizes are not scaled by a scenario factor.
    std::size_t nTimeStepsPerYear = 60;
    std::size_t nSpotSteps = 200;
    // Name of the short-rate model the pricing road takes from the
    // calibration storage (modelType).
    std::string model = "CIR";
    // Whether rating transitions enter the valuation; off unless the caller asks.
    bool includeTransition = false;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("PricingParameter", cereal::base_class<PricingParameter>(this)),
           CEREAL_NVP(nTimeStepsPerYear), CEREAL_NVP(nSpotSteps), CEREAL_NVP(model), CEREAL_NVP(includeTransition));
        if (Archive::is_loading::value) {
            modelType();
            checkGridSizes();
        }
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CallableBondPdePricingParameter, 0)
