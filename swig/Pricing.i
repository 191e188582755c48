// Pricing requests and pricing parameters. Parameters expose their fields as
// attributes; a Monte Carlo parameter's mcParam is a view of the member that
// keeps its parameter alive.
%{
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/Pricing/BondPricingParameter.h"
#include "Finance/Pricing/CallableBondPdePricingParameter.h"
#include "Finance/Pricing/InterestRateSwapPricingParameter.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Pricing/PricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
%}

%shared_ptr(Zureduzad::Finance::PricingRequest)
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
    PdePricingParameter(const std::string& id);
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

}  // namespace Finance
}  // namespace Zureduzad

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
