#include "Finance/Pricing/GasStorageLSMCPricer.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

std::unique_ptr<BasePricer> GasStorageLSMCPricer::create() const { return std::make_unique<GasStorageLSMCPricer>(); }

std::shared_ptr<BasePricingData> GasStorageLSMCPricer::getPricingData(CalibrationStorage&, const boost::posix_time::ptime&,
                                                    std::shared_ptr<const BaseSpecification>, const MarketDataManager&,
                                                    const ParameterManager&,
                                                    const std::shared_ptr<const PricingRequest>&) const {
    ZUR_THROW("Not yet implemented.");
}

void GasStorageLSMCPricer::priceImpl(PricingResults&, const std::shared_ptr<const BasePricingData>&) const {
    ZUR_THROW("Not yet implemented.");
}

}  // namespace Finance
}  // namespace Zureduzad
