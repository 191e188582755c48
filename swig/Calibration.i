// Calibration parameters: the settings of the volatility fits with their quote
// filter, and the Hull-White calibration settings. The volatility-fit settings
// and the quote filter can be kept as JSON files.
%{
#include "Finance/Calibration/HullWhiteCalibrationParameter.h"
#include "Finance/Calibration/PreprocessingParameter.h"
#include "Finance/Calibration/VolatilityCalibratorBackboneParameter.h"
#include "Finance/Calibration/VolatilityCalibratorGridParameter.h"
#include "Finance/Calibration/VolatilityCalibratorParameter.h"
#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"
#include "Utilities/JsonArchive.h"
%}

%shared_ptr(Zureduzad::Finance::PreprocessingParameter)
%shared_ptr(Zureduzad::Finance::VolatilityCalibratorParameter)
%shared_ptr(Zureduzad::Finance::VolatilityCalibratorSSVIParameter)
%shared_ptr(Zureduzad::Finance::VolatilityCalibratorBackboneParameter)
%shared_ptr(Zureduzad::Finance::VolatilityCalibratorGridParameter)
%shared_ptr(Zureduzad::Finance::HullWhiteCalibrationParameter)

namespace Zureduzad {
namespace Finance {

class PreprocessingParameter : public Zureduzad::Utilities::BaseParameter {
public:
    PreprocessingParameter();
    PreprocessingParameter(const std::string& id);
    virtual std::string getClassName() const;

    double minExpiry;
    double maxExpiry;
    double maxCallMoneyness;
    double minCallMoneyness;
    double maxPutMoneyness;
    double minPutMoneyness;
    size_t minNumberOfQuotesPerExpiry;
    size_t targetNumberOfPutQuotesPerExpiry;
    size_t targetNumberOfCallQuotesPerExpiry;
    bool exceptionLMNotConverged;
    bool dilateSettleQuotes;
    double atmfVolSpread;
    double wingVolSpread;
};

%nodefaultctor VolatilityCalibratorParameter;
class VolatilityCalibratorParameter : public Zureduzad::Utilities::BaseParameter {
public:
    virtual std::string getClassName() const;

    bool americanAsEuropean;
    std::int32_t nSpotStepsImpliedVol;
    std::int32_t nTimeStepsPerYearImpliedVol;
    bool calibrateToVols;
    bool spreadDependentWeights;
    std::shared_ptr<Zureduzad::Finance::PreprocessingParameter> prepParam;
};

// The fit method as its number: grid 0, SSVI 1, backbone 4.
%extend VolatilityCalibratorParameter {
    int getCalibType() const { return static_cast<int>($self->getCalibType()); }
}

class VolatilityCalibratorSSVIParameter : public VolatilityCalibratorParameter {
public:
    VolatilityCalibratorSSVIParameter();
    virtual std::string getClassName() const;

    std::shared_ptr<Zureduzad::Numerics::Optimization::LevenbergMarquardtParameter> lmParam;
};

class VolatilityCalibratorBackboneParameter : public VolatilityCalibratorSSVIParameter {
public:
    VolatilityCalibratorBackboneParameter();
    virtual std::string getClassName() const;
};

class VolatilityCalibratorGridParameter : public VolatilityCalibratorParameter {
public:
    VolatilityCalibratorGridParameter();
    virtual std::string getClassName() const;

    std::string problemType;
    double solverEps;
    double minVol;
    double maxVol;
    std::int32_t closeToBid;
    bool useFixedGrid;
    double minStrike;
    double maxStrike;
    size_t nStrikes;
    std::string strikeInterpolation;
    size_t nSmoothingSteps;
    double convexityCondition;
    double calendarSpreadCondition;
};

// The Hull-White fit's settings; its solver settings are the attribute
// lmParams_ (a view of the member that keeps the parameter alive). The fit
// reads the iteration limit maxIter of lmParams_.
class HullWhiteCalibrationParameter : public Zureduzad::Utilities::BaseParameter {
public:
    HullWhiteCalibrationParameter();
    virtual std::string getClassName() const;
};

}  // namespace Finance
}  // namespace Zureduzad

%inline %{
namespace Zureduzad {
namespace Finance {
// The solver settings of the parameter, sharing the parameter's ownership.
std::shared_ptr<Numerics::Optimization::LevenbergMarquardtParameter> HullWhiteCalibrationParameter_lmParamsOf(
    const std::shared_ptr<HullWhiteCalibrationParameter>& param) {
    if (!param) throw std::runtime_error("HullWhiteCalibrationParameter: no parameter");
    return std::shared_ptr<Numerics::Optimization::LevenbergMarquardtParameter>(param, &param->lmParams_);
}
// Replaces the solver settings with a copy of `value`.
void HullWhiteCalibrationParameter_setLmParams(const std::shared_ptr<HullWhiteCalibrationParameter>& param,
                                               const Numerics::Optimization::LevenbergMarquardtParameter& value) {
    if (!param) throw std::runtime_error("HullWhiteCalibrationParameter: no parameter");
    param->lmParams_ = value;
}
}  // namespace Finance
}  // namespace Zureduzad
%}

%pythoncode %{
HullWhiteCalibrationParameter.lmParams_ = property(HullWhiteCalibrationParameter_lmParamsOf,
                                                   HullWhiteCalibrationParameter_setLmParams)
%}
