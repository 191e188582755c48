// Pricer of FX swaps: the exchange of the two currencies of a pair at the
// swap's expiry, valued from the discount curves of both currencies and the
// FX spot, and the forward points that the two curves imply (the model quote
// of an FX swap in yield-curve bootstrapping). The pricer is not registered:
// its pricing data serves direct callers and is not persisted.
#pragma once

#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/FxSwapSpecification.h"

namespace Zureduzad {
namespace Finance {

class FxSwapPricingData : public BasePricingData {
public:
    // The pricer name stays empty: the caller sets it.
    FxSwapPricingData() = default;

    std::shared_ptr<const BaseSpecification> getSpecification() const override { return spec; }

    // Discount curve of the instrument's currency.
    std::shared_ptr<const DiscountCurve> insDiscountCurve;
    // Discount curve of the other currency of the pair.
    std::shared_ptr<const DiscountCurve> forDiscountCurve;
    // Spot of the pair (instrument currency, other currency) as the
    // market-data manager quotes it.
    double fxSpot = 0.0;
    std::shared_ptr<const FxSwapSpecification> spec;

protected:
    // The swap, both curves and a positive, finite FX spot.
    void validateImpl() const override;
};

class FxSwapPricer : public BasePricer {
public:
    std::string getClassName() const override { return "FxSwapPricer"; }
    std::unique_ptr<BasePricer> create() const override;
    // The swap, the issuer's discount curves of both currencies and the FX
    // spot of the pair. Valuation date, request and pricer name are left to
    // the caller.
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Computes the price only.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override { return DeclaredGreeks(); }

    // PRICE and CLEAN_PRICE: N x (DF_ins - DF_for x fxSpot / F), the
    // instrument-currency leg less the other leg converted at the spot, both
    // discounted to valDate from the expiry. The request is not read.
    static void price(PricingResults& results, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const DiscountCurve>& insDiscountCurve,
                      const std::shared_ptr<const DiscountCurve>& forDiscountCurve, double fxSpot,
                      const std::shared_ptr<const FxSwapSpecification>& spec,
                      const std::shared_ptr<const PricingRequest>& pricingRequest);

    // The forward points the two curves imply at the expiry, on the swap's
    // own spot rate S: S x (DF_for / DF_ins - 1).
    static double computeFxSwapSpread(const boost::posix_time::ptime& valDate,
                                      const std::shared_ptr<const DiscountCurve>& insDiscountCurve,
                                      const std::shared_ptr<const DiscountCurve>& forDiscountCurve,
                                      const std::shared_ptr<const FxSwapSpecification>& spec);
};

}  // namespace Finance
}  // namespace Zureduzad
