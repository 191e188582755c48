// The one reader of market and static data for pricers, calibrators and
// models. It looks objects up in the market-data store (curves, surfaces,
// issuers, credit data) and the environment store (underlyings and the
// configuration mappings), asks the host's spot interface for spots, and
// assembles composite curves from stored objects. It caches nothing: every
// composite query builds a new object.
//
// Its members live in four units: MarketDataManager.cpp (underlyings,
// indices, spots, curves, recovery and transition matrices),
// MarketDataManagerVolatility.cpp (volatilities, correlations, time series),
// MarketDataManagerFixings.cpp (past fixings) and
// MarketDataManagerQuoteTables.cpp (the option and FX forward quote tables).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/Issuer.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/BaseInterface.h"

namespace Zureduzad {
namespace Finance {

class AbstractCapletVolatilitySurface;
class AbstractSwaptionVolatilityCube;
class BaseDatedCurve;
class DiscountCurve;
class DividendTable;
class EquityOptionQuoteTable;
class EquityUnderlying;
class ForwardCurve;
class FxForwardQuoteTable;
class FxOptionQuoteTable;
class FxUnderlying;
class IrUnderlying;
class IssuerToCreditMapping;
class LiborCurve;
class LiborIndex;
class RatingTransitionBase;
class SpotInterface;
class SurvivalCurve;
class SwapCurve;
class SwapIndex;
class VolatilitySurface;

class MarketDataManager {
public:
    typedef std::shared_ptr<Utilities::BaseInterface> InterfacePtr;
    typedef std::shared_ptr<const Utilities::BaseInterface> ConstInterfacePtr;

    // All three sources are required; they are checked in the order
    // market data, environment, spot.
    MarketDataManager(const InterfacePtr& mkt, const InterfacePtr& env, const std::shared_ptr<const SpotInterface>& spot,
                      const boost::posix_time::ptime& calcDate, bool useDefaultDiscounting = true);
    // Without a calculation date: until setCalcDate no dated object is valid.
    MarketDataManager(const InterfacePtr& mkt, const InterfacePtr& env, const std::shared_ptr<const SpotInterface>& spot,
                      bool useDefaultDiscounting);
    ~MarketDataManager();

    void setCalcDate(const boost::posix_time::ptime& calcDate) const { calcDate_ = calcDate; }
    const boost::posix_time::ptime& getCalcDate() const { return calcDate_; }
    bool useDefaultDiscounting() const { return useDefaultDiscounting_; }
    void clearMarketDataCache() const;
    ConstInterfacePtr getMarketDataInterface() const { return mkt_; }
    ConstInterfacePtr getEnvironmentInterface() const { return env_; }

    // Reference data.
    std::shared_ptr<const Issuer> getIssuer(const std::string& id) const;
    std::shared_ptr<const IssuerToCreditMapping> getIssuerToCreditMapping() const;
    std::shared_ptr<const IrUnderlying> getIrUnderlying(const std::string& udl) const;
    std::shared_ptr<const EquityUnderlying> getEquityUnderlying(const std::string& udl) const;
    std::shared_ptr<const LiborIndex> getLiborIndex(const std::string& id) const;
    std::shared_ptr<const SwapIndex> getSwapIndex(const std::string& id) const;
    std::shared_ptr<const FxUnderlying> getFxUnderlying(const Currency& base, const Currency& quote) const;
    std::shared_ptr<const IrUnderlying> getDefaultIrUnderlying(const Currency& currency) const;
    std::string getUnderlyingType(const std::string& udlId) const;
    Currency getCurrency(const std::string& udlId) const;
    Currency getForeignCurrency(const std::string& udlId) const;

    // Index ids and the index names inside them.
    static std::string getLiborIndexId(const std::string& name) { return liborPrefix() + name; }
    static std::string getSwapIndexId(const std::string& name) { return swapPrefix() + name; }
    static std::string getLiborUdlKey(const std::string& id);
    static std::string getSwapUdlKey(const std::string& id);

    // Spots. A negative or missing spot raises; an FX pair must have a
    // positive, finite rate.
    double getSpot(const std::string& udlKey) const;
    double getSpot(const Currency& currency1, const Currency& currency2) const;

    // Curves.
    std::shared_ptr<const DiscountCurve> getDiscountCurve(const std::string& key) const;
    std::shared_ptr<const DiscountCurve> getDefaultDiscountCurve(const std::string& currency) const;
    std::shared_ptr<const DiscountCurve> getDiscountCurve(const std::string& issuer, const Currency& currency,
                                                          const SecuritizationLevel& secLvl) const;
    std::shared_ptr<const DividendTable> getDividendTable(const std::string& key) const;
    std::shared_ptr<const LiborCurve> getLiborCurve(const std::string& issuer, const std::string& udl,
                                                    const std::string& secLvl) const;
    std::shared_ptr<const SwapCurve> getSwapCurve(const std::string& issuer, const std::string& udl,
                                                  const std::string& secLvl) const;
    // The forward curve of an equity or FX underlying; a negative spot asks
    // the spot interface.
    std::shared_ptr<const ForwardCurve> getForwardCurve(const std::string& udlKey, double spot = -1.0) const;

    // Credit data through the issuer-to-credit mapping.
    std::shared_ptr<const SurvivalCurve> getSurvivalCurve(const std::string& issuer) const;
    std::shared_ptr<const BaseDatedCurve> getRecovery(const std::string& issuer, const Currency& currency,
                                                      const SecuritizationLevel& secLvl) const;
    std::shared_ptr<const RatingTransitionBase> getTransitionMatrix(const std::string& issuer) const;

    // -- quote tables --
    // The table stored under the id in the market-data store, valid at the
    // calculation date; a missing table raises the store's error.
    std::shared_ptr<const EquityOptionQuoteTable> getEquityOptionQuoteTable(const std::string& quoteTableId) const;
    std::shared_ptr<const FxForwardQuoteTable> getFxForwardQuoteTable(const std::string& quoteTableId) const;
    std::shared_ptr<const FxOptionQuoteTable> getFxOptionQuoteTable(const std::string& quoteTableId) const;
    // -- end of quote tables --

    // -- volatilities, correlations and fixings --
    // Volatilities. Surfaces, caplet surfaces and cubes are bound to the given
    // curve unless the volatility stickiness setting is NONE or no curve is
    // given; then the stored object is handed out unchanged.
    std::shared_ptr<const VolatilitySurface> getVolatility(const std::string& volKey,
                                                           const std::shared_ptr<const ForwardCurve>& fwd) const;
    std::shared_ptr<const VolatilitySurface> getVolatilityObject(const std::string& volKey) const;
    // The surface of an underlying on its forward curve.
    std::shared_ptr<const VolatilitySurface> getVolatilitySurface(const std::string& udlKey) const;
    // The date is not used: stored surfaces are looked up at the calculation date.
    std::shared_ptr<const AbstractCapletVolatilitySurface> getCapletVolatilitySurface(
        const boost::posix_time::ptime& date, const std::string& volKey,
        const std::shared_ptr<const LiborCurve>& liborCurve) const;
    // The surface stored under the Libor index name udl on the mapped Libor curve.
    std::shared_ptr<const AbstractCapletVolatilitySurface> getCapletVolatilitySurface(const std::string& issuer,
                                                                                      const std::string& udl,
                                                                                      const std::string& secLvl) const;
    std::shared_ptr<const AbstractSwaptionVolatilityCube> getSwaptionVolatilityCube(
        const boost::posix_time::ptime& date, const std::string& volKey,
        const std::shared_ptr<const SwapCurve>& swapCurve) const;
    // The cube stored under the swap index name udl on the mapped swap curve.
    std::shared_ptr<const AbstractSwaptionVolatilityCube> getSwaptionVolatilityCube(const std::string& issuer,
                                                                                    const std::string& udl,
                                                                                    const std::string& secLvl) const;
    // The FX volatility of the pair; a flat 10% surface "DUMMY_FLAT_VOL_10Pct"
    // (with a WARNING) when the mapping, the underlying or its surface is missing.
    std::shared_ptr<const VolatilitySurface> getVolatilityTermStructure(const Currency& currency1,
                                                                        const Currency& currency2) const;
    // From "DEFAULT_FLAT_VOL" at the current wall-clock time; 0.2 (with an
    // ERROR record) when the object or a non-negative entry is missing.
    double getFlatVolatility(const std::string& udl) const;

    // Correlations. Without a "DEFAULT_CORRELATION" object the matrix is 1 on
    // the diagonal and 0.7 elsewhere and quanto correlations are -0.3, each
    // fallback with a WARNING record; currency is not used by the matrix.
    void getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& matrix, const std::vector<std::string>& udls,
                              const std::string& currency) const;
    void getQuantoCorrelations(std::vector<double>& correlations, const std::vector<std::string>& udls,
                               const std::string& currency) const;
    // Always -0.3.
    double getQuantoCorrelation(const std::string& udl, const std::string& currency) const;

    // Annualised (250 days) volatilities of the log returns over the most
    // recent w returns, one per window size w in ascending order; the mean is
    // not subtracted. Window sizes must be positive and the set not empty.
    void getHistoricalVolatility(std::vector<double>& vols, const std::string& udl,
                                 const std::set<unsigned int>& windowSizes) const;

    // The underlying's observations from `from` to `to`, as the host's spot
    // interface holds them (dates and values index-aligned, oldest first).
    void getTimeSeries(std::vector<boost::posix_time::ptime>& dates, std::vector<double>& values,
                       const std::string& udl, const boost::posix_time::ptime& from,
                       const boost::posix_time::ptime& to) const;

    // Past fixings through the fixing specification stored under fixingId;
    // a missing specification raises, also for an empty list of dates.
    double getFixing(const std::string& fixingId, const boost::posix_time::ptime& date) const;
    // One fixing per date, in the order of the dates; fixings is overwritten.
    void getFixings(std::vector<double>& fixings, const std::string& fixingId,
                    const std::vector<boost::posix_time::ptime>& dates) const;
    // -- end of volatilities, correlations and fixings --

private:
    static const std::string& liborPrefix();
    static const std::string& swapPrefix();
    // The discount curve `id` that a mapping names; raises when the market
    // data holds no such curve valid on the calculation date, naming the
    // mapping by `mapping` (e.g. "Libor curve mapping ISS:EUR6M:NONE names").
    std::shared_ptr<const DiscountCurve> requireMappedDiscountCurve(const std::string& id,
                                                                    const std::string& mapping) const;
    std::shared_ptr<const DiscountCurve> findDiscountCurve(const std::string& key) const;

    InterfacePtr mkt_;
    InterfacePtr env_;
    std::shared_ptr<const SpotInterface> spot_;
    bool useDefaultDiscounting_;
    mutable boost::posix_time::ptime calcDate_;
};

}  // namespace Finance
}  // namespace Zureduzad
