#include "Finance/Pricing/GasStorageLSMCPricer.h"

#include "Finance/Pricing/GasStorageIntrinsicPricer.h"

namespace Zureduzad {
namespace Finance {

std::unique_ptr<BasePricer> GasStorageLSMCPricer::create() const { return std::make_unique<GasStorageLSMCPricer>(); }

std::shared_ptr<BasePricingData> GasStorageLSMCPricer::getPricingData(CalibrationStorage&, const boost::posix_time::ptime&,
                                                    std::shared_ptr<const BaseSpecification> spec, const MarketDataManager&,
                                                    const ParameterManager&,
                                                    const std::shared_ptr<const PricingRequest>&) const {
    GasStorageIntrinsicPricer::refuseSpecification(getClassName(), spec.get());
}

void GasStorageLSMCPricer::priceImpl(PricingResults&, const std::shared_ptr<const BasePricingData>& data) const {
    GasStorageIntrinsicPricer::refuseData(getClassName(), data.get());
}

}  // namespace Finance
}  // namespace Zureduzad
