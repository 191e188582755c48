#include "Finance/Pricing/GasStorageIntrinsicPricer.h"

#include <boost/core/demangle.hpp>

#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

std::unique_ptr<BasePricer> GasStorageIntrinsicPricer::create() const { return std::make_unique<GasStorageIntrinsicPricer>(); }

std::shared_ptr<BasePricingData> GasStorageIntrinsicPricer::getPricingData(CalibrationStorage&, const boost::posix_time::ptime&,
                                                    std::shared_ptr<const BaseSpecification> spec, const MarketDataManager&,
                                                    const ParameterManager&,
                                                    const std::shared_ptr<const PricingRequest>&) const {
    refuseSpecification(getClassName(), spec.get());
}

void GasStorageIntrinsicPricer::priceImpl(PricingResults&, const std::shared_ptr<const BasePricingData>& data) const {
    refuseData(getClassName(), data.get());
}

void GasStorageIntrinsicPricer::refuseData(const std::string& pricer, const BasePricingData* data) {
    if (!data) ZUR_THROW("Not yet implemented. " << pricer << " prices nothing, and no pricing data was given.");
    // The data's own class, without namespaces (getClassName may be inherited).
    std::string dataClass = boost::core::demangle(typeid(*data).name());
    const std::size_t colon = dataClass.rfind("::");
    if (colon != std::string::npos) dataClass.erase(0, colon + 2);
    const auto spec = data->getSpecification();
    ZUR_THROW("Not yet implemented. " << pricer << " prices nothing yet, and the pricing data of class " << dataClass
                                      << (spec ? " for " + spec->getObjectId() : std::string())
                                      << " names it as its pricer: set the data's pricer back to the pricer that "
                                         "gathered it (BasePricer.getPricingData sets it)");
}

void GasStorageIntrinsicPricer::refuseSpecification(const std::string& pricer, const BaseSpecification* spec) {
    ZUR_THROW("Not yet implemented. " << pricer << " prices nothing yet, and cannot gather pricing data"
                                      << (spec ? " for " + spec->getObjectId() + " of class " + spec->getClassName()
                                               : std::string())
                                      << ": price it with a pricer of its product type");
}

}  // namespace Finance
}  // namespace Zureduzad
