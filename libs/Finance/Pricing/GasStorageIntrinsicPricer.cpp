#include "Finance/Pricing/GasStorageIntrinsicPricer.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

std::unique_ptr<BasePricer> GasStorageIntrinsicPricer::create() const { return std::make_unique<GasStorageIntrinsicPricer>(); }

std::shared_ptr<BasePricingData> GasStorageIntrinsicPricer::getPricingData(CalibrationStorage&, const boost::posix_time::ptime&,
                                                    std::shared_ptr<const BaseSpecification>, const MarketDataManager&,
                                                    const ParameterManager&,
                                                    const std::shared_ptr<const PricingRequest>&) const {
    ZUR_THROW("Not yet implemented.");
}

void GasStorageIntrinsicPricer::priceImpl(PricingResults&, const std::shared_ptr<const BasePricingData>&) const {
    ZUR_THROW("Not yet implemented.");
}

}  // namespace Finance
}  // namespace Zureduzad
