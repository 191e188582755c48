#include "Finance/Pricing/AsianRiskControlPricingData.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

AsianRiskControlPricingData::AsianRiskControlPricingData() { pricer = "AsianRiskControlMonteCarloPricer"; }

AsianRiskControlPricingData::~AsianRiskControlPricingData() = default;

std::shared_ptr<const BaseSpecification> AsianRiskControlPricingData::getSpecification() const { return spec; }

void AsianRiskControlPricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(vol, "vol must not be null!");
    ZUR_ASSERT(dsc, "dsc must not be null!");
    ZUR_ASSERT(param, "param must not be null!");
    // The bump sizes are public fields a caller may have set after construction.
    param->validate();
}

}  // namespace Finance
}  // namespace Zureduzad
