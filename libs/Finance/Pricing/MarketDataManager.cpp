#include "Finance/Pricing/MarketDataManager.h"

#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"
#include "Finance/Configuration/DefaultCurrencyMapping.h"
#include "Finance/Configuration/IssuerCreditMapping.h"
#include "Finance/Configuration/IssuerDiscountMapping.h"
#include "Finance/Configuration/IssuerLiborCurveMapping.h"
#include "Finance/Configuration/IssuerSwapCurveMapping.h"
#include "Finance/Definition/BaseUnderlying.h"
#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Definition/LiborIndex.h"
#include "Finance/Definition/SwapIndex.h"
#include "Finance/MarketData/BaseDatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/MarketData/RatingTransitionBase.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/MarketData/SwapCurve.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Pricing/StoreLookup.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Utilities::ObjectType;

namespace {

const char* const kDefaultDiscountMapping = "DefaultDiscountMapping_DEFAULT";
const char* const kIssuerCreditMapping = "ISSUER_CREDIT_MAPPING";

ptime farDate() { return MarketDataObject::maxValidTo(); }

std::string mappingKey(const std::string& issuer, const std::string& middle, const std::string& secLvl) {
    return issuer + ":" + middle + ":" + secLvl;
}

// The name after the prefix; raises with `what` when the id does not start with it.
std::string stripPrefix(const std::string& id, const std::string& prefix, const char* what) {
    if (id.compare(0, prefix.size(), prefix) != 0)
        ZUR_THROW("wrong " << what << " index id: " << id);
    return id.substr(prefix.size());
}

// The curve mapping of an issuer, index and level; a missing one is refused
// with the key it was looked for under and the line that adds it.
template <class Mapping>
std::shared_ptr<const Mapping> requireCurveMapping(const Utilities::BaseInterface& env, const std::string& key,
                                                   ObjectType::Enum type, const char* mappingClass,
                                                   const char* curveRole, const std::string& udl) {
    return StoreLookup::require<Mapping>(
        env, key, type, farDate(),
        std::string("The ") + curveRole + " of " + udl + " is found through the " + mappingClass + " '" + key +
            "' (issuer, index and securitisation level joined by ':'): add it to the environment with the id of its "
            "curve in the market data, e.g. env.addObject(" + mappingClass + "('" + key + "', '<curve id>'))");
}

// The default currency mapping; a missing one is refused with the line that
// adds it, for the currency asked for.
std::shared_ptr<const DefaultCurrencyMapping> requireDefaultMapping(const Utilities::BaseInterface& env,
                                                                    const ptime& calcDate, const std::string& currency) {
    return StoreLookup::require<DefaultCurrencyMapping>(
        env, kDefaultDiscountMapping, ObjectType::DEFAULT_DSC_MAPPING, calcDate,
        std::string("The discount curve of ") + currency + " is named by the DefaultCurrencyMapping '" +
            kDefaultDiscountMapping +
            "': add it to the environment with the id of each currency's curve in the market data, e.g. "
            "env.addObject(DefaultCurrencyMapping('" + kDefaultDiscountMapping + "', {'" + currency +
            "': '<curve id>'}))");
}

}  // namespace

MarketDataManager::MarketDataManager(const InterfacePtr& mkt, const InterfacePtr& env,
                                     const std::shared_ptr<const SpotInterface>& spot, const ptime& calcDate,
                                     bool useDefaultDiscounting)
    : mkt_(mkt), env_(env), spot_(spot), useDefaultDiscounting_(useDefaultDiscounting), calcDate_(calcDate) {
    ZUR_REQUIRE(mkt_, "MarketDataManager(): mkt must not be NULL!");
    ZUR_REQUIRE(env_, "MarketDataManager(): env must not be NULL!");
    ZUR_REQUIRE(spot_, "MarketDataManager(): spot must not be NULL!");
}

MarketDataManager::MarketDataManager(const InterfacePtr& mkt, const InterfacePtr& env,
                                     const std::shared_ptr<const SpotInterface>& spot, bool useDefaultDiscounting)
    : MarketDataManager(mkt, env, spot, ptime(boost::posix_time::not_a_date_time), useDefaultDiscounting) {}

MarketDataManager::~MarketDataManager() = default;

void MarketDataManager::clearMarketDataCache() const { mkt_->clearCache(); }

const std::string& MarketDataManager::liborPrefix() {
    static const std::string prefix = "LiborIndex:";
    return prefix;
}

const std::string& MarketDataManager::swapPrefix() {
    static const std::string prefix = "SwapIndex:";
    return prefix;
}

std::string MarketDataManager::getLiborUdlKey(const std::string& id) { return stripPrefix(id, liborPrefix(), "libor"); }

std::string MarketDataManager::getSwapUdlKey(const std::string& id) { return stripPrefix(id, swapPrefix(), "swap"); }

// ---- reference data ----

std::shared_ptr<const Issuer> MarketDataManager::getIssuer(const std::string& id) const {
    return mkt_->getObject<Issuer>(id, ObjectType::ISSUER, calcDate_, true);
}

std::shared_ptr<const IssuerToCreditMapping> MarketDataManager::getIssuerToCreditMapping() const {
    return mkt_->getObject<IssuerToCreditMapping>(kIssuerCreditMapping, ObjectType::CREDIT_ISSUER_MAPPING, calcDate_,
                                                  true);
}

std::shared_ptr<const IrUnderlying> MarketDataManager::getIrUnderlying(const std::string& udl) const {
    return StoreLookup::require<IrUnderlying>(
        *env_, udl, ObjectType::UNDERLYING, calcDate_,
        "The rate underlying " + udl + " is an IrUnderlying in the environment under '" + udl +
            "', which names the DiscountCurve that forecasts its rate: add it to the environment, e.g. "
            "env.addObject(IrUnderlying('" + udl + "', '<curve id>', 'A', 'Act360', 'ModifiedFollowing')) with its "
            "frequency, day counter and roll");
}

std::shared_ptr<const EquityUnderlying> MarketDataManager::getEquityUnderlying(const std::string& udl) const {
    return env_->getObject<EquityUnderlying>(udl, ObjectType::UNDERLYING, calcDate_, true);
}

std::shared_ptr<const LiborIndex> MarketDataManager::getLiborIndex(const std::string& id) const {
    return StoreLookup::require<LiborIndex>(
        *env_, id, ObjectType::UNDERLYING, calcDate_,
        "The rate index is a LiborIndex in the environment under '" + id +
            "': add it to the environment, e.g. env.addObject(LiborIndex('" + id +
            "', tenor, dayCounterType, roll, fixingLag, calendar))");
}

std::shared_ptr<const SwapIndex> MarketDataManager::getSwapIndex(const std::string& id) const {
    return StoreLookup::require<SwapIndex>(
        *env_, id, ObjectType::UNDERLYING, calcDate_,
        "The swap index is a SwapIndex in the environment under '" + id +
            "': add it to the environment, e.g. env.addObject(SwapIndex('" + id +
            "', liborIndex, fixedTenor, fixedDayCounterType, fixedRoll, floatTenor, floatDayCounterType, floatRoll, "
            "calendar))");
}

std::shared_ptr<const FxUnderlying> MarketDataManager::getFxUnderlying(const Currency& base,
                                                                       const Currency& quote) const {
    const std::string key = base.toString() + ":" + quote.toString();
    const auto mapping =
        env_->getObject<CurrencyFxUnderlyingMapping>(key, ObjectType::CURRENCY_FXUDL_MAPPING, farDate(), true);
    return env_->getObject<FxUnderlying>(mapping->fxUnderlyingId_, ObjectType::UNDERLYING, calcDate_, true);
}

std::shared_ptr<const IrUnderlying> MarketDataManager::getDefaultIrUnderlying(const Currency& currency) const {
    const std::string code = currency.toString();
    return getIrUnderlying(requireDefaultMapping(*env_, calcDate_, code)->getIrUnderlyingKey(code));
}

std::string MarketDataManager::getUnderlyingType(const std::string& udlId) const {
    return env_->getObject<BaseUnderlying>(udlId, ObjectType::UNDERLYING, calcDate_, true)->getType();
}

Currency MarketDataManager::getCurrency(const std::string& udlId) const {
    return env_->getObject<BaseUnderlying>(udlId, ObjectType::UNDERLYING, farDate(), true)->getCurrency();
}

Currency MarketDataManager::getForeignCurrency(const std::string& udlId) const {
    return env_->getObject<FxUnderlying>(udlId, ObjectType::UNDERLYING, farDate(), true)->getBaseCurrency();
}

// ---- spots ----

double MarketDataManager::getSpot(const std::string& udlKey) const {
    const double spot = spot_->getReferenceSpot(udlKey, calcDate_);
    // A NaN or infinite answer is no spot either.
    if (!(spot >= 0.0) || !std::isfinite(spot))
        ZUR_THROW("No spot found for underlying " << udlKey << " and calcDate_ " << isoMessageText(calcDate_));
    return spot;
}

double MarketDataManager::getSpot(const Currency& currency1, const Currency& currency2) const {
    const std::string base = currency1.toString();
    const std::string quote = currency2.toString();
    if (quote == "EUR") {
        const double v = spot_->getReferenceFxSpot(base, "EUR", calcDate_);
        if (v > 0.0 && std::isfinite(v)) return v;
    }
    const double spot = getSpot(getFxUnderlying(currency1, currency2)->getObjectId());
    // A rate of 0 would silently zero every converted amount.
    if (!(spot > 0.0))
        ZUR_THROW("No FX spot found for currency pair " << base << ":" << quote << " and calcDate_ "
                                                        << isoMessageText(calcDate_) << ": spot is " << spot);
    return spot;
}

// ---- curves ----

std::shared_ptr<const DiscountCurve> MarketDataManager::getDiscountCurve(const std::string& key) const {
    return mkt_->getObject<DiscountCurve>(key, ObjectType::DISCOUNT_CURVE, calcDate_, true);
}

std::shared_ptr<const DiscountCurve> MarketDataManager::findDiscountCurve(const std::string& key) const {
    if (key.empty()) return nullptr;
    return mkt_->getObject<DiscountCurve>(key, ObjectType::DISCOUNT_CURVE, calcDate_, false);
}

std::shared_ptr<const DividendTable> MarketDataManager::getDividendTable(const std::string& key) const {
    return mkt_->getObject<DividendTable>(key, ObjectType::DIVIDEND_TABLE, calcDate_, false);
}

std::shared_ptr<const DiscountCurve> MarketDataManager::getDefaultDiscountCurve(const std::string& currency) const {
    const auto mapping = requireDefaultMapping(*env_, calcDate_, currency);
    return requireMappedDiscountCurve(mapping->getIrUnderlyingKey(currency),
                                      std::string("currency mapping ") + kDefaultDiscountMapping + " names for " +
                                          currency);
}

std::shared_ptr<const DiscountCurve> MarketDataManager::getDiscountCurve(const std::string& issuer,
                                                                         const Currency& currency,
                                                                         const SecuritizationLevel& secLvl) const {
    if (useDefaultDiscounting_) return getDefaultDiscountCurve(currency.toString());

    const std::string curr = currency.toString();
    const std::string level = secLvl.toString();
    const auto mapping = env_->getObject<IssuerDiscountMapping>(mappingKey(issuer, curr, level),
                                                                ObjectType::ISSUER_DSC_MAPPING, farDate(), true);
    const std::string named = "issuer discount mapping " + mapping->getObjectId() + " names";
    const auto base = mapping->baseCurveId_.empty() ? nullptr : requireMappedDiscountCurve(mapping->baseCurveId_, named);
    const auto shift =
        mapping->shiftCurveId_.empty() ? nullptr : requireMappedDiscountCurve(mapping->shiftCurveId_, named);
    if (!base) return shift;
    if (!shift) return base;
    return std::make_shared<DiscountCurveShifted>("DSC_" + issuer + "_" + level + "_" + curr, base, shift);
}

std::shared_ptr<const DiscountCurve> MarketDataManager::requireMappedDiscountCurve(const std::string& id,
                                                                                   const std::string& mapping) const {
    const auto curve = findDiscountCurve(id);
    if (!curve)
        ZUR_THROW("No object with id " << id << " and object type DISCOUNT_CURVE could be found"
                                       << (calcDate_.is_special() ? std::string()
                                                                  : " valid on " + isoMessageText(calcDate_))
                                       << ", the discount curve that the " << mapping
                                       << ": add it to the market data, or name in that mapping a curve that the "
                                          "market data holds.");
    return curve;
}

std::shared_ptr<const LiborCurve> MarketDataManager::getLiborCurve(const std::string& issuer, const std::string& udl,
                                                                   const std::string& secLvl) const {
    ZUR_LOG(DEBUG) << "Get libor curve for udl " << udl;
    const std::string key = mappingKey(issuer, udl, secLvl);
    const auto mapping = requireCurveMapping<IssuerLiborCurveMapping>(
        *env_, key, ObjectType::LIBOR_CURVE_MAPPING, "IssuerLiborCurveMapping", "forward curve", udl);
    const auto curve = requireMappedDiscountCurve(mapping->curveId_, "Libor curve mapping " + key + " names");
    const auto index = getLiborIndex(getLiborIndexId(udl));
    return std::make_shared<LiborCurve>("LiborCurve:" + key, curve->getRefDate(), curve, index);
}

std::shared_ptr<const SwapCurve> MarketDataManager::getSwapCurve(const std::string& issuer, const std::string& udl,
                                                                 const std::string& secLvl) const {
    ZUR_LOG(DEBUG) << "Get swap curve for udl " << udl;
    const std::string key = mappingKey(issuer, udl, secLvl);
    const auto mapping = requireCurveMapping<IssuerSwapCurveMapping>(
        *env_, key, ObjectType::SWAP_CURVE_MAPPING, "IssuerSwapCurveMapping", "swap curve", udl);
    const auto curve = requireMappedDiscountCurve(mapping->discountCurveId_, "swap curve mapping " + key + " names");
    const auto index = getSwapIndex(getSwapIndexId(udl));
    // The Libor curve follows the swap index's own Libor index, not udl.
    const auto libor = getLiborCurve(issuer, getLiborUdlKey(index->requireLiborIndex()->getObjectId()), secLvl);
    return std::make_shared<SwapCurve>("SwapCurve:" + key, curve->getRefDate(), libor, curve, index);
}

std::shared_ptr<const ForwardCurve> MarketDataManager::getForwardCurve(const std::string& udlKey, double spot) const {
    ZUR_LOG(DEBUG) << "Get forward curve for udl " << udlKey;
    const auto udl = env_->getObject<BaseUnderlying>(udlKey, ObjectType::UNDERLYING, farDate(), true);
    switch (udl->getUnderlyingType()) {
        case UnderlyingType::EQUITY: {
            const auto equity = std::dynamic_pointer_cast<const EquityUnderlying>(udl);
            if (!equity) ZUR_THROW("Strange bug!");
            if (spot < 0.0) spot = getSpot(equity->getObjectId());
            const auto div = equity->divKey.empty() ? nullptr : getDividendTable(equity->divKey);
            return std::make_shared<EquityForwardCurve>(calcDate_, spot, findDiscountCurve(equity->irKey),
                                                        findDiscountCurve(equity->borrowKey), div,
                                                        findDiscountCurve(equity->survivalKey), false);
        }
        case UnderlyingType::FX: {
            const auto fx = std::dynamic_pointer_cast<const FxUnderlying>(udl);
            if (!fx) ZUR_THROW("Strange bug!");
            if (spot < 0.0) spot = getSpot(fx->getObjectId());
            return std::make_shared<FxForwardCurve>(calcDate_, spot, findDiscountCurve(fx->quoteCurrIrKey),
                                                    findDiscountCurve(fx->baseCurrIrKey),
                                                    findDiscountCurve(fx->survivalKey));
        }
        default:
            ZUR_THROW("Unknown underlying type " << udl->getType());
    }
}

// ---- credit data ----

std::shared_ptr<const SurvivalCurve> MarketDataManager::getSurvivalCurve(const std::string& issuer) const {
    const auto iss = getIssuer(issuer);
    return getIssuerToCreditMapping()->getSurvivalCurve(iss, calcDate_, mkt_);
}

std::shared_ptr<const BaseDatedCurve> MarketDataManager::getRecovery(const std::string& issuer,
                                                                     const Currency& currency,
                                                                     const SecuritizationLevel& secLvl) const {
    const auto iss = getIssuer(issuer);
    return getIssuerToCreditMapping()->getRecovery(iss, currency, secLvl, calcDate_, mkt_);
}

std::shared_ptr<const RatingTransitionBase> MarketDataManager::getTransitionMatrix(const std::string& issuer) const {
    const auto mapping = getIssuerToCreditMapping();
    return mapping->getTransitionMatrix(getIssuer(issuer), calcDate_, mkt_);
}

}  // namespace Finance
}  // namespace Zureduzad
