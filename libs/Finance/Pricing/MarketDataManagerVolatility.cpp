// The volatility, correlation and historical-volatility queries of the
// market-data manager.
#include <cmath>
#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"
#include "Finance/Definition/BaseUnderlying.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/MarketData/AbstractCapletVolatilitySurface.h"
#include "Finance/MarketData/AbstractSwaptionVolatilityCube.h"
#include "Finance/MarketData/CapletVolatilitySurfaceShiftedCurve.h"
#include "Finance/MarketData/CorrelationObject.h"
#include "Finance/MarketData/FlatVolObject.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/MarketData/SwapCurve.h"
#include "Finance/MarketData/SwaptionVolatilityCubeShiftedCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Pricing/GlobalSettings.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Pricing/StoreLookup.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Utilities::ObjectType;

namespace {

const char* const kDefaultCorrelation = "DEFAULT_CORRELATION";
const char* const kDefaultFlatVol = "DEFAULT_FLAT_VOL";
const double kFallbackCorrelation = 0.7;
const double kFallbackQuantoCorrelation = -0.3;
const double kFallbackFlatVol = 0.2;
const double kFallbackFxVol = 0.1;
const double kSqrtDaysPerYear = 15.811388300841896;  // sqrt(250)

// What a curve-bound volatility query logs and looks up.
struct VolatilityQuery {
    const char* retrieving;  // start of the DEBUG record of the lookup
    ObjectType::Enum type;
    const char* name;        // the query in the DEBUG record of an unshifted result
    const char* noCurve;     // the curve in that record when neither sticky nor given
    // For a missing object: what it holds, its class and the curve argument
    // of its constructor; none for the surfaces, whose key the underlying names.
    const char* holds;
    const char* storedClass;
    const char* curveArgument;
};

const VolatilityQuery kSurfaceQuery = {"Retrieving volatility ", ObjectType::VOLATILITY, "getVolatility_", "eqFwd",
                                       nullptr, nullptr, nullptr};
const VolatilityQuery kCapletQuery = {"Retrieving caplet volatility surface ", ObjectType::CAPLET_VOLATILITY,
                                      "getCapletVolatilitySurface_", "fwd", "caplet volatilities",
                                      "CapletVolatilitySurface", "liborCurve"};
const VolatilityQuery kCubeQuery = {"Retrieving swaption volatility cube ", ObjectType::SWAPTION_VOLATILITY,
                                    "getSwaptionVolatilityCube_", "fwd", "swaption volatilities",
                                    "SwaptionVolatilityCube", "swapCurve"};

// The object of the query stored under volKey; a missing caplet surface or
// cube is refused with the line that adds it.
template <class Result>
std::shared_ptr<const Result> storedVolatility(const Utilities::BaseInterface& mkt, const ptime& calcDate,
                                               const std::string& volKey, const VolatilityQuery& query) {
    if (!query.storedClass) return mkt.getObject<Result>(volKey, query.type, calcDate, true);
    return StoreLookup::require<Result>(
        mkt, volKey, query.type, calcDate,
        std::string("The ") + query.holds + " of " + volKey + " are a " + query.storedClass +
            " in the market data under '" + volKey + "': add it to the market data, e.g. mkt.addObject(" +
            query.storedClass + "('" + volKey + "', refDate, volatilityType, dayCounter, " + query.curveArgument +
            ", parametrization))");
}

// A new Wrapper of the stored object on the curve.
template <class Wrapper>
struct WrapOnCurve {
    template <class Base, class Curve>
    std::shared_ptr<const Base> operator()(const std::shared_ptr<const Base>& base,
                                           const std::shared_ptr<const Curve>& curve) const {
        return std::make_shared<Wrapper>(base, curve);
    }
};

// The object stored under volKey at the calculation date (raising when
// missing), put on the curve by `shift` unless the stickiness setting is NONE
// or no curve is given.
template <class Result, class Curve, class Shift>
std::shared_ptr<const Result> storedOnCurve(const Utilities::BaseInterface& mkt, const ptime& calcDate,
                                            const std::string& volKey, const std::shared_ptr<const Curve>& curve,
                                            const VolatilityQuery& query, Shift shift) {
    ZUR_LOG(DEBUG) << query.retrieving << volKey << " for reference date " << isoMessageText(calcDate);
    const auto stored = storedVolatility<Result>(mkt, calcDate, volKey, query);
    const bool sticky = GlobalSettings::volStickyType.getType() != ForwardStickyType::NONE;
    if (sticky && curve) return shift(stored, curve);
    if (sticky)
        ZUR_LOG(DEBUG) << "MarketDataStorage::" << query.name
                       << "(): ForwardStickyType!=NONE, fwd==nullptr -> return unshifted Volatility with key " << volKey;
    else if (curve)
        ZUR_LOG(DEBUG) << "MarketDataStorage::" << query.name
                       << "(): ForwardStickyType==NONE, fwd!=nullptr -> return unshifted Volatility with key " << volKey;
    else
        ZUR_LOG(DEBUG) << "MarketDataStorage::" << query.name << "(): ForwardStickyType==NONE, " << query.noCurve
                       << "==nullptr -> return unshifted Volatility with key " << volKey;
    return stored;
}

std::string joined(const std::vector<std::string>& udls) {
    std::ostringstream out;
    for (std::size_t i = 0; i < udls.size(); ++i) out << (i ? ", " : "") << udls[i];
    return out.str();
}

}  // namespace

// ---- volatility surfaces ----

std::shared_ptr<const VolatilitySurface> MarketDataManager::getVolatility(
    const std::string& volKey, const std::shared_ptr<const ForwardCurve>& fwd) const {
    return storedOnCurve<VolatilitySurface>(*mkt_, calcDate_, volKey, fwd, kSurfaceQuery,
                                            &VolatilitySurface::createVolatilitySurfaceShiftedFwd);
}

std::shared_ptr<const VolatilitySurface> MarketDataManager::getVolatilityObject(const std::string& volKey) const {
    return getVolatility(volKey, nullptr);
}

std::shared_ptr<const VolatilitySurface> MarketDataManager::getVolatilitySurface(const std::string& udlKey) const {
    // The forward curve first: its failures come before those of the surface.
    const auto fwd = getForwardCurve(udlKey, -1.0);
    const auto udl = env_->getObject<BaseUnderlying>(udlKey, ObjectType::UNDERLYING, MarketDataObject::maxValidTo(), true);
    return getVolatility(udl->volKey, fwd);
}

std::shared_ptr<const AbstractCapletVolatilitySurface> MarketDataManager::getCapletVolatilitySurface(
    const ptime& /*date*/, const std::string& volKey, const std::shared_ptr<const LiborCurve>& liborCurve) const {
    return storedOnCurve<AbstractCapletVolatilitySurface>(*mkt_, calcDate_, volKey, liborCurve, kCapletQuery,
                                                          WrapOnCurve<CapletVolatilitySurfaceShiftedCurve>());
}

std::shared_ptr<const AbstractCapletVolatilitySurface> MarketDataManager::getCapletVolatilitySurface(
    const std::string& issuer, const std::string& udl, const std::string& secLvl) const {
    return getCapletVolatilitySurface(calcDate_, udl, getLiborCurve(issuer, udl, secLvl));
}

std::shared_ptr<const AbstractSwaptionVolatilityCube> MarketDataManager::getSwaptionVolatilityCube(
    const ptime& /*date*/, const std::string& volKey, const std::shared_ptr<const SwapCurve>& swapCurve) const {
    return storedOnCurve<AbstractSwaptionVolatilityCube>(*mkt_, calcDate_, volKey, swapCurve, kCubeQuery,
                                                         WrapOnCurve<SwaptionVolatilityCubeShiftedCurve>());
}

std::shared_ptr<const AbstractSwaptionVolatilityCube> MarketDataManager::getSwaptionVolatilityCube(
    const std::string& issuer, const std::string& udl, const std::string& secLvl) const {
    return getSwaptionVolatilityCube(calcDate_, udl, getSwapCurve(issuer, udl, secLvl));
}

std::shared_ptr<const VolatilitySurface> MarketDataManager::getVolatilityTermStructure(const Currency& currency1,
                                                                                       const Currency& currency2) const {
    const std::string first = currency1.toString();
    const std::string second = currency2.toString();
    const auto mapping = env_->getObject<CurrencyFxUnderlyingMapping>(
        first + ":" + second, ObjectType::CURRENCY_FXUDL_MAPPING, MarketDataObject::maxValidTo(), false);
    if (!mapping) {
        ZUR_LOG(WARNING) << "No CurrencyFxUnderlyingMapping available for currency pair " << first << second;
    } else {
        const std::string& fxId = mapping->fxUnderlyingId_;
        const auto fx = env_->getObject<FxUnderlying>(fxId, ObjectType::UNDERLYING, calcDate_, false);
        if (!fx) {
            ZUR_LOG(WARNING) << "No FxUnderlying with id " << fxId << " available!";
        } else {
            const auto surface = mkt_->getObject<VolatilitySurface>(fx->volKey, ObjectType::VOLATILITY, calcDate_, false);
            if (surface) return surface;
            ZUR_LOG(WARNING) << "VolatilitySurface with id " << fx->volKey << " for FxUnderlying " << fxId
                             << " is not available";
        }
    }
    ZUR_LOG(WARNING) << "Using the flat FX volatility of 10% (DUMMY_FLAT_VOL_10Pct) for currency pair " << first << ":"
                     << second;
    return std::make_shared<VolatilitySurface>("DUMMY_FLAT_VOL_10Pct", calcDate_,
                                               std::make_shared<FxForwardCurve>(calcDate_, 1.0, nullptr, nullptr, nullptr),
                                               DayCounter::Act365Fixed,
                                               kFallbackFxVol);
}

double MarketDataManager::getFlatVolatility(const std::string& udl) const {
    const ptime now = boost::posix_time::second_clock::local_time();
    const auto flatVols = mkt_->getObject<FlatVolObject>(kDefaultFlatVol, ObjectType::FLAT_VOL_OBJECT, now, false);
    if (!flatVols) {
        ZUR_LOG(ERROR) << "No flat volatility object could be retrieved! Return default flat vol 20% for underlying "
                       << udl << "!";
        return kFallbackFlatVol;
    }
    const auto& vols = flatVols->getFlatVols();
    const auto it = vols.find(udl);
    // A NaN entry is no volatility either.
    if (it == vols.end() || !(it->second >= 0.0)) {
        ZUR_LOG(ERROR) << "No flat volatility for underlying " << udl
                       << " could be retrieved, return default flat vol 20%!";
        return kFallbackFlatVol;
    }
    return it->second;
}

// ---- correlations ----

void MarketDataManager::getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& matrix,
                                             const std::vector<std::string>& udls,
                                             const std::string& /*currency*/) const {
    matrix.resize(0, 0, false);
    if (udls.empty()) return;
    const auto correlations = mkt_->getObject<CorrelationObject>(kDefaultCorrelation, ObjectType::CORRELATION,
                                                                 MarketDataObject::maxValidTo(), false);
    if (correlations) correlations->getCorrelationMatrix(matrix, udls);
    const std::size_t n = udls.size();
    if (matrix.size1() == n) return;
    ZUR_LOG(WARNING) << "No correlation object " << kDefaultCorrelation
                     << " available: using the fixed correlation matrix (1 on the diagonal, " << kFallbackCorrelation
                     << " elsewhere) for underlyings " << joined(udls);
    matrix.resize(n, n, false);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) matrix(i, j) = i == j ? 1.0 : kFallbackCorrelation;
}

void MarketDataManager::getQuantoCorrelations(std::vector<double>& correlations, const std::vector<std::string>& udls,
                                              const std::string& currency) const {
    correlations.clear();
    if (udls.empty()) return;
    const auto stored = mkt_->getObject<CorrelationObject>(kDefaultCorrelation, ObjectType::CORRELATION,
                                                           MarketDataObject::maxValidTo(), false);
    if (stored) stored->getQuantoCorrelation(correlations, udls, currency);
    if (correlations.size() == udls.size()) return;
    ZUR_LOG(WARNING) << "No correlation object " << kDefaultCorrelation << " available: using the fixed quanto correlation "
                     << kFallbackQuantoCorrelation << " for underlyings " << joined(udls) << " and currency "
                     << currency;
    correlations.resize(udls.size(), kFallbackQuantoCorrelation);
}

double MarketDataManager::getQuantoCorrelation(const std::string& udl, const std::string& currency) const {
    ZUR_LOG(WARNING) << "Using the fixed quanto correlation " << kFallbackQuantoCorrelation << " for underlying " << udl
                     << " and currency " << currency;
    return kFallbackQuantoCorrelation;
}

// ---- historical volatility ----

void MarketDataManager::getTimeSeries(std::vector<ptime>& dates, std::vector<double>& values, const std::string& udl,
                                      const ptime& from, const ptime& to) const {
    spot_->getTimeSeries(dates, values, udl, from, to);
    ZUR_REQUIRE(dates.size() == values.size(), "Time series of underlying " << udl << " holds " << dates.size()
                                                                            << " dates but " << values.size()
                                                                            << " values");
}


void MarketDataManager::getHistoricalVolatility(std::vector<double>& vols, const std::string& udl,
                                                const std::set<unsigned int>& windowSizes) const {
    ZUR_LOG(DEBUG) << "Start calculating historical volatilities for " << windowSizes.size() << " window sizes.";
    ZUR_REQUIRE(!windowSizes.empty(), "No window sizes given for the historical volatility of underlying " << udl);
    // A window without returns would give 0 / 0.
    ZUR_REQUIRE(*windowSizes.begin() > 0,
                "Window sizes of the historical volatility of underlying " << udl << " must be positive");
    const unsigned int largest = *windowSizes.rbegin();
    const ptime from = calcDate_ - boost::gregorian::days(2 * static_cast<long>(largest));

    std::vector<ptime> dates;
    std::vector<double> values;
    spot_->getTimeSeries(dates, values, udl, from, calcDate_);
    if (values.empty())
        ZUR_THROW("No time series found for underlying " << udl << " and calcDate_ " << isoMessageText(calcDate_)
                                                          << " and windowSize " << largest);
    if (values.size() < static_cast<std::size_t>(largest) + 1)
        ZUR_THROW("Time series found for underlying " << udl << " and calcDate_ " << isoMessageText(calcDate_)
                                                       << " but length is only 1: No volatility calculation possible!");

    // Log returns, most recent first; only those of the largest window are used.
    const std::size_t n = values.size();
    std::vector<double> returns(largest);
    for (std::size_t i = 0; i < largest; ++i) {
        const double later = values[n - 1 - i];
        const double earlier = values[n - 2 - i];
        if (!(later > 0.0 && earlier > 0.0 && std::isfinite(later) && std::isfinite(earlier)))
            ZUR_THROW("Time series of underlying " << udl << " has a level that is not positive and finite ("
                                                    << earlier << ", " << later << ")");
        returns[i] = std::log(later / earlier);
    }

    vols.clear();
    vols.reserve(windowSizes.size());
    double sumOfSquares = 0.0;
    std::size_t used = 0;
    for (const unsigned int w : windowSizes) {
        for (; used < w; ++used) sumOfSquares += returns[used] * returns[used];
        vols.push_back(std::sqrt(sumOfSquares / w) * kSqrtDaysPerYear);
    }
    ZUR_LOG(DEBUG) << "Finish calculating historical volatilities.";
}

}  // namespace Finance
}  // namespace Zureduzad
