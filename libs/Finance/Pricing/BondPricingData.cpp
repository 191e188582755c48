#include "Finance/Pricing/BondPricingData.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

void BondPricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(discountCurve, "discountCurve must not be null!");
    ZUR_ASSERT(param, "param must not be null!");
    param->validate();
    if (!param->useJLT) return;
    ZUR_ASSERT(sc, "sc must not be null!");
    ZUR_ASSERT(recoveryCurve, "recoveryCurve must not be null!");
    ZUR_ASSERT(spec->getFloatingRateUnderlying().empty() || fixingCurve, "fixing  must not be null!");
}

}  // namespace Finance
}  // namespace Zureduzad
