// The managers through which pricers and calibrators read their inputs: the
// parameter manager, the market-data manager with the host's spot source, and
// the specification manager. A Python host supplies spots by deriving from
// SpotInterface.
%{
#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/MarketData/BaseDatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpecificationManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Utilities/Exception.h"

// A parameter handed to Python as the proxy of its most-derived wrapped class.
struct TessrinParameterPtr {
    std::shared_ptr<const Zureduzad::Utilities::BaseParameter> ptr;
};

namespace {
// A spot source implemented in Python stays alive as long as a manager uses
// it, also when the host drops its own reference.
std::shared_ptr<const Zureduzad::Finance::SpotInterface> tessrinKeepSpotAlive(
    const std::shared_ptr<const Zureduzad::Finance::SpotInterface>& spot) {
    const Swig::Director* director = dynamic_cast<const Swig::Director*>(spot.get());
    if (!director) return spot;
    PyObject* self = director->swig_get_self();
    Py_XINCREF(self);
    return std::shared_ptr<const Zureduzad::Finance::SpotInterface>(
        spot.get(), [spot, self](const Zureduzad::Finance::SpotInterface*) { Py_XDECREF(self); });
}

// The library uses these inputs of the pricing road without a check for absence.
void tessrinRequireRoadInputs(const std::shared_ptr<const Zureduzad::Finance::PricingRequest>& request,
                              const std::shared_ptr<const Zureduzad::Finance::MarketDataManager>& mktData,
                              const std::shared_ptr<const Zureduzad::Finance::ParameterManager>& param,
                              const std::shared_ptr<Zureduzad::Finance::CalibrationStorage>& calibStore) {
    ZUR_REQUIRE(request, "pricingRequest must not be None!");
    ZUR_REQUIRE(mktData, "mktData must not be None!");
    ZUR_REQUIRE(param, "param must not be None!");
    ZUR_REQUIRE(calibStore, "calibStore must not be None!");
}

Zureduzad::Finance::SecuritizationLevel tessrinLevel(const std::string& text) {
    return Zureduzad::Finance::SecuritizationLevel(Zureduzad::Finance::SecuritizationLevel::fromString(text));
}
}  // namespace
%}

// Parameters come back as the proxy of their most-derived wrapped class.
%typemap(out) TessrinParameterPtr {
    const std::shared_ptr<const Zureduzad::Utilities::BaseParameter>& p = $1.ptr;
    bool done = false;
    if (!p) {
        $result = SWIG_Py_Void();
        done = true;
    }
    %tessrin_downcast_candidate(Zureduzad::Finance::ForwardCalibratorParameter)
    %tessrin_downcast_candidate(Zureduzad::Finance::VolatilityCalibratorGridParameter)
    %tessrin_downcast_candidate(Zureduzad::Finance::VolatilityCalibratorBackboneParameter)
    %tessrin_downcast_candidate(Zureduzad::Finance::VolatilityCalibratorSSVIParameter)
    %tessrin_downcast_candidate(Zureduzad::Finance::PdePricingParameter)
    %tessrin_downcast_candidate(Zureduzad::Finance::MonteCarloPricingParameter)
    %tessrin_downcast_candidate(Zureduzad::Finance::BondPricingParameter)
    %tessrin_downcast_candidate(Zureduzad::Finance::CallableBondPdePricingParameter)
    %tessrin_downcast_candidate(Zureduzad::Finance::InterestRateSwapPricingParameter)
    %tessrin_downcast_candidate(Zureduzad::Finance::PricingParameter)
    %tessrin_downcast_candidate(Zureduzad::Utilities::BaseParameter)
}

// Times handed to a Python spot source are copies the host may keep.
%typemap(directorin) const ptime& {
    $input = SWIG_NewPointerObj(new ptime($1), $descriptor(ptime *), SWIG_POINTER_OWN);
}

// An error raised by the Python spot source reaches the library as a runtime
// error naming the Python exception, and from there Python again; an interrupt
// reaches Python as itself.
%feature("director:except") {
    if ($error != NULL) throw std::runtime_error(tessrinTakePythonError());
}

%shared_ptr(Zureduzad::Finance::SpotInterface)
%shared_ptr(Zureduzad::Finance::MarketDataManager)
%shared_ptr(Zureduzad::Finance::ParameterManager)
%shared_ptr(Zureduzad::Finance::SpecificationManager)
%shared_ptr(Zureduzad::Finance::CalibrationStorage)
%shared_ptr(Zureduzad::Finance::BasePricer)

%feature("director") Zureduzad::Finance::SpotInterface;

namespace Zureduzad {
namespace Finance {

// Abstract: Python derives from it and overrides getReferenceSpot, and
// getReferenceFxSpot where it has FX spots (-1.0 means none).
class SpotInterface {
public:
    SpotInterface();
    virtual ~SpotInterface();
    virtual double getReferenceSpot(const std::string& udlKey, const ptime& timeStamp) const = 0;
    virtual double getReferenceFxSpot(const std::string& baseCurr, const std::string& quoteCurr,
                                      const ptime& timeStamp) const;
};

%nodefaultctor MarketDataManager;
class MarketDataManager {
public:
    void setCalcDate(const ptime& calcDate) const;
    void clearMarketDataCache() const;
    std::shared_ptr<const Zureduzad::Utilities::BaseInterface> getMarketDataInterface() const;
    std::shared_ptr<const Zureduzad::Utilities::BaseInterface> getEnvironmentInterface() const;
    std::shared_ptr<const Zureduzad::Finance::EquityUnderlying> getEquityUnderlying(const std::string& udl) const;
    std::shared_ptr<const Zureduzad::Finance::IrUnderlying> getIrUnderlying(const std::string& udl) const;
    std::shared_ptr<const Zureduzad::Finance::ForwardCurve> getForwardCurve(const std::string& udlKey,
                                                                            double spot = -1.0) const;
    double getSpot(const std::string& udlKey) const;
    std::shared_ptr<const Zureduzad::Finance::DiscountCurve> getDefaultDiscountCurve(const std::string& currency) const;
    std::shared_ptr<const Zureduzad::Finance::IssuerToCreditMapping> getIssuerToCreditMapping() const;
    std::shared_ptr<const Zureduzad::Finance::Issuer> getIssuer(const std::string& id) const;
    std::shared_ptr<const Zureduzad::Finance::SurvivalCurve> getSurvivalCurve(const std::string& issuer) const;
    std::shared_ptr<const Zureduzad::Finance::FxUnderlying> getFxUnderlying(const Zureduzad::Finance::Currency& base,
                                                                            const Zureduzad::Finance::Currency& quote) const;
    std::shared_ptr<const Zureduzad::Finance::DividendTable> getDividendTable(const std::string& key) const;
    std::shared_ptr<const Zureduzad::Finance::DiscountCurve> getDiscountCurve(const std::string& key) const;
    // The underlying's surface on its forward curve, and a stored surface as it is.
    std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> getVolatilitySurface(const std::string& udlKey) const;
    std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> getVolatilityObject(const std::string& volKey) const;
};

%extend MarketDataManager {
    MarketDataManager(const std::shared_ptr<Zureduzad::Utilities::BaseInterface>& mkt,
                      const std::shared_ptr<Zureduzad::Utilities::BaseInterface>& env,
                      const std::shared_ptr<const Zureduzad::Finance::SpotInterface>& spot, const ptime& calcDate,
                      bool useDefaultDiscounting = true) {
        return new Zureduzad::Finance::MarketDataManager(mkt, env, tessrinKeepSpotAlive(spot), calcDate,
                                                         useDefaultDiscounting);
    }
    // Currencies and levels cross as texts; the currency is parsed first.
    std::shared_ptr<const Zureduzad::Finance::IrUnderlying> getDefaultIrUnderlying(const std::string& currency) const {
        return $self->getDefaultIrUnderlying(Zureduzad::Finance::Currency(currency));
    }
    std::shared_ptr<const Zureduzad::Finance::DiscountCurve> getDiscountCurve(const std::string& issuer,
                                                                              const std::string& cur,
                                                                              const std::string& secLvl) const {
        const Zureduzad::Finance::Currency currency(cur);
        return $self->getDiscountCurve(issuer, currency, tessrinLevel(secLvl));
    }
    std::shared_ptr<const Zureduzad::Finance::BaseDatedCurve> getRecovery(const std::string& issuer,
                                                                          const std::string& currency,
                                                                          const std::string& secLvl) const {
        const Zureduzad::Finance::Currency curr(currency);
        return $self->getRecovery(issuer, curr, tessrinLevel(secLvl));
    }
    std::string getCurrency(const std::string& udlId) const { return $self->getCurrency(udlId).toString(); }
    std::string getUnderlyingType(const std::string& udlId) const { return $self->getUnderlyingType(udlId); }
    // The FX underlying stored under the id.
    std::shared_ptr<const Zureduzad::Finance::FxUnderlying> getFxUnderlying(const std::string& udlId) const {
        const auto udl = $self->getEnvironmentInterface()->getObject<Zureduzad::Finance::BaseUnderlying>(
            udlId, Zureduzad::Utilities::ObjectType::UNDERLYING, $self->getCalcDate(), true);
        const auto fx = std::dynamic_pointer_cast<const Zureduzad::Finance::FxUnderlying>(udl);
        ZUR_ASSERT(fx, "Requested underlying is not of type FxUnderlying");
        return fx;
    }
}

// -- quote tables --
%extend MarketDataManager {
    std::shared_ptr<const Zureduzad::Finance::EquityOptionQuoteTable> getEquityOptionQuoteTable(
        const std::string& quoteTableId) const {
        return $self->getEquityOptionQuoteTable(quoteTableId);
    }
    std::shared_ptr<const Zureduzad::Finance::FxForwardQuoteTable> getFxForwardQuoteTable(
        const std::string& quoteTableId) const {
        return $self->getFxForwardQuoteTable(quoteTableId);
    }
    std::shared_ptr<const Zureduzad::Finance::FxOptionQuoteTable> getFxOptionQuoteTable(
        const std::string& quoteTableId) const {
        return $self->getFxOptionQuoteTable(quoteTableId);
    }
}
// -- end of quote tables --

%nodefaultctor ParameterManager;
class ParameterManager {
public:
    ParameterManager(const std::shared_ptr<Zureduzad::Utilities::BaseInterface>& paramInterface =
                         std::shared_ptr<Zureduzad::Utilities::BaseInterface>(),
                     const std::shared_ptr<Zureduzad::Utilities::BaseInterface>& envInterface =
                         std::shared_ptr<Zureduzad::Utilities::BaseInterface>(),
                     double scenarioFactor = 1.0);
    std::shared_ptr<Zureduzad::Utilities::BaseInterface> getParameterInterface() const;
};

%extend ParameterManager {
    TessrinParameterPtr getPricingParameter(std::string id) const {
        return TessrinParameterPtr{$self->getPricingParameter(id)};
    }
    TessrinParameterPtr getCalibrationParameter(std::string id) const {
        return TessrinParameterPtr{$self->getCalibrationParameter(id)};
    }
}

%nodefaultctor SpecificationManager;
class SpecificationManager {
public:
    SpecificationManager(const std::shared_ptr<Zureduzad::Utilities::BaseInterface>& specInterface);
    void addSpecification(const std::shared_ptr<const Zureduzad::Finance::BaseSpecification>& spec);
    void prepareObjects(const std::vector<std::string>& ids, const ptime& calcDate) const;
    void prepareAllObjects(const std::vector<std::string>& ids, const ptime& earliestCalcDate,
                           const ptime& latestCalcDate) const;
};

%extend SpecificationManager {
    // The specification as the proxy of its own class.
    TessrinSpecificationPtr getSpecification(const std::string& specKey, const ptime& calcDate) const {
        return TessrinSpecificationPtr{$self->getSpecification(specKey, calcDate)};
    }
    // Fills specs with what the search finds (the search itself is not available).
    void getSpecifications(std::vector<std::shared_ptr<Zureduzad::Finance::BaseSpecification> >& specs,
                           const std::string& wknRegEx, const std::string& udlRegEx, const std::string& typeRegEx,
                           const std::string& issuerRegEx) const {
        std::vector<std::shared_ptr<const Zureduzad::Finance::BaseSpecification> > found;
        $self->getSpecifications(found, wknRegEx, udlRegEx, typeRegEx, issuerRegEx);
        for (const auto& spec : found)
            specs.push_back(std::const_pointer_cast<Zureduzad::Finance::BaseSpecification>(spec));
    }
}

// The store of calibrated models handed to the pricers.
class CalibrationStorage {
public:
    CalibrationStorage();
};

// Abstract: the entries of the pricing road.
class BasePricer {
public:
    virtual std::string getClassName() const = 0;
};

%extend BasePricer {
    // The full road. Any failure gives a new results object without entries
    // whose message holds the cause ("Pricing of <id> failed: <error>"), so
    // that its single-result and spline getters raise with it; the reason is also in the log and,
    // after validation, in the dump file. A Python interrupt raised by the
    // spot source is not a failure of the road.
    static std::shared_ptr<Zureduzad::Finance::PricingResults> price(
        const std::shared_ptr<const Zureduzad::Finance::BaseSpecification>& spec, const ptime& valDate,
        const std::shared_ptr<const Zureduzad::Finance::PricingRequest>& pr,
        const std::shared_ptr<const Zureduzad::Finance::MarketDataManager>& mktData,
        const std::shared_ptr<const Zureduzad::Finance::ParameterManager> param,
        const std::shared_ptr<Zureduzad::Finance::CalibrationStorage>& calibStore) {
        std::string cause = "unknown exception";
        try {
            tessrinRequireRoadInputs(pr, mktData, param, calibStore);
            auto results = std::make_shared<Zureduzad::Finance::PricingResults>();
            Zureduzad::Finance::BasePricer::price(*results, *calibStore, valDate, spec, *mktData, *param, pr);
            return results;
        } catch (const std::exception& e) {
            cause = tessrinTextOf(e);
        } catch (...) {
        }
        tessrinSwallowFailure();
        auto failed = std::make_shared<Zureduzad::Finance::PricingResults>();
        failed->message_ = "Pricing" + (spec ? " of " + spec->getObjectId() : std::string()) + " failed: " + cause;
        return failed;
    }
    // What the pricer the data names computes beyond the price for it, as
    // the pricer declares it: names among "delta", "vega", "vanna", "rho",
    // "theta", "duration", "yield" and "convexity", in that order.
    static std::vector<std::string> declaredGreeks(
        const std::shared_ptr<const Zureduzad::Finance::BasePricingData>& pricingData) {
        ZUR_REQUIRE(pricingData, "BasePricer.declaredGreeks: pricingData must not be None");
        return Zureduzad::Finance::BasePricer::PricerFactory::Instance()
            .get(pricingData->pricer)
            ->declaredGreeks(*pricingData)
            .names();
    }
    // Prices prepared or loaded pricing data; errors are raised.
    static std::shared_ptr<Zureduzad::Finance::PricingResults> price(
        const std::shared_ptr<const Zureduzad::Finance::BasePricingData>& pricingData) {
        auto results = std::make_shared<Zureduzad::Finance::PricingResults>();
        Zureduzad::Finance::BasePricer::price(*results, pricingData);
        return results;
    }
    // The pricing data the road would price, as the proxy of its own class.
    static TessrinPricingDataPtr getPricingData(
        std::shared_ptr<const Zureduzad::Finance::BaseSpecification> spec, const ptime& valDate,
        const std::shared_ptr<const Zureduzad::Finance::PricingRequest>& pricingRequest,
        const std::shared_ptr<const Zureduzad::Finance::MarketDataManager>& mktData,
        const std::shared_ptr<const Zureduzad::Finance::ParameterManager>& param,
        const std::shared_ptr<Zureduzad::Finance::CalibrationStorage>& calibStore) {
        ZUR_REQUIRE(spec, "spec must not be None!");
        tessrinRequireRoadInputs(pricingRequest, mktData, param, calibStore);
        return TessrinPricingDataPtr{
            Zureduzad::Finance::BasePricer::get(*calibStore, valDate, spec, *mktData, *param, pricingRequest)};
    }
}

}  // namespace Finance
}  // namespace Zureduzad
