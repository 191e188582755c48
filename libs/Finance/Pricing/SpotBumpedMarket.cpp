#include "Finance/Pricing/SpotBumpedMarket.h"

#include "Finance/MarketData/EquityForwardCurve.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

std::shared_ptr<const ForwardCurve> SpotBumpedMarket::movedForwardCurve(const VolatilitySurface& vol, double spot,
                                                                        const std::shared_ptr<const DiscountCurve>& ir) {
    const auto& fwd = vol.getForwardCurve();
    ZUR_REQUIRE(fwd, "SpotBumpedMarket: the volatility surface " << vol.getObjectId() << " has no forward curve");
    return std::make_shared<EquityForwardCurve>(fwd->getRefDate(), spot, ir ? ir : fwd->getIR(), fwd->getBC(),
                                                fwd->getDIV(), fwd->getSC(), false);
}

}  // namespace Finance
}  // namespace Zureduzad
