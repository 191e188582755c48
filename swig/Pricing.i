// Pricing requests, pricing results and pricing parameters. Parameters expose their fields as
// attributes; a Monte Carlo parameter's mcParam is a view of the member that
// keeps its parameter alive.
%{
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/Pricing/AsianRiskControlPricingData.h"
#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/Black76PricingData.h"
#include "Finance/Pricing/BondPricingData.h"
#include "Finance/Pricing/BondPricingParameter.h"
#include "Finance/Pricing/CallableBondPdePricingData.h"
#include "Finance/Pricing/CallableBondPdePricingParameter.h"
#include "Finance/Pricing/ComboPricingData.h"
#include "Finance/Pricing/InflationLinkedBondPricingData.h"
#include "Finance/Pricing/InterestRateSwapPricingData.h"
#include "Finance/Pricing/InterestRateSwapPricingParameter.h"
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"
#include "Finance/Pricing/LocalVolPdePricingData.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Pricing/PricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Pricing/StochasticVolMonteCarloPricingData.h"
#include "Finance/Specification/FixingTable.h"
#include "Utilities/Exception.h"

#include <limits>
%}

%{
namespace {
// The value of the one entry of a type, by the rule of the single-value accessors.
// When there is none, the reason the results give (PricingResults::whyMissing)
// comes first.
template <class Map>
double tessrinSingleValue(const Map& values, const char* name, const char* accessor, const std::string& why) {
    if (values.empty() && !why.empty()) ZUR_THROW(why.substr(1) << " So there is no " << name << " in the results.");
    if (values.empty())
        ZUR_THROW("No " << name << " found: " << name << " calculation not implemented for this product type?");
    if (values.size() > 1)
        ZUR_THROW("More than 1 " << name << " found: " << accessor << "() only allowed for single underlying products.");
    return values.begin()->second;
}
double tessrinSingleFirstOrder(const Zureduzad::Finance::PricingResults& r,
                               Zureduzad::Finance::PricingResults::ResultType type, const std::string& name) {
    std::map<std::string, double> values;
    r.get1stD(values, type);
    return tessrinSingleValue(values, name.c_str(), ("get" + name + "1D").c_str(), r.whyMissing());
}
double tessrinSingleSecondOrder(const Zureduzad::Finance::PricingResults& r,
                                Zureduzad::Finance::PricingResults::ResultType type, const std::string& name) {
    std::map<std::pair<std::string, std::string>, double> values;
    r.get2ndD(values, type);
    return tessrinSingleValue(values, name.c_str(), ("get" + name + "1D").c_str(), r.whyMissing());
}
const Zureduzad::Finance::PricingResults::SplineResults& tessrinSplineOf(const Zureduzad::Finance::PricingResults& r) {
    if (!r.splineResults_ && !r.whyMissing().empty())
        ZUR_THROW(r.whyMissing().substr(1) << " So there is no spline in the results.");
    if (!r.splineResults_) ZUR_THROW("No spline found in results.");
    return *r.splineResults_;
}
}  // namespace
%}

%{
// Pricing data handed to Python as the proxy of its most-derived wrapped class.
struct TessrinPricingDataPtr {
    std::shared_ptr<const Zureduzad::Finance::BasePricingData> ptr;
};
%}

%typemap(out) TessrinPricingDataPtr {
    const std::shared_ptr<const Zureduzad::Finance::BasePricingData>& p = $1.ptr;
    bool done = false;
    if (!p) {
        $result = SWIG_Py_Void();
        done = true;
    }
    %tessrin_downcast_candidate(Zureduzad::Finance::LocalVolPdePricingData)
    %tessrin_downcast_candidate(Zureduzad::Finance::ComboPricingData)
    %tessrin_downcast_candidate(Zureduzad::Finance::AsianRiskControlPricingData)
    %tessrin_downcast_candidate(Zureduzad::Finance::InflationLinkedBondPricingData)
    %tessrin_downcast_candidate(Zureduzad::Finance::BondPricingData)
    %tessrin_downcast_candidate(Zureduzad::Finance::CallableBondPdePricingData)
    %tessrin_downcast_candidate(Zureduzad::Finance::Black76PricingData)
    %tessrin_downcast_candidate(Zureduzad::Finance::InterestRateSwapPricingData)
    // Before its base, so it comes back with its models and setters.
    %tessrin_downcast_candidate(Zureduzad::Finance::StochasticVolMonteCarloPricingData)
    %tessrin_downcast_candidate(Zureduzad::Finance::LocalVolMonteCarloPricingData)
    %tessrin_downcast_candidate(Zureduzad::Finance::BasePricingData)
}

// A pricer's own price, called directly, fills the results given to it:
// what is not a finite number is taken out and refused as the pricing road
// refuses it, so that none reaches Python.
%typemap(argout) Zureduzad::Finance::PricingResults& results {
    try {
        $1->requireFinite("$symname");
    } catch (const std::exception& e) {
        tessrinSetCallError(e.what());
        SWIG_fail;
    }
}

%shared_ptr(Zureduzad::Finance::CashflowSlices)
%shared_ptr(Zureduzad::Finance::PricingRequest)
%shared_ptr(Zureduzad::Finance::PricingResults)
%shared_ptr(Zureduzad::Finance::BasePricingData)
%shared_ptr(Zureduzad::Finance::Black76PricingData)
%shared_ptr(Zureduzad::Finance::LocalVolPdePricingData)
// Declared with the bond pricers' fragment; named here for the pricing-data downcast.
%shared_ptr(Zureduzad::Finance::BondPricingData)
%shared_ptr(Zureduzad::Finance::InflationLinkedBondPricingData)
// Declared with the pricers' fragment; named here for the pricing-data downcast.
%shared_ptr(Zureduzad::Finance::ComboPricingData)
// Declared with the swap pricer's fragment; named here for the pricing-data downcast.
%shared_ptr(Zureduzad::Finance::InterestRateSwapPricingData)
// Declared with the callable-bond fragment; named here for the pricing-data downcast.
%shared_ptr(Zureduzad::Finance::CallableBondPdePricingData)
// Declared with the Monte Carlo pricing fragment; named here for the pricing-data downcast.
%shared_ptr(Zureduzad::Finance::LocalVolMonteCarloPricingData)
%shared_ptr(Zureduzad::Finance::StochasticVolMonteCarloPricingData)
// Declared with the Monte Carlo pricing fragment; named here for the pricing-data downcast.
%shared_ptr(Zureduzad::Finance::AsianRiskControlPricingData)
%shared_ptr(Zureduzad::Finance::PathGeneration::PathGeneratorParameter)
%shared_ptr(Zureduzad::Finance::PricingParameter)
%shared_ptr(Zureduzad::Finance::PdePricingParameter)
%shared_ptr(Zureduzad::Finance::MonteCarloPricingParameter)
%shared_ptr(Zureduzad::Finance::BondPricingParameter)
%shared_ptr(Zureduzad::Finance::CallableBondPdePricingParameter)
%shared_ptr(Zureduzad::Finance::InterestRateSwapPricingParameter)

namespace Zureduzad {
namespace Finance {

class PricingRequest : public Zureduzad::Utilities::BaseObject {
public:
    PricingRequest();
    std::string getClassName() const;
    void setGridSizes(bool gridsizes);
    void setDeltaGamma(bool delta);
    void setTheta(bool theta);
    void setVega(bool vega);
    void setVanna(bool vanna);
    void setMacaulayDuration(bool macaulay);
    void setZSpread(bool zSpread);
    void setYTM(bool ytm);
    void setConvexity(bool convexity);
    void setRho(bool rho);
    void setCleanPrice(bool clean);
    void setVegaScale(double vegaScale);
    void setRhoScale(double rhoScale);
    void setThetaScale(double thetaScale);
    void setSpline(bool spline);
    void setCashflowTimes(const std::vector<ptime>& cashflowTimes);
    void setPricingData(bool pData);
    void setAdditionalInformation(bool additionalInformation);
};

// The simulated cash flows a Monte Carlo pricing leaves in its results.
class CashflowSlices {
public:
    CashflowSlices();
    std::vector<std::vector<double> > cashflowSlices;
};

class PricingResults : public Zureduzad::Utilities::BaseObject {
public:
    PricingResults();
    std::string getClassName() const;
    double getPrice() const;
    double getPriceStdError() const;
    double getMacaulayDuration() const;
    double getRho(const std::string& yc) const;
    double getCleanPrice() const;
    double getForward(const std::string& key) const;
    double getTheta() const;
    double getYTM() const;
    double getConvexity() const;
    const std::string& getInsId() const;
    const std::shared_ptr<CashflowSlices>& getCashflowSlices() const;
    double getSpot(const std::string& key = "") const;
};

%extend PricingResults {
    std::string getCurrency() const { return $self->getCurrency().toString(); }
    // The message of the pricing: why there is no price, or the note of an
    // expired instrument priced at 0; empty otherwise.
    std::string getMessage() const { return $self->message_; }
    // The one entry of a single-underlying product's sensitivity.
    double getDelta1D() const { return tessrinSingleFirstOrder(*$self, Zureduzad::Finance::PricingResults::DELTA, "Delta"); }
    double getVega1D() const { return tessrinSingleFirstOrder(*$self, Zureduzad::Finance::PricingResults::VEGA, "Vega"); }
    double getGamma1D() const {
        return tessrinSingleSecondOrder(*$self, Zureduzad::Finance::PricingResults::GAMMA, "Gamma");
    }
    double getVanna1D() const {
        return tessrinSingleSecondOrder(*$self, Zureduzad::Finance::PricingResults::VANNA, "Vanna");
    }
    std::map<std::string, double> getDeltas() const {
        std::map<std::string, double> out;
        $self->get1stD(out, Zureduzad::Finance::PricingResults::DELTA);
        return out;
    }
    std::map<std::string, double> getVegas() const {
        std::map<std::string, double> out;
        $self->get1stD(out, Zureduzad::Finance::PricingResults::VEGA);
        return out;
    }
    // Replace the caller's vector by the spline's spot levels or prices.
    void getSplineX(std::vector<double>& x) const { x = tessrinSplineOf(*$self).x; }
    void getSplineY(std::vector<double>& y) const { y = tessrinSplineOf(*$self).y; }
}

// Abstract: made by the pricers, the concrete pricing-data constructors or a load.
%nodefaultctor BasePricingData;
class BasePricingData : public Zureduzad::Utilities::Clonable {
public:
    virtual std::string getClassName() const;
    ptime valDate;
    std::string pricer;
    std::shared_ptr<const PricingRequest> pricingRequest;
};

namespace PathGeneration {
class PathGeneratorParameter : public Zureduzad::Utilities::BaseParameter {
public:
    PathGeneratorParameter();
    std::string getClassName() const;
    uint64_t numberOfSimulations;
    uint64_t numberOfTimeStepsPerYear;
    uint64_t maxNumThreads;
    uint64_t rngSeed;
    uint64_t numberOfCheckpoints;
    bool includeSimTimesInCheckpoints;
};
}  // namespace PathGeneration

class PricingParameter : public Zureduzad::Utilities::BaseParameter {
public:
    PricingParameter();
    PricingParameter(const std::string& id);
    std::string getClassName() const;
    double spotShift;
    double volShift;
    size_t numDaysTimeShift;
    double rateShift;
    double spotMinSpline;
    double spotMaxSpline;
    size_t nSplinePoints;
};

class PdePricingParameter : public PricingParameter {
public:
    PdePricingParameter();
    std::string getClassName() const;
    size_t nTimeStepsPerYear;
    double nStdDev;
    double nStdDevLimit;
    size_t nSpotSteps;
    size_t nEulerStepsAfterSingularity;
    double minEulerDomainAfterSingularity;
    bool exceptionBarrierNotInGrid;
    double splineLambda;
};

%extend PdePricingParameter {
    // A preset's id gives a copy of that preset (PdePricingParameter::ofId):
    // "PdePricingParameter_DEFAULT", "PdePricingParameter_American",
    // "PdePricingParameter_ImpliedVol"; another id beginning with
    // "PdePricingParameter_" is refused naming them, any other id gets the
    // defaults.
    PdePricingParameter(const std::string& id) {
        return new Zureduzad::Finance::PdePricingParameter(*Zureduzad::Finance::PdePricingParameter::ofId(id));
    }
}

class MonteCarloPricingParameter : public PricingParameter {
public:
    MonteCarloPricingParameter();
    MonteCarloPricingParameter(const std::string& id);
    std::string getClassName() const;
    std::string model;
};

class BondPricingParameter : public PricingParameter {
public:
    BondPricingParameter();
    BondPricingParameter(const std::string& id);
    std::string getClassName() const;
    bool useJLT;
};

class CallableBondPdePricingParameter : public PricingParameter {
public:
    CallableBondPdePricingParameter();
    CallableBondPdePricingParameter(const std::string& id);
    std::string getClassName() const;
    size_t nTimeStepsPerYear;
    size_t nSpotSteps;
    std::string model;
    bool includeTransition;
};

class InterestRateSwapPricingParameter : public PricingParameter {
public:
    InterestRateSwapPricingParameter();
    InterestRateSwapPricingParameter(const std::string& id);
    std::string getClassName() const;
    time_duration fixingGracePeriod;
};

class Black76PricingData : public BasePricingData {
public:
    Black76PricingData();
    std::shared_ptr<const EuropeanVanillaSpecification> spec;
    std::shared_ptr<const VolatilitySurface> vol;
    std::shared_ptr<const DiscountCurve> dsc;
    std::shared_ptr<const PricingParameter> param;
};

%extend Black76PricingData {
    // The same object seen as Black-76 pricing data; None for other data.
    static std::shared_ptr<Zureduzad::Finance::Black76PricingData> create_from(
        std::shared_ptr<Zureduzad::Finance::BasePricingData> p) {
        return std::dynamic_pointer_cast<Zureduzad::Finance::Black76PricingData>(p);
    }
}

class LocalVolPdePricingData : public BasePricingData {
public:
    LocalVolPdePricingData();
    std::string getClassName() const;
    std::shared_ptr<const BarrierSpecification> spec;
    std::shared_ptr<const VolatilitySurface> vol;
    std::shared_ptr<const DiscountCurve> dsc;
    std::shared_ptr<const PdePricingParameter> param;
    std::shared_ptr<const VolatilitySurface> fxVol;
    double qtoCorr;
};

%extend LocalVolPdePricingData {
    // The same object seen as local-volatility PDE data; None for other data.
    static std::shared_ptr<Zureduzad::Finance::LocalVolPdePricingData> create_from(
        std::shared_ptr<Zureduzad::Finance::BasePricingData> p) {
        return std::dynamic_pointer_cast<Zureduzad::Finance::LocalVolPdePricingData>(p);
    }
}

%extend BasePricingData {
    // The past fixings the pricing reads, replacing those its road gathered:
    // the rows of the table (add(underlying id, date, value)) by underlying id,
    // as the rate fixings of floating legs and caplets, and the levels of the
    // observations of Monte Carlo products. None empties them.
    void setFixings(const std::shared_ptr<const Zureduzad::Finance::FixingTable>& table) {
        $self->fixingMap_ = std::make_shared<Zureduzad::Finance::FixingMap>(
            table ? table->toFixingMap() : Zureduzad::Finance::FixingMap());
    }
    // The past fixing of an underlying for that date: the row of its calendar
    // day, at any time of that day; NaN when there is none. Two different
    // values of that day raise.
    double getFixing(const std::string& udlId, const ptime& date) const {
        return $self->fixingMap_ ? $self->fixingMap_->getFixing(udlId, date) : std::numeric_limits<double>::quiet_NaN();
    }
    static void save(std::string filename, const std::shared_ptr<Zureduzad::Finance::BasePricingData>& data) {
        Zureduzad::Utilities::JsonArchive::saveDeclared(filename, data, "");
    }
    // Loaded data comes back as the proxy of its own class.
    static TessrinPricingDataPtr load(std::string filename) {
        return TessrinPricingDataPtr{
            tessrinLoadDeclared<Zureduzad::Finance::BasePricingData>(filename, "Zureduzad::Finance::BasePricingData")};
    }
}

}  // namespace Finance
}  // namespace Zureduzad

%template(vectorLocalVolPdePricingData) std::vector<std::shared_ptr<Zureduzad::Finance::LocalVolPdePricingData> >;

%tessrin_save_load(Zureduzad::Finance::PricingResults)

%inline %{
namespace Zureduzad {
namespace Finance {
// The member of the parameter, sharing the parameter's ownership.
std::shared_ptr<PathGeneration::PathGeneratorParameter> MonteCarloPricingParameter_mcParamOf(
    const std::shared_ptr<MonteCarloPricingParameter>& param) {
    if (!param) throw std::runtime_error("MonteCarloPricingParameter: no parameter");
    return std::shared_ptr<PathGeneration::PathGeneratorParameter>(param, &param->mcParam);
}
// Replaces the whole member, which the parameter refuses.
void MonteCarloPricingParameter_setMcParam(const std::shared_ptr<MonteCarloPricingParameter>& param,
                                           const PathGeneration::PathGeneratorParameter& value) {
    if (!param) throw std::runtime_error("MonteCarloPricingParameter: no parameter");
    param->mcParam = value;
}
}  // namespace Finance
}  // namespace Zureduzad
%}

%pythoncode %{
MonteCarloPricingParameter.mcParam = property(MonteCarloPricingParameter_mcParamOf,
                                              MonteCarloPricingParameter_setMcParam)
%}

%template(vectorBlack76PricingData) std::vector<std::shared_ptr<Zureduzad::Finance::Black76PricingData> >;
