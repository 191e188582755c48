// Closed-form pricer of caps and floors on one floating leg, caplet by
// caplet: the forward from the Libor curve of the caplet volatility surface,
// the volatility from the surface, the discount factor from the discount
// curve, and the Black formula for a lognormal surface or the Bachelier
// formula for a normal one. Caplets whose rate is fixed are valued from their
// fixing; caplets already paid are worth nothing. Its pricing data holds the
// cap, the surface, the discount curve and an (always empty) parameter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Definition/FixingMap.h"
#include "Finance/MarketData/AbstractCapletVolatilitySurface.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/PricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/CapSpecification.h"

namespace Zureduzad {
namespace Finance {

class AnalyticCapPricingData : public BasePricingData {
public:
    // The pricer name stays empty: the framework sets it, an archive supplies it.
    AnalyticCapPricingData() = default;

    std::shared_ptr<const BaseSpecification> getSpecification() const override { return spec; }

    std::shared_ptr<const CapSpecification> spec;
    // Bound to the Libor curve that gives the forwards.
    std::shared_ptr<const AbstractCapletVolatilitySurface> volSurface;
    // Discounts every caplet.
    std::shared_ptr<const DiscountCurve> dscCurve;
    // Empty when gathered: the pricer takes no settings.
    std::shared_ptr<const PricingParameter> param;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(spec), CEREAL_NVP(volSurface), CEREAL_NVP(dscCurve),
           CEREAL_NVP(param));
    }

protected:
    // The cap, the surface and the discount curve must be there.
    void validateImpl() const override;
};

class AnalyticCapPricer : public BasePricer {
public:
    std::string getClassName() const override { return "AnalyticCapPricer"; }
    std::unique_ptr<BasePricer> create() const override;
    // The cap, the issuer's discount curve and the caplet surface of the
    // leg's underlying on its Libor curve.
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    // Prices with the past fixings of the data.
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Computes the price only.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override { return DeclaredGreeks(); }

    // PRICE and CLEAN_PRICE of the cap: the sum over its caplets of notional x
    // accrual fraction x the option on the period's rate, calls for a cap and
    // puts for a floor, negated for a short position. A caplet paid on or
    // before valDate is worth nothing (a flow on valDate counts as paid); one whose rate was fixed on an earlier day is
    // worth its discounted payoff on the fixing of the leg's underlying in
    // `fixings`, and raises when that fixing is missing; one fixing on the
    // valuation day without a fixing is worth its intrinsic value on the
    // forward. The request and the parameter are not read and may be empty.
    static void price(PricingResults& results, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const CapSpecification>& spec,
                      const std::shared_ptr<const AbstractCapletVolatilitySurface>& volSurface,
                      const std::shared_ptr<const DiscountCurve>& dscCurve,
                      const std::shared_ptr<const PricingRequest>& request,
                      const std::shared_ptr<const PricingParameter>& param,
                      const std::shared_ptr<const FixingMap>& fixings = nullptr);
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::AnalyticCapPricingData, 0)
