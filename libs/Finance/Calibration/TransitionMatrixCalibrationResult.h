// The outcome of a rating-transition calibration: the calibrated transition.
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

    std::shared_ptr<RatingTransitionBase> transitionMatrix;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("CalibrationResult", cereal::base_class<CalibrationResult>(this)),
           CEREAL_NVP(transitionMatrix));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::TransitionMatrixCalibrationResult, 0)
