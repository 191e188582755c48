#include "Finance/Pricing/ComboPricingData.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

ComboPricingData::ComboPricingData() { pricer = "ComboPricer"; }

void ComboPricingData::addPricingData(const std::shared_ptr<BasePricingData>& prData) { pricingData.push_back(prData); }

void ComboPricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(pricingData.size() == spec->getMemberSpecs().size(),
               "pricingData must have the same size as the number of combo constituents!");
    for (std::size_t i = 0; i < pricingData.size(); ++i) {
        ZUR_ASSERT(pricingData[i], "pricingData[" << i << "] must not be null!");
        pricingData[i]->validate();
    }
}

}  // namespace Finance
}  // namespace Zureduzad
