// Gas-storage pricer: registered, not implemented; gathering data and pricing raise.
#pragma once

#include "Finance/Pricing/BasePricer.h"

namespace Zureduzad {
namespace Finance {

class GasStorageLSMCPricer : public BasePricer {
public:
    std::string getClassName() const override { return "GasStorageLSMCPricer"; }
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
};

}  // namespace Finance
}  // namespace Zureduzad
