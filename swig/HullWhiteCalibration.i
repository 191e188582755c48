// Hull-White calibration: calibration swaptions, the calibrator's fit on
// explicit inputs and its result with the per-swaption report. The fitted
// parameter set comes back as the proxy of its own class.
%{
#include "Finance/Calibration/CalibrationSwaption.h"
#include "Finance/Calibration/HullWhiteCalibrationResult.h"
#include "Finance/Calibration/HullWhiteCalibrator.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "Finance/Model/HullWhiteParametersPwConstCoeff.h"

// Hull-White parameters handed to Python as the proxy of their own class.
struct TessrinHullWhiteParametersPtr {
    std::shared_ptr<const Zureduzad::Finance::HullWhiteParameters> ptr;
};
%}

%include <std_unordered_map.i>

// -- hull-white-parameters downcast --
%typemap(out) TessrinHullWhiteParametersPtr {
    const std::shared_ptr<const Zureduzad::Finance::HullWhiteParameters>& p = $1.ptr;
    bool done = false;
    if (!p) {
        $result = SWIG_Py_Void();
        done = true;
    }
    %tessrin_downcast_candidate(Zureduzad::Finance::HullWhiteParametersConstCoeff)
    %tessrin_downcast_candidate(Zureduzad::Finance::HullWhiteParametersPwConstCoeff)
    %tessrin_downcast_candidate(Zureduzad::Finance::HullWhiteParameters)
}
// -- end of hull-white-parameters downcast --

%shared_ptr(Zureduzad::Finance::CalibrationSwaption)
%shared_ptr(Zureduzad::Finance::HullWhiteCalibrationResult)
%shared_ptr(Zureduzad::Finance::HullWhiteCalibrator)

%template(vectorCalibrationSwaptionPtr) std::vector<std::shared_ptr<const Zureduzad::Finance::CalibrationSwaption> >;
%template(mapSwapCurves)
    std::unordered_map<Zureduzad::Utilities::Period, std::shared_ptr<const Zureduzad::Finance::SwapCurve> >;

namespace Zureduzad {
namespace Finance {

%nodefaultctor CalibrationSwaption;
class CalibrationSwaption {
public:
    static std::shared_ptr<CalibrationSwaption> createSwaption(const ptime& valuationDate, const SwapIndex& swapIndex,
                                                               bool payer, const Zureduzad::Utilities::Period& swaptionExpiry,
                                                               const Zureduzad::Utilities::Period& swapLength,
                                                               double swapRate);
};

%feature("flatnested") HullWhiteCalibrationResult::SwaptionData;
%nodefaultctor HullWhiteCalibrationResult;
class HullWhiteCalibrationResult : public CalibrationResult {
public:
    struct SwaptionData {
        double marketPrice;
        double calibratedPrice;
        double marketVola;
        double calibratedVola;
    };
    virtual std::string getClassName() const;
    double getR2() const;
    std::vector<SwaptionData> getSwaptionData() const;
    size_t getNSwaptions() const;
    double getSwaptionMarketPrice(size_t i) const;
    double getSwaptionCalibratedPrice(size_t i) const;
    double getSwaptionMarketVola(size_t i) const;
    double getSwaptionCalibratedVola(size_t i) const;
    bool isConverged() const;
    const std::string& getSolverMessage() const;
};
%nodefaultctor HullWhiteCalibrationResult::SwaptionData;

%extend HullWhiteCalibrationResult {
    // The fitted parameter set as the proxy of its own class; None when unset.
    TessrinHullWhiteParametersPtr getParams() const { return TessrinHullWhiteParametersPtr{$self->getParams()}; }
}

class HullWhiteCalibrator : public BaseCalibrator {
public:
    HullWhiteCalibrator();
    virtual std::string getClassName() const;
};

%extend HullWhiteCalibrator {
    // method: 0 constant, 1 piecewise-constant kappa and sigma.
    std::shared_ptr<Zureduzad::Finance::HullWhiteCalibrationResult> calibrateImpl(
        int method, const ptime& calDate,
        const std::vector<std::shared_ptr<const Zureduzad::Finance::CalibrationSwaption> >& swaptions,
        const std::vector<double>& quotes, const std::vector<double>& weights,
        const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& discountCurve,
        const std::unordered_map<Zureduzad::Utilities::Period, std::shared_ptr<const Zureduzad::Finance::SwapCurve> >&
            swapCurves,
        const std::shared_ptr<const Zureduzad::Finance::HullWhiteCalibrationParameter>& param) const {
        return $self->calibrateImpl(static_cast<Zureduzad::Finance::HullWhiteCalibrator::Method>(method), calDate,
                                    swaptions, quotes, weights, discountCurve, swapCurves, param);
    }
}

}  // namespace Finance
}  // namespace Zureduzad

%template(vectorSwaptionData) std::vector<Zureduzad::Finance::HullWhiteCalibrationResult::SwaptionData>;
