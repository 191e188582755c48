// Grid and model settings of the callable-bond finite-difference pricer.
#pragma once

#include "Finance/Pricing/PricingParameter.h"

namespace Zureduzad {
namespace Finance {

class CallableBondPdePricingParameter : public PricingParameter {
public:
    CallableBondPdePricingParameter();
    explicit CallableBondPdePricingParameter(const std::string& objId);

    std::string getClassName() const override { return "CallableBondPdePricingParameter"; }

    // The grid sizes are not scaled by a scenario factor.
    std::size_t nTimeStepsPerYear = 60;
    std::size_t nSpotSteps = 200;
    // Short-rate model name.
    std::string model = "CIR";
    // Whether rating transitions enter the valuation; off unless the caller asks.
    bool includeTransition = false;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("PricingParameter", cereal::base_class<PricingParameter>(this)),
           CEREAL_NVP(nTimeStepsPerYear), CEREAL_NVP(nSpotSteps), CEREAL_NVP(model), CEREAL_NVP(includeTransition));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CallableBondPdePricingParameter, 0)
