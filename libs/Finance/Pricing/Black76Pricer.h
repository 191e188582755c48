// Closed-form pricer of European calls and puts on an equity or FX underlying
// under the affine dividend model: the option with strike K is (F - D)
// Black-76 options on the pure process with x-strike (K - D) / (F - D),
// scaled by the survival factor, a put paying its strike on default.
// Sensitivities come from bump and revaluation with the same formula.
#pragma once

#include <memory>
#include <string>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/PricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"

namespace Zureduzad {
namespace Finance {

class Black76Pricer : public BasePricer {
public:
    std::string getClassName() const override { return "Black76Pricer"; }
    std::unique_ptr<BasePricer> create() const override;
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Delta and gamma, vega and volga, vanna, rho and theta (on the expiry day too).
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override {
        return DeclaredGreeks(DeclaredGreeks::SENSITIVITIES);
    }

    // Price and the requested sensitivities of the option into the results,
    // scaled by the share ratio. An empty discount curve discounts with 1.
    // Refuses what it cannot price, whether the data was gathered, prepared
    // or read from a dump: a spot that is not positive and finite, a strike or
    // share ratio that is negative or not finite, a forward not above its
    // dividends, a volatility that is not finite, and bumps that do not move
    // their quantity (or move the spot below 0, or the forward out of range).
    static void price(PricingResults& results, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const EuropeanVanillaSpecification>& spec,
                      const std::shared_ptr<const VolatilitySurface>& vol,
                      const std::shared_ptr<const DiscountCurve>& dsc, const PricingRequest& request,
                      const PricingParameter& param);

    // The x-strike volatility that reproduces the option's price; the two
    // trailing numbers are accepted for callers and have no effect.
    static double calcImpliedVol(double price, const boost::posix_time::ptime& valDate,
                                 const std::shared_ptr<const EuropeanVanillaSpecification>& spec,
                                 const std::shared_ptr<const ForwardCurve>& fwd,
                                 const std::shared_ptr<const DiscountCurve>& dsc, DayCounter::Type dcType,
                                 double /*unused1*/ = 0.0, double /*unused2*/ = 0.0);
    // The same with the forward and discount curves of the market-data manager.
    static double calcImpliedVol(double price, const boost::posix_time::ptime& valDate,
                                 const std::shared_ptr<const BaseSpecification>& spec,
                                 const MarketDataManager& marketData, const ParameterManager& parameters,
                                 DayCounter::Type dcType, double /*unused1*/ = 0.0, double /*unused2*/ = 0.0);
};

}  // namespace Finance
}  // namespace Zureduzad
