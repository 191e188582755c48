#include "Finance/Pricing/BasePricer.h"

#include <stdexcept>

#include "Finance/Pricing/Black76Pricer.h"
#include "Finance/Pricing/ComboPricer.h"
#include "Finance/Pricing/GasStorageIntrinsicPricer.h"
#include "Finance/Pricing/GasStorageLSMCPricer.h"
#include "Finance/Pricing/GasStoragePerfectForesightPricer.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

BasePricer::PricerFactory::PricerFactory() {
    // Pricers in the order of registration; the others are added here as they are built.
    add("ComboPricer", std::make_unique<ComboPricer>());
    add("GasStorageIntrinsicPricer", std::make_unique<GasStorageIntrinsicPricer>());
    add("GasStorageLSMCPricer", std::make_unique<GasStorageLSMCPricer>());
    add("GasStoragePerfectForesightPricer", std::make_unique<GasStoragePerfectForesightPricer>());
    add("Black76Pricer", std::make_unique<Black76Pricer>());
}

BasePricer::PricerFactory::~PricerFactory() { ZUR_LOG(DEBUG) << "~PricerFactory"; }

BasePricer::PricerFactory& BasePricer::PricerFactory::Instance() {
    ZUR_LOG(DEBUG) << " BasePricer::PricerFactory::Instance()";
    static PricerFactory factory;
    ZUR_LOG(DEBUG) << " BasePricer::PricerFactory::Instance() 2";
    return factory;
}

void BasePricer::PricerFactory::add(const std::string& name, std::unique_ptr<BasePricer> prototype) {
    ZUR_LOG(DEBUG) << "Add " << name;
    ZUR_ASSERT(prototype, "PricerFactory::add: no prototype for " << name);
    prototypes_.emplace(name, std::move(prototype));
}

std::unique_ptr<BasePricer> BasePricer::PricerFactory::get(const std::string& name) const {
    const auto found = prototypes_.find(name);
    if (found == prototypes_.end()) ZUR_THROW("No pricer for pricer type " << name << " defined.");
    return found->second->create();
}

void BasePricer::writeDump(const std::shared_ptr<const BasePricingData>& data, const std::string& fileName) {
    try {
        BasePricingData::writeJSON(data, fileName);
    } catch (const std::exception& e) {
        ZUR_LOG(ERROR) << "The pricing data could not be written to '" << fileName << "': " << e.what();
    }
}

void BasePricer::price(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) {
    ZUR_ASSERT(data, "pricingData must not be null!");
    data->validate();
    const std::string dumpName = BasePricingData::dumpFileName(data->pricer, results.insId_, data->valDate);
    try {
        if (data->pricingRequest->pricingData_) writeDump(data, dumpName);
        const std::unique_ptr<BasePricer> pricer = PricerFactory::Instance().get(data->pricer);
        if (!pricer) ZUR_THROW("No pricer found for specification.");
        ZUR_LOG(INFO) << "Start pricing with pricer " << pricer->getClassName();
        pricer->priceImpl(results, data);
        ZUR_LOG(INFO) << "Finished pricing with pricer " << pricer->getClassName();
    } catch (const std::runtime_error& e) {
        // The failure dump never replaces the pricing error.
        writeDump(data, dumpName);
        ZUR_LOG(ERROR) << "Pricing not successfully finished.";
        throw std::runtime_error(e.what());
    }
}

}  // namespace Finance
}  // namespace Zureduzad
