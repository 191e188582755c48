#include "Finance/Pricing/ExpiryDayGreeks.h"

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"

namespace Zureduzad {
namespace Finance {

void ExpiryDayGreeks::set(PricingResults& results, const PricingRequest& request, const std::string& udl,
                          double delta, double gamma, const VolatilitySurface& vol,
                          const std::shared_ptr<const DiscountCurve>& dsc) {
    const std::string& volId = vol.getObjectId();
    if (request.delta_) {
        results.setDelta(udl, delta);
        results.set(PricingResults::GAMMA, udl, udl, gamma);
    }
    if (request.vega_) {
        results.set(PricingResults::VEGA, volId, "", 0.0);
        results.set(PricingResults::VOLGA, volId, volId, 0.0);
    }
    if (request.vanna_) results.set(PricingResults::VANNA, udl, volId, 0.0);
    if (request.rho_) {
        const std::shared_ptr<const ForwardCurve> fwd = vol.getForwardCurve();
        for (const auto& curve : {fwd ? fwd->getIR() : nullptr, fwd ? fwd->getBC() : nullptr, dsc})
            if (curve) results.setRho(curve->getObjectId(), 0.0);
    }
    if (request.theta_) results.setTheta(0.0);
}

}  // namespace Finance
}  // namespace Zureduzad
