// A rating-transition calibration request: the bond quote table, the
// reference rating transition and the calibration parameter, all by id.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Calibration/CalibrationRequest.h"

namespace Zureduzad {
namespace Finance {

class TransitionMatrixCalibrationRequest : public CalibrationRequest {
public:
    static const char* const defaultName;  // "TransitionMatrixCalibRequest_DEFAULT"

    // The id defaultName, calibration type OTHER (an archive supplies the
    // real one), no dump and empty ids.
    TransitionMatrixCalibrationRequest();

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;

    std::string calibrationSetId_;    // the BondQuoteTable
    std::string transitionMatrixId_;  // the reference RatingTransitionBase
    std::string paramId_;             // the TransitionMatrixCalibrationParameter
    std::string bondPricingParameter_;

    // Written in another order than declared: the pricing parameter first.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("CalibrationRequest", cereal::base_class<CalibrationRequest>(this)),
           CEREAL_NVP(bondPricingParameter_), CEREAL_NVP(paramId_), CEREAL_NVP(calibrationSetId_),
           CEREAL_NVP(transitionMatrixId_));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::TransitionMatrixCalibrationRequest, 0)
