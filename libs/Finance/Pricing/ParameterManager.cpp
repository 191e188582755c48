#include "Finance/Pricing/ParameterManager.h"

#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Calibration/HullWhiteCalibrationParameter.h"
#include "Finance/Calibration/VolatilityCalibratorGridParameter.h"
#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"
#include "Finance/Calibration/YieldCurveCalibrationParameter.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/Pricing/BondPricingParameter.h"
#include "Finance/Pricing/CallableBondPdePricingParameter.h"
#include "Finance/Pricing/InterestRateSwapPricingParameter.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Pricing/PricingParameter.h"
#include "Finance/Pricing/ProductPricerMapping.h"
#include "Finance/Pricing/ProductPricingInformationMapping.h"
#include "Utilities/Clonable.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using Utilities::BaseParameter;
using Utilities::ObjectType;

namespace {

struct PricerRow {
    const char* productType;
    const char* pricer;
};

struct ParameterRow {
    const char* pricer;
    const char* productType;
    const char* parameterId;
};

// Product type to pricer, in the order the mappings are added.
const PricerRow kPricers[] = {
    {"INTRINSIC", "Black76Pricer"},
    {"EUROPEAN_PV", "Black76Pricer"},
    {"EUROPEAN_PV_QUANTO", "LocalVolPdePricer"},
    {"BOND", "BondPricer"},
    {"INFLATION_LINKED_BOND", "InflationLinkedBondPricer"},
    {"CALLABLE_BOND", "CallableBondPdePricer"},
    {"AMERICAN_PV", "LocalVolPdePricer"},
    {"BONUS", "LocalVolPdePricer"},
    {"BARRIER_OTHER", "LocalVolPdePricer"},
    {"EXPRESS", "LocalVolPdePricer"},
    // Priced as the combination of its barrier products, each on the
    // local-volatility PDE with the parameter of BARRIER_OTHER.
    {"MEMORY_EXPRESS", "ComboPricer"},
    {"KNOCK_IN", "LocalVolPdePricer"},
    {"KNOCK_OUT", "LocalVolPdePricer"},
    {"MULTI_MEMORY_EXPRESS", "LocalVolMonteCarloPricer"},
    {"ASIAN_RISK_CONTROL", "AsianRiskControlMonteCarloPricer"},
    {"INTEREST_RATE_SWAP", "InterestRateSwapPricer"},
    {"SWAPTION", "ZureduzaDwaptionPricer"},
    {"CAP", "AnalyticCapPricer"},
};

// Pricer and product type to the pricing-parameter id. The swaption and cap
// rows name ids that no default object carries: those pricers ask for none.
const ParameterRow kParameters[] = {
    {"Black76Pricer", "INTRINSIC", "PricingParameter_DEFAULT"},
    {"Black76Pricer", "EUROPEAN_PV", "PricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "EUROPEAN_PV_QUANTO", "PdePricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "BONUS", "PdePricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "BARRIER_OTHER", "PdePricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "EXPRESS", "PdePricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "KNOCK_IN", "PdePricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "KNOCK_OUT", "PdePricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "AMERICAN_PV", "PdePricingParameter_American"},
    {"LocalVolMonteCarloPricer", "MULTI_MEMORY_EXPRESS", "MonteCarloPricingParameter_LVMC_MultiMemoryExpress"},
    {"StochasticVolMonteCarloPricer", "MULTI_MEMORY_EXPRESS", "MonteCarloPricingParameter_HESTON_MultiMemoryExpress"},
    {"BondPricer", "BOND", "BondPricingParameter_DEFAULT"},
    {"CallableBondPdePricer", "CALLABLE_BOND", "CallableBondPdePricingParameter_DEFAULT"},
    {"InterestRateSwapPricer", "INTEREST_RATE_SWAP", "InterestRateSwapPricingParameter_DEFAULT"},
    {"ZureduzaDwaptionPricer", "SWAPTION", "SwaptionPricingParameter_DEFAULT"},
    {"AnalyticCapPricer", "CAP", "CapPricingParameter_DEFAULT"},
};

std::shared_ptr<MonteCarloPricingParameter> multiMemoryExpressParameter(const std::string& id,
                                                                        const std::string& model) {
    auto p = std::make_shared<MonteCarloPricingParameter>(id);
    p->spotShift = 0.01;
    p->volShift = 0.01;
    p->mcParam.numberOfSimulations = 50000;
    if (!model.empty()) p->model = model;
    return p;
}

// The callable-bond parameter's default id as the parameter's constructor
// names it, and the id under which earlier stores and configurations filed
// it: a lookup of either finds the object stored under the other.
const char* const kCallableBondParameterId = "CallableBondPdePricingParameter_DEFAULT";
const char* const kCallableBondParameterLegacyId = "CalableBondPricingParameter_DEFAULT";

std::string alternativeParameterId(const std::string& id) {
    if (id == kCallableBondParameterId) return kCallableBondParameterLegacyId;
    if (id == kCallableBondParameterLegacyId) return kCallableBondParameterId;
    return std::string();
}

// The stored parameter of the id, else that of its alternative id; a missing
// object raises the store's error for the id asked for.
template <class T>
std::shared_ptr<const T> storedParameter(const Utilities::BaseInterface& store, const std::string& id,
                                         ObjectType::Enum type) {
    const std::string other = alternativeParameterId(id);
    if (!other.empty()) {
        if (auto found = store.getObject<T>(id, type, ParameterManager::lookupDate(), false)) return found;
        if (auto found = store.getObject<T>(other, type, ParameterManager::lookupDate(), false)) return found;
    }
    return store.getObject<T>(id, type, ParameterManager::lookupDate(), true);
}

}  // namespace

ParameterManager::ParameterManager(const InterfacePtr& paramInterface, const InterfacePtr& envInterface,
                                   double scenarioFactor)
    : paramInterface_(paramInterface), envInterface_(envInterface), scenarioFactor_(scenarioFactor) {
    ZUR_ASSERT(std::isfinite(scenarioFactor) && scenarioFactor > 0.0,
               "scenario factor must be a positive number, scenario factor is " << scenarioFactor);
    if (!paramInterface_) {
        paramInterface_ = std::make_shared<InMemoryInterface>(false);
        addDefaultParameters(*paramInterface_);
    }
    if (!envInterface_) {
        envInterface_ = paramInterface_;
        setupDefaultPricingParameterEnvironment(envInterface_);
    }
}

void ParameterManager::addDefaultParameters(Utilities::BaseInterface& store) {
    for (const auto& preset : PdePricingParameter::presets()) store.addObject(preset);
    store.addObject(std::make_shared<PricingParameter>("PricingParameter_DEFAULT"));
    store.addObject(std::make_shared<MonteCarloPricingParameter>("MonteCarloPricingParameter_DEFAULT"));
    store.addObject(multiMemoryExpressParameter("MonteCarloPricingParameter_LVMC_MultiMemoryExpress", ""));
    store.addObject(multiMemoryExpressParameter("MonteCarloPricingParameter_HESTON_MultiMemoryExpress", "HESTON"));
    store.addObject(std::make_shared<VolatilityCalibratorGridParameter>("VolatilityCalibratorGridParameter_DEFAULT"));
    store.addObject(std::make_shared<VolatilityCalibratorSSVIParameter>("VolatilityCalibratorSSVIParameter_DEFAULT"));

    auto bond = std::make_shared<BondPricingParameter>("BondPricingParameter_DEFAULT");
    bond->useJLT = false;
    store.addObject(bond);

    auto callable = std::make_shared<CallableBondPdePricingParameter>();
    callable->nTimeStepsPerYear = 60;
    callable->nSpotSteps = 200;
    callable->model = "CIR";
    store.addObject(callable);

    auto swap = std::make_shared<InterestRateSwapPricingParameter>("InterestRateSwapPricingParameter_DEFAULT");
    swap->fixingGracePeriod = boost::posix_time::time_duration(0, 0, 0);
    store.addObject(swap);

    store.addObject(std::make_shared<YieldCurveCalibrationParameter>());
    store.addObject(std::make_shared<HullWhiteCalibrationParameter>());
}

void ParameterManager::setupDefaultPricingParameterEnvironment(const InterfacePtr& envInterface) {
    ZUR_ASSERT(envInterface, "environment interface must not be null");
    for (const ParameterRow& row : kParameters)
        envInterface->addObject(
            std::make_shared<ProductPricingInformationMapping>(row.parameterId, row.pricer, row.productType));
    for (const PricerRow& row : kPricers)
        envInterface->addObject(std::make_shared<ProductPricerMapping>(row.productType, row.pricer));
}

boost::posix_time::ptime ParameterManager::lookupDate() { return MarketDataObject::maxValidTo(); }

std::shared_ptr<const BaseParameter> ParameterManager::getPricingParameter(const std::string& id) const {
    return storedParameter<BaseParameter>(*paramInterface_, id, ObjectType::PRICING_PARAMETER);
}

std::shared_ptr<const BaseParameter> ParameterManager::getCalibrationParameter(const std::string& id) const {
    return paramInterface_->getObject<BaseParameter>(id, ObjectType::CALIBRATION_PARAMETER, lookupDate(), true);
}

std::shared_ptr<const PricingParameter> ParameterManager::getPricingParameter(const std::string& pricer,
                                                                              const std::string& productType) const {
    const auto mapping = envInterface_->getObject<ProductPricingInformationMapping>(
        ProductPricingInformationMapping::idOf(pricer, productType), ObjectType::PRICING_CONFIGURATION, lookupDate(),
        true);
    const auto param =
        storedParameter<PricingParameter>(*paramInterface_, mapping->pricingParameterId_, ObjectType::PRICING_PARAMETER);
    if (std::fabs(scenarioFactor_ - 1.0) <= 1e-10) return param;

    ZUR_LOG(DEBUG) << "Scaling PricingParameter with factor " << scenarioFactor_;
    const auto copy = Utilities::Clonable::cloneObject<PricingParameter>(param);
    ZUR_REQUIRE(copy, "Copy of pricing parameter " << param->getObjectId() << " is not a PricingParameter");
    copy->applyScenarioFactor(scenarioFactor_);
    return copy;
}

std::vector<std::string> ParameterManager::defaultPricersOf(const std::string& productType) {
    std::vector<std::string> pricers;
    for (const ParameterRow& row : kParameters)
        if (productType == row.productType) pricers.emplace_back(row.pricer);
    return pricers;
}

std::string ParameterManager::getPricerType(const std::string& productType) const {
    const boost::posix_time::ptime now = boost::posix_time::second_clock::local_time();
    return envInterface_
        ->getObject<ProductPricerMapping>(ProductPricerMapping::idOf(productType), ObjectType::PRODUCT_PRICER_MAPPING,
                                          now, true)
        ->pricerType_;
}

void ParameterManager::setPricerType(const std::string& productType, const std::string& pricer) {
    envInterface_->addObject(std::make_shared<ProductPricerMapping>(productType, pricer));
}

}  // namespace Finance
}  // namespace Zureduzad
