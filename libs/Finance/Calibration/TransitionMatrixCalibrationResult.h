// The outcome of a rating-transition calibration: the calibrated transition
// and the solver's verdict on its fit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Calibration/CalibrationResult.h"
#include "Finance/MarketData/RatingTransitionBase.h"

namespace Zureduzad {
namespace Finance {

class TransitionMatrixCalibrationResult : public CalibrationResult {
public:
    // The id "CalibResult_DEFAULT" and no transition.
    TransitionMatrixCalibrationResult() = default;

    std::string getClassName() const override { return "TransitionMatrixCalibrationResult"; }
    // Raises "Not yet implemented.".
    std::map<std::string, double> getResultForRegression() const override;

    // Whether the least-squares fit of every time slice converged, and an
    // account of those that did not. A result made without a verdict, and one
    // read from a file written before the verdict was stored, is not known to
    // have converged.
    bool isConverged() const { return converged_; }
    const std::string& getSolverMessage() const { return solverMessage_; }
    void setSolverOutcome(bool converged, const std::string& message) {
        converged_ = converged;
        solverMessage_ = message;
    }

    std::shared_ptr<RatingTransitionBase> transitionMatrix;

    static const char* const kNoVerdict;

    // Version 1 adds the verdict and the message.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        ar(cereal::make_nvp("CalibrationResult", cereal::base_class<CalibrationResult>(this)),
           CEREAL_NVP(transitionMatrix));
        if (Archive::is_saving::value || version >= 1) {
            ar(CEREAL_NVP(converged_), CEREAL_NVP(solverMessage_));
        } else {
            converged_ = false;
            solverMessage_ = kNoVerdict;
        }
    }

private:
    bool converged_ = false;
    std::string solverMessage_ = kNoVerdict;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::TransitionMatrixCalibrationResult, 1)
