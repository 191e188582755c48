// Markets moved onto another spot for bump-and-reprice sensitivities.
#pragma once

#include <memory>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"

namespace Zureduzad {
namespace Finance {

class SpotBumpedMarket {
public:
    // An equity forward curve on the reference date of the surface's forward
    // curve with the reference spot `spot`, the interest-rate curve `ir` (the
    // forward curve's own when `ir` is empty) and the forward curve's borrow
    // curve, dividend table and spread curve.
    static std::shared_ptr<const ForwardCurve> movedForwardCurve(
        const VolatilitySurface& vol, double spot, const std::shared_ptr<const DiscountCurve>& ir = nullptr);
};

}  // namespace Finance
}  // namespace Zureduzad
