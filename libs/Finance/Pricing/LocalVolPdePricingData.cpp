#include "Finance/Pricing/LocalVolPdePricingData.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

LocalVolPdePricingData::LocalVolPdePricingData() { pricer = "LocalVolPdePricer"; }

LocalVolPdePricingData::~LocalVolPdePricingData() = default;

void LocalVolPdePricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(vol, "vol must not be null!");
    ZUR_ASSERT(dsc, "dsc must not be null!");
    ZUR_ASSERT(param, "param must not be null!");
}

}  // namespace Finance
}  // namespace Zureduzad
