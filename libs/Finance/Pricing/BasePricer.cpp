#include "Finance/Pricing/BasePricer.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include <boost/core/demangle.hpp>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/FixingMap.h"
#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/Pricing/AnalyticCapPricer.h"
#include "Finance/Pricing/AsianRiskControlMonteCarloPricer.h"
#include "Finance/Pricing/Black76Pricer.h"
#include "Finance/Pricing/BondPricer.h"
#include "Finance/Pricing/CallableBondPdePricer.h"
#include "Finance/Pricing/ComboPricer.h"
#include "Finance/Pricing/ForwardRateAgreementPricer.h"
#include "Finance/Pricing/GasStorageIntrinsicPricer.h"
#include "Finance/Pricing/GasStorageLSMCPricer.h"
#include "Finance/Pricing/GasStoragePerfectForesightPricer.h"
#include "Finance/Pricing/InflationLinkedBondPricer.h"
#include "Finance/Pricing/InterestRateSwapPricer.h"
#include "Finance/Pricing/LocalVolMonteCarloPricer.h"
#include "Finance/Pricing/LocalVolPdePricer.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/StochasticVolMonteCarloPricer.h"
#include "Finance/Pricing/ZureduzaDwaptionPricer.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Utilities/DumpFile.h"
#include "Utilities/Exception.h"
#include "Utilities/JsonArchive.h"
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
    add("ZureduzaDwaptionPricer", std::make_unique<ZureduzaDwaptionPricer>());
    add("AnalyticCapPricer", std::make_unique<AnalyticCapPricer>());
    add("LocalVolPdePricer", std::make_unique<LocalVolPdePricer>());
    add("InterestRateSwapPricer", std::make_unique<InterestRateSwapPricer>());
    add("ForwardRateAgreementPricer", std::make_unique<ForwardRateAgreementPricer>());
    add("BondPricer", std::make_unique<BondPricer>());
    add("InflationLinkedBondPricer", std::make_unique<InflationLinkedBondPricer>());
    add("CallableBondPdePricer", std::make_unique<CallableBondPdePricer>());
    add("LocalVolMonteCarloPricer", std::make_unique<LocalVolMonteCarloPricer>());
    add("StochasticVolMonteCarloPricer", std::make_unique<StochasticVolMonteCarloPricer>());
    add("AsianRiskControlMonteCarloPricer", std::make_unique<AsianRiskControlMonteCarloPricer>());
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

std::unique_ptr<BasePricer> BasePricer::PricerFactory::get(const std::shared_ptr<const BaseSpecification>& spec,
                                                           const ParameterManager& parameters) const {
    ZUR_ASSERT(spec, "spec must not be null!");
    if (spec->getClassName() == "ComboSpecification") return get("ComboPricer");
    const std::string pricerName = parameters.getPricerType(spec->getProductType());
    ZUR_LOG(DEBUG) << "Creating pricer " << pricerName << " for product type " << spec->getProductType();
    return get(pricerName);
}

std::shared_ptr<BasePricingData> BasePricer::get(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                 std::shared_ptr<const BaseSpecification> spec,
                                                 const MarketDataManager& marketData,
                                                 const ParameterManager& parameters,
                                                 const std::shared_ptr<const PricingRequest>& request) {
    try {
        const std::unique_ptr<BasePricer> pricer = PricerFactory::Instance().get(spec, parameters);
        std::shared_ptr<BasePricingData> data =
            pricer->getPricingData(storage, valDate, spec, marketData, parameters, request);
        if (!data) ZUR_THROW("Pricer " << pricer->getClassName() << " returned no pricing data.");
        data->valDate = valDate;
        data->pricingRequest = request;
        data->pricer = pricer->getClassName();
        setPastFixings(data, valDate, *spec, marketData);
        return data;
    } catch (const std::exception& e) {
        // An error of the library was written as an ERROR record where it
        // was raised; the specification it failed for is added at INFO.
        if (spec) {
            ZUR_LOG(Utilities::DumpFile::loggedWhereRaised(e) ? INFO : ERROR)
                << "Error retrieving results for specification of type " << spec->getClassName() << " with id "
                << spec->getObjectId() << ": " << e.what();
        }
        throw;  // the caller gets the error with its text, not only the log
    }
}

void BasePricer::getFxRateToEUR(PricingResults& results, const BaseSpecification& spec,
                                const MarketDataManager& marketData) {
    const Currency currency(spec.getCurrencyText());
    if (currency.getCode() == Currency::EUR)
        results.fxRate_ = 1.0;
    else
        results.fxRate_ = marketData.getSpot(currency, Currency(Currency::EUR));
    results.curr_ = currency.toString();
}

void BasePricer::setPastFixings(const std::shared_ptr<BasePricingData>& data, const boost::posix_time::ptime& valDate,
                                const BaseSpecification& spec, const MarketDataManager& marketData) {
    FixingMap::Table fixings;
    for (const auto& udl : spec.getUdlIds()) {
        if (udl.second.empty()) continue;
        auto& entry = fixings[udl.first];
        spec.getFixingDates(entry.first, valDate, udl.first);
        marketData.getFixings(entry.second, udl.second, entry.first);
    }
    data->fixingMap_ = std::make_shared<FixingMap>(fixings);
}

void BasePricer::price(PricingResults& results, CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                       std::shared_ptr<const BaseSpecification> spec, const MarketDataManager& marketData,
                       const ParameterManager& parameters, const std::shared_ptr<const PricingRequest>& request) {
    if (!spec) ZUR_THROW("spec must not be null!");
    ZUR_LOG(DEBUG) << "Start pricing " << spec->getObjectId();
    getFxRateToEUR(results, *spec, marketData);
    results.insId_ = spec->getObjectId();
    // Over only once its last payment is behind the valuation date: until
    // then the trade is worth what it still pays.
    if (spec->isExpiredAt(valDate)) {
        ZUR_LOG(INFO) << "The valuation date of " << spec->getObjectId()
                      << " is after the instrument expiry. Abort the calculation!";
        results.message_ = "Valuation Date after the instrument expiry!";
        return;
    }
    ZUR_LOG(DEBUG) << "Retrieving pricing data.";
    const std::shared_ptr<const BasePricingData> data =
        get(storage, valDate, spec, marketData, parameters, request);
    price(results, data);
    ZUR_LOG(DEBUG) << "Finished pricing " << spec->getObjectId();
}

namespace {

// Writes the dump; false when it could not be written (then logged at ERROR).
bool basePricerWriteDump(const std::shared_ptr<const BasePricingData>& data, const std::string& fileName) {
    return Utilities::DumpFile::write(fileName, "The pricing data",
                                      [&data] { return Utilities::JsonArchive::toText(data); });
}

// The dump of a failed pricing, with a WARNING record of where it went and
// how to replay it: nobody asked for the file.
void basePricerWriteFailureDump(const std::shared_ptr<const BasePricingData>& data, const std::string& fileName) {
    if (!basePricerWriteDump(data, fileName)) return;
    std::vector<char> cwd(4096);
    const std::string folder = ::getcwd(cwd.data(), cwd.size()) ? std::string(cwd.data()) + "/" : std::string();
    ZUR_LOG(WARNING) << "The pricing data of the failed pricing are in '" << folder << fileName
                     << "': BasePricingData.load and BasePricer.price of it replay the failure; delete the file "
                        "when done";
}

}  // namespace

void BasePricer::writeDump(const std::shared_ptr<const BasePricingData>& data, const std::string& fileName) {
    basePricerWriteDump(data, fileName);
}

namespace {

// Pricing data whose instrument made its last payment before the data's
// valuation date (data read from a file, or gathered for that date without
// the check of the full road) is priced by no pricer: the instrument is worth
// 0, and the results say so with the instrument's id, its expiry (and its last
// payment when that comes later) and the valuation date, the same for every
// pricer. An instrument past its expiry that still owes a payment is priced.
// False for live instruments and for data that holds no specification.
bool basePricerPricedExpiredInstrument(PricingResults& results, const BasePricingData& data) {
    const std::shared_ptr<const BaseSpecification> spec = data.getSpecification();
    if (!spec || !spec->isExpiredAt(data.valDate)) return false;
    BasePricer::priceExpired(results, spec->getObjectId(), spec->getExpiry(), spec->getLastPaymentDate(), data.valDate);
    return true;
}

// A result that is not a finite number is no answer (PricingResults::requireFinite).
void basePricerRequireFiniteResults(PricingResults& results, const std::string& pricer, const std::string& insId,
                                    const BasePricingData& data) {
    const std::shared_ptr<const BaseSpecification> spec = data.getSpecification();
    results.requireFinite(pricer + ": the pricing of " + (spec ? spec->getClassName() + " " : std::string()) + insId);
}

// Data that names no pricer is refused with the pricers that price its
// product.
void basePricerRequirePricerNamed(const BasePricingData& data) {
    if (!data.pricer.empty()) return;
    const std::shared_ptr<const BaseSpecification> spec = data.getSpecification();
    const std::string productType = spec ? spec->getProductType() : std::string();
    const std::vector<std::string> pricers = ParameterManager::defaultPricersOf(productType);
    std::string list;
    for (const std::string& p : pricers) list += (list.empty() ? "" : ", ") + p;
    ZUR_THROW(data.getClassName() << (spec ? " of " + spec->getClassName() + " " + spec->getObjectId() : std::string())
                                  << ": pricer is empty; set it to the pricer that prices the data"
                                  << (list.empty() ? std::string(", one of the registered pricers")
                                                   : " (" + list + " for the product type " + productType + ")"));
}

// The greeks the request asks for that the pricer does not declare are
// named in the results' message, which the getters of a missing greek
// repeat: without it a rho the pricer does not compute reads as a lookup
// error. What the results happen to hold decides nothing.
void basePricerNoteGreeksNotGiven(PricingResults& results, const BasePricer& pricer, const BasePricingData& data,
                                  const std::string& insId) {
    const std::string note =
        pricer.declaredGreeks(data).note(*data.pricingRequest, pricer.getClassName(), insId);
    if (!note.empty()) results.message_ += (results.message_.empty() ? "" : " ") + note;
}

}  // namespace

// The note ends with how to value the trade up to its expiry when that lies
// earlier on the valuation day (ValuationDateRule::sameDayExpiryHint).
void BasePricer::priceExpired(PricingResults& results, const std::string& id, const boost::posix_time::ptime& expiry,
                              const boost::posix_time::ptime& lastPayment, const boost::posix_time::ptime& valDate) {
    std::ostringstream note;
    note << "Valuation Date after the instrument expiry! " << id;
    if (!expiry.is_special()) note << " expired on " << boost::posix_time::to_simple_string(expiry);
    if (lastPayment != expiry)
        note << (expiry.is_special() ? "" : " and") << " made its last payment on "
             << boost::posix_time::to_simple_string(lastPayment);
    note << ", before the valuation date " << boost::posix_time::to_simple_string(valDate) << "; priced at 0."
         << ValuationDateRule::sameDayExpiryHint(lastPayment, valDate);
    ZUR_LOG(WARNING) << note.str();
    if (results.insId_.empty()) results.insId_ = id;
    results.message_ = note.str();
    results.setPrice(0.0);
}

void BasePricer::price(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) {
    ZUR_ASSERT(data, "pricingData must not be null!");
    // Before validation: nothing of an expired instrument's market is read.
    if (basePricerPricedExpiredInstrument(results, *data)) return;
    basePricerRequirePricerNamed(*data);
    data->validate();
    // Prepared or loaded data comes without the road's instrument id: the
    // specification it prices names the dump then, so that the dumps of
    // different instruments never replace one another.
    const std::string roadId = results.insId_;
    std::string insId = roadId;
    if (insId.empty())
        if (const auto spec = data->getSpecification()) insId = spec->getObjectId();
    const auto dumpName = [&data, &roadId] { return BasePricingData::dumpFileName(data, roadId); };
    try {
        if (data->pricingRequest->pricingData_) writeDump(data, dumpName());
        const std::unique_ptr<BasePricer> pricer = PricerFactory::Instance().get(data->pricer);
        if (!pricer) ZUR_THROW("No pricer found for specification.");
        ZUR_LOG(INFO) << "Start pricing with pricer " << pricer->getClassName();
        pricer->priceImpl(results, data);
        basePricerRequireFiniteResults(results, pricer->getClassName(), insId, *data);
        basePricerNoteGreeksNotGiven(results, *pricer, *data, insId);
        ZUR_LOG(INFO) << "Finished pricing with pricer " << pricer->getClassName();
    } catch (const std::runtime_error& e) {
        // The failure dump never replaces the pricing error.
        basePricerWriteFailureDump(data, dumpName());
        ZUR_LOG(Utilities::DumpFile::loggedWhereRaised(e) ? INFO : ERROR) << "Pricing not successfully finished.";
        throw;
    }
}

void BasePricer::requireDataClass(const BasePricingData& data, const std::type_info& expected,
                                  const char* expectedName, const std::string& pricer) {
    if (typeid(data) == expected) return;
    // The data's own class, without namespaces (getClassName may be inherited).
    std::string dataClass = boost::core::demangle(typeid(data).name());
    const std::size_t colon = dataClass.rfind("::");
    if (colon != std::string::npos) dataClass.erase(0, colon + 2);
    ZUR_THROW(pricer << ": pricing data of class " << dataClass << " carries inputs that " << pricer
                     << " does not read; it takes " << expectedName << " only"
                     << (data.pricer.empty() || data.pricer == pricer ? std::string()
                                                                      : " (the data names the pricer " + data.pricer +
                                                                            ")"));
}

}  // namespace Finance
}  // namespace Zureduzad
