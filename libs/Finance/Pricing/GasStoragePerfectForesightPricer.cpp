#include "Finance/Pricing/GasStoragePerfectForesightPricer.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

std::unique_ptr<BasePricer> GasStoragePerfectForesightPricer::create() const {
    return std::make_unique<GasStoragePerfectForesightPricer>();
}

void GasStoragePerfectForesightPricer::priceImpl(PricingResults&, CalibrationStorage&, const boost::posix_time::ptime&,
                                                 std::shared_ptr<const BaseSpecification>, const MarketDataManager&,
                                                 const ParameterManager&, const PricingRequest&) const {
    ZUR_THROW("Not yet implemented.");
}

}  // namespace Finance
}  // namespace Zureduzad
