// The interface every pricer implements, the process-wide registry of pricer
// prototypes, and the pricing of prepared pricing data. A pricer is stateless:
// one is made from its prototype for one use.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/DeclaredGreeks.h"
#include "Finance/Pricing/PricingResults.h"

namespace Zureduzad {
namespace Finance {

class BaseSpecification;
class CalibrationStorage;
class MarketDataManager;
class ParameterManager;

class BasePricer {
public:
    virtual ~BasePricer() = default;

    // The registry name, also written into the pricing data's `pricer`.
    virtual std::string getClassName() const = 0;
    // A new pricer of the same class.
    virtual std::unique_ptr<BasePricer> create() const = 0;
    // The pricer's own pricing data for the specification, gathered from the
    // managers and the calibration storage.
    virtual std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage,
                                                            const boost::posix_time::ptime& valDate,
                                                            std::shared_ptr<const BaseSpecification> spec,
                                                            const MarketDataManager& marketData,
                                                            const ParameterManager& parameters,
                                                            const std::shared_ptr<const PricingRequest>& request) const = 0;
    // Writes price, sensitivities and messages of the data into the results.
    virtual void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const = 0;
    // What the pricer computes beyond the price for the data (a pricer of
    // two models declares by the model the data chooses). A request's flag
    // for anything else is named in the results' message (DeclaredGreeks::note).
    virtual DeclaredGreeks declaredGreeks(const BasePricingData& data) const = 0;

    // The full road: FX rate, instrument id, then, unless the instrument has
    // expired before valDate, gathering the pricing data and pricing it.
    // Errors reach the caller as raised.
    static void price(PricingResults& results, CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                      std::shared_ptr<const BaseSpecification> spec, const MarketDataManager& marketData,
                      const ParameterManager& parameters, const std::shared_ptr<const PricingRequest>& request);

    // The complete pricing data of the specification: the chosen pricer's own
    // data with valuation date, request, pricer name and past fixings. Any
    // failure is logged at ERROR with the specification's class and id, and
    // raised again as it is.
    static std::shared_ptr<BasePricingData> get(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                std::shared_ptr<const BaseSpecification> spec,
                                                const MarketDataManager& marketData,
                                                const ParameterManager& parameters,
                                                const std::shared_ptr<const PricingRequest>& request);

    // Sets the results' currency and FX rate to EUR (1 for EUR). A missing FX
    // spot raises rather than leaving a rate of 0 that would zero every
    // converted amount.
    static void getFxRateToEUR(PricingResults& results, const BaseSpecification& spec,
                               const MarketDataManager& marketData);

    // Replaces the data's fixing map with the past fixings of every
    // underlying of the specification that names a fixing id.
    static void setPastFixings(const std::shared_ptr<BasePricingData>& data, const boost::posix_time::ptime& valDate,
                               const BaseSpecification& spec, const MarketDataManager& marketData);

    // Prices prepared data with the pricer named in it. Data whose
    // specification expired before its valuation date is priced by no pricer:
    // it gets the price 0 and a message naming the instrument and its expiry.
    // Other data is validated first; it is dumped before pricing when its
    // request asks for it, and after any runtime error of the pricing, which
    // is then raised again unchanged.
    static void price(PricingResults& results, const std::shared_ptr<const BasePricingData>& data);

    // The results of an instrument whose last payment lies before valDate:
    // the price 0 and the expiry message "Valuation Date after the
    // instrument expiry! <id> expired on <expiry> [and] made its last
    // payment on <lastPayment>, before the valuation date <valDate>; priced
    // at 0." (the expiry part left out when expiry is not a date, the last
    // payment when it is the expiry), logged as a WARNING; the results'
    // instrument id becomes id when it is empty.
    static void priceExpired(PricingResults& results, const std::string& id, const boost::posix_time::ptime& expiry,
                             const boost::posix_time::ptime& lastPayment, const boost::posix_time::ptime& valDate);

    // Raises unless the data is exactly of the class `expected` (named
    // `expectedName`) that the pricer `pricer` reads: a derived class carries
    // inputs (an index curve, stochastic-volatility models) that this pricer
    // would silently leave out. The message names the data's own class and
    // the pricer its data names.
    static void requireDataClass(const BasePricingData& data, const std::type_info& expected,
                                 const char* expectedName, const std::string& pricer);

    // The registry of pricer prototypes, filled once when first used.
    class PricerFactory {
    public:
        static PricerFactory& Instance();

        // Registers a prototype under a name; a name already registered keeps
        // its first prototype and the one passed is dropped.
        void add(const std::string& name, std::unique_ptr<BasePricer> prototype);
        // A new pricer made by the prototype of that name; an unknown name raises.
        std::unique_ptr<BasePricer> get(const std::string& name) const;
        // The pricer of the specification: a combination's own pricer, else
        // the one the parameter manager maps its product type to.
        std::unique_ptr<BasePricer> get(const std::shared_ptr<const BaseSpecification>& spec,
                                        const ParameterManager& parameters) const;

        PricerFactory(const PricerFactory&) = delete;
        PricerFactory& operator=(const PricerFactory&) = delete;
        ~PricerFactory();

    private:
        PricerFactory();
        std::map<std::string, std::unique_ptr<BasePricer> > prototypes_;
    };

private:
    // Writes the dump as a new or replaced regular file of that name; a file
    // that cannot be written, and a link, pipe, device or folder standing at
    // the name, is logged at ERROR with its name, left alone, and does not
    // stop the pricing.
    static void writeDump(const std::shared_ptr<const BasePricingData>& data, const std::string& fileName);
};

}  // namespace Finance
}  // namespace Zureduzad
