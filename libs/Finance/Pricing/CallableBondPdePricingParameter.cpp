#include "Finance/Pricing/CallableBondPdePricingParameter.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

CallableBondPdePricingParameter::CallableBondPdePricingParameter()
    : PricingParameter("CallableBondPdePricingParameter_DEFAULT") {}

CallableBondPdePricingParameter::CallableBondPdePricingParameter(const std::string& objId)
    : PricingParameter(objId) {}

void CallableBondPdePricingParameter::validate() const {
    PricingParameter::validate();
    modelType();
    checkGridSizes();
}

void CallableBondPdePricingParameter::checkGridSizes() const {
    checkGridSteps("nTimeStepsPerYear", nTimeStepsPerYear, kMaxGridSteps);
    checkGridSteps("nSpotSteps", nSpotSteps, kMaxGridSteps);
}

ModelType::Enum CallableBondPdePricingParameter::modelType() const {
    for (const ModelType::Enum type : {ModelType::CIR, ModelType::HULL_WHITE})
        if (model == ModelType::toString(type)) return type;
    ZUR_THROW("CallableBondPdePricingParameter " << objId_ << ": model '" << model
                                                 << "' names no short-rate model of the callable-bond pricer; it "
                                                    "takes CIR or HULL_WHITE");
}

}  // namespace Finance
}  // namespace Zureduzad
