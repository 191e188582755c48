// The outcome of a Hull-White calibration: the fitted parameter set
// (constant or piecewise-constant kappa and sigma), the sum of squared price
// errors and, per swaption in calibration order, market and model prices and
// volatilities, with the solver's verdict on the fit and which parameters
// the quotes determined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Calibration/CalibrationResult.h"
#include "Finance/Model/HullWhiteParameters.h"

namespace Zureduzad {
namespace Finance {

class HullWhiteCalibrationResult : public CalibrationResult {
public:
    struct SwaptionData {
        double marketPrice = 0.0;
        double calibratedPrice = 0.0;  // the model price
        double marketVola = 0.0;       // the quoted normal volatility
        double calibratedVola = 0.0;   // the normal volatility of the model price

        template <class Archive>
        void serialize(Archive& ar, const std::uint32_t /*version*/) {
            ar(CEREAL_NVP(marketPrice), CEREAL_NVP(calibratedPrice), CEREAL_NVP(marketVola),
               CEREAL_NVP(calibratedVola));
        }
    };

    // One kappa or sigma of the fit, by the time from which it holds (in the
    // curve's years; the last one holds on for ever), the number of swaptions
    // whose prices it moves, and whether the quotes determined it. One that
    // no quote reaches, or whose effect on the prices the parameters before
    // it already give, was held at its start value instead of fitted.
    struct ParameterFit {
        std::string parameter;     // "kappa" or "sigma"
        double start = 0.0;        // the time from which it holds
        std::uint32_t reachedBy = 0;
        bool fitted = false;
        double value = 0.0;        // the fitted or held value

        // "kappa from 10 years", and " on" for the last of its kind.
        std::string describe(bool last) const;

        template <class Archive>
        void serialize(Archive& ar, const std::uint32_t /*version*/) {
            ar(CEREAL_NVP(parameter), CEREAL_NVP(start), CEREAL_NVP(reachedBy), CEREAL_NVP(fitted), CEREAL_NVP(value));
        }
    };

    // The id "CalibResult_DEFAULT", no parameters, no swaptions.
    HullWhiteCalibrationResult();
    HullWhiteCalibrationResult(const std::shared_ptr<const HullWhiteParameters>& params, double r2,
                               const std::vector<SwaptionData>& swaptionData);
    ~HullWhiteCalibrationResult() override;

    std::string getClassName() const override { return "HullWhiteCalibrationResult"; }
    // Raises "Not yet implemented.".
    std::map<std::string, double> getResultForRegression() const override;
    // R² and the four numbers of each swaption.
    std::string firstNonFinite() const override;

    const std::shared_ptr<const HullWhiteParameters>& getParams() const { return params_; }
    double getR2() const { return r2_; }
    std::vector<SwaptionData> getSwaptionData() const { return swaptionData_; }
    std::size_t getNSwaptions() const { return swaptionData_.size(); }
    // Fields of swaption i; an index from getNSwaptions() on raises.
    double getSwaptionMarketPrice(std::size_t i) const;
    double getSwaptionCalibratedPrice(std::size_t i) const;
    double getSwaptionMarketVola(std::size_t i) const;
    double getSwaptionCalibratedVola(std::size_t i) const;

    // Whether the least-squares solver reported convergence, and its own
    // account of how it stopped. A result made without a verdict, and one
    // read from a file written before the verdict was stored, is not known
    // to have converged.
    bool isConverged() const { return converged_; }
    const std::string& getSolverMessage() const { return solverMessage_; }
    // A verdict of convergence needs a sum of squared errors that is a finite
    // number of at least 0; another one is refused and nothing is changed.
    void setSolverOutcome(bool converged, const std::string& message);
    // Raises when the result claims convergence with a sum of squared errors
    // r2_ that is not a finite number of at least 0; reading runs it.
    void checkVerdict() const;

    // Every kappa, then every sigma, in time order; empty for a result read
    // from a file written before the record was kept.
    const std::vector<ParameterFit>& getParameterFits() const { return parameterFits_; }
    void setParameterFits(const std::vector<ParameterFit>& fits) { parameterFits_ = fits; }
    // The parameters held at their start values, described as by
    // ParameterFit::describe; empty when the quotes determined every one.
    std::vector<std::string> getUndeterminedParameters() const;

    std::shared_ptr<const HullWhiteParameters> params_;
    double r2_ = 0.0;
    std::vector<SwaptionData> swaptionData_;

    static const char* const kNoVerdict;

    // Version 1 adds the verdict and the solver's message, version 2 the
    // record of the fitted and held parameters.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        ar(cereal::make_nvp("CalibrationResult", cereal::base_class<CalibrationResult>(this)), CEREAL_NVP(params_),
           CEREAL_NVP(r2_), CEREAL_NVP(swaptionData_));
        if (Archive::is_saving::value || version >= 1) {
            ar(CEREAL_NVP(converged_), CEREAL_NVP(solverMessage_));
            if (Archive::is_loading::value) checkVerdict();
        } else {
            converged_ = false;
            solverMessage_ = kNoVerdict;
        }
        if (Archive::is_saving::value || version >= 2) ar(CEREAL_NVP(parameterFits_));
    }

private:
    const SwaptionData& swaption(std::size_t i) const;
    // Raises when the verdict `converged` is not borne out by r2_.
    void checkVerdict(bool converged) const;

    bool converged_ = false;
    std::string solverMessage_ = kNoVerdict;
    std::vector<ParameterFit> parameterFits_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::HullWhiteCalibrationResult, 2)
CEREAL_CLASS_VERSION(Zureduzad::Finance::HullWhiteCalibrationResult::ParameterFit, 0)
CEREAL_CLASS_VERSION(Zureduzad::Finance::HullWhiteCalibrationResult::SwaptionData, 0)
