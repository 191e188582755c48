#include "Finance/Pricing/GasStoragePerfectForesightPricer.h"


namespace Zureduzad {
namespace Finance {

std::unique_ptr<BasePricer> GasStoragePerfectForesightPricer::create() const {
    return std::make_unique<GasStoragePerfectForesightPricer>();
}

void GasStoragePerfectForesightPricer::priceImpl(PricingResults&, CalibrationStorage&, const boost::posix_time::ptime&,
                                                 std::shared_ptr<const BaseSpecification> spec,
                                                 const MarketDataManager&, const ParameterManager&,
                                                 const PricingRequest&) const {
    refuseSpecification("GasStoragePerfectForesightPricer", spec.get());
}

}  // namespace Finance
}  // namespace Zureduzad
