#include "Finance/Pricing/ForwardRateAgreementPricingData.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

void ForwardRateAgreementPricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(discountCurve, "discountCurve must not be null!");
    ZUR_ASSERT(forwardCurve, "forwardCurve must not be null!");
}

}  // namespace Finance
}  // namespace Zureduzad
