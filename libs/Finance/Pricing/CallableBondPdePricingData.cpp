#include "Finance/Pricing/CallableBondPdePricingData.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

CallableBondPdePricingData::CallableBondPdePricingData() = default;

CallableBondPdePricingData::~CallableBondPdePricingData() = default;

void CallableBondPdePricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(riskfreeCurve, "riskFreeCurve must not be null!");
    ZUR_ASSERT(model, "model must not be null!");
    ZUR_ASSERT(recovery, "recovery must not be null!");
    ZUR_ASSERT(param, "param must not be null!");
    if (param->includeTransition) {
        ZUR_ASSERT(transition, "transition must not be null!");
        ZUR_ASSERT(issuerRating, "issuerRating must not be null!");
    } else {
        ZUR_ASSERT(sc, "sc must not be null!");
    }
}

}  // namespace Finance
}  // namespace Zureduzad
