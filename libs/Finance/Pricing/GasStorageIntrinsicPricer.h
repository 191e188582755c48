// Gas-storage pricer: registered, not implemented; gathering data and pricing raise.
#pragma once

#include "Finance/Pricing/BasePricer.h"

namespace Zureduzad {
namespace Finance {

class GasStorageIntrinsicPricer : public BasePricer {
public:
    std::string getClassName() const override { return "GasStorageIntrinsicPricer"; }
    std::unique_ptr<BasePricer> create() const override;
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage,
                                                    const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Computes the price only.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override { return DeclaredGreeks(); }

    // The errors of the gas-storage placeholders: "Not yet implemented.",
    // then what was asked of `pricer` (the data that names it, with its class
    // and instrument; the specification sent to it) and what to do instead.
    [[noreturn]] static void refuseData(const std::string& pricer, const BasePricingData* data);
    [[noreturn]] static void refuseSpecification(const std::string& pricer, const BaseSpecification* spec);
};

}  // namespace Finance
}  // namespace Zureduzad
