#include "Finance/Pricing/Black76PricingData.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

Black76PricingData::Black76PricingData() { pricer = "Black76Pricer"; }

void Black76PricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(vol, "vol must not be null!");
    ZUR_ASSERT(dsc, "dsc must not be null!");
    ZUR_ASSERT(param, "param must not be null!");
    // The bump sizes are public fields a caller may have set after construction.
    param->validate();
}

}  // namespace Finance
}  // namespace Zureduzad
