#include "Finance/Pricing/SpotBumpedMarket.h"

#include <cmath>

#include "Finance/MarketData/EquityForwardCurve.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

std::shared_ptr<const ForwardCurve> SpotBumpedMarket::movedForwardCurve(const VolatilitySurface& vol,
                                                                        const boost::posix_time::ptime& valDate,
                                                                        double spot,
                                                                        const std::shared_ptr<const DiscountCurve>& ir,
                                                                        const std::shared_ptr<const DiscountCurve>& bc) {
    const auto& fwd = vol.getForwardCurve();
    ZUR_REQUIRE(fwd, "SpotBumpedMarket: the volatility surface " << vol.getObjectId() << " has no forward curve");
    const auto& irMoved = ir ? ir : fwd->getIR();
    const auto& bcMoved = bc ? bc : fwd->getBC();
    const auto curveOn = [&](double refSpot, bool skipFutureDividendCheck) {
        return std::make_shared<EquityForwardCurve>(fwd->getRefDate(), refSpot, irMoved, bcMoved, fwd->getDIV(),
                                                    fwd->getSC(), skipFutureDividendCheck);
    };
    if (valDate.is_special() || !(valDate > fwd->getRefDate())) return curveOn(spot, false);
    const auto trial = curveOn(spot, true);
    if (!(valDate > trial->getRefDate())) return curveOn(spot, false);
    // The spot at valDate is affine in the reference spot s: g s - d, with g
    // the growth of one unit of spot without its cash dividends from the
    // reference date to valDate; the trial curve on s = spot gives d.
    const double growth = trial->proportionalGrowthFactor(trial->getRefDate(), valDate);
    ZUR_REQUIRE(std::isfinite(growth) && growth > 0.0,
                "SpotBumpedMarket: the forward curve of " << vol.getObjectId() << " grows a spot by the factor "
                                                          << growth << " up to the valuation date");
    const double trialSpot = trial->value(valDate, valDate);
    return curveOn(spot + (spot - trialSpot) / growth, false);
}

}  // namespace Finance
}  // namespace Zureduzad
