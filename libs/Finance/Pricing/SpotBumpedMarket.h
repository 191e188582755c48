// Markets moved onto another spot, or onto other funding and borrow curves,
// for bump-and-reprice sensitivities.
#pragma once

#include <memory>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"

namespace Zureduzad {
namespace Finance {

class SpotBumpedMarket {
public:
    // An equity forward curve on the reference date of the surface's forward
    // curve, with the interest-rate curve `ir` and the borrow curve `bc` (the
    // forward curve's own where empty) and the forward curve's dividend table
    // and spread curve, whose spot at the valuation date valDate is `spot`.
    // When valDate lies after the reference date, the reference spot is
    // chosen so: the curve grows it to valDate (and takes off the dividends
    // that go ex in between) exactly as it grows any spot, so a bumped spot,
    // funding or borrow curve moves the spot the pricing starts from by the
    // bump alone, not also by the growth from the reference date to valDate.
    static std::shared_ptr<const ForwardCurve> movedForwardCurve(
        const VolatilitySurface& vol, const boost::posix_time::ptime& valDate, double spot,
        const std::shared_ptr<const DiscountCurve>& ir = nullptr,
        const std::shared_ptr<const DiscountCurve>& bc = nullptr);
};

}  // namespace Finance
}  // namespace Zureduzad
