// Gas-storage pricer under perfect foresight: registered under its own name,
// reports its base's class name; not implemented.
#pragma once

#include "Finance/Pricing/GasStorageIntrinsicPricer.h"

namespace Zureduzad {
namespace Finance {

class GasStoragePerfectForesightPricer : public GasStorageIntrinsicPricer {
public:
    std::unique_ptr<BasePricer> create() const override;
    using GasStorageIntrinsicPricer::priceImpl;
    // Raises "Not yet implemented.".
    virtual void priceImpl(PricingResults& results, CalibrationStorage& storage,
                           const boost::posix_time::ptime& valDate, std::shared_ptr<const BaseSpecification> spec,
                           const MarketDataManager& marketData, const ParameterManager& parameters,
                           const PricingRequest& request) const;
};

}  // namespace Finance
}  // namespace Zureduzad
