#include "Finance/Pricing/LocalVolPdePricingData.h"

#include <cmath>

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
    // The bump sizes are public fields a caller may have set after construction.
    param->validate();
    // A NaN would run through the whole solve into a NaN price, a number
    // outside [-1, 1] into a price of no market.
    ZUR_ASSERT(std::isfinite(qtoCorr) && qtoCorr >= -1.0 && qtoCorr <= 1.0,
               "qtoCorr must be a finite number in [-1, 1]!");
}

}  // namespace Finance
}  // namespace Zureduzad
