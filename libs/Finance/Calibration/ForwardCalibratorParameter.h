// Settings of the forward calibration from option quotes: which strikes count
// as near the money, and how often the choice of strikes and the forward are
// refined before they must agree.
//
// A strike K of an expiry t years away scores |ln(K / F)| / (scaler * sqrt(t))
// against the current forward F: its distance from the money in standard
// deviations of a log-normal spread of `scaler`. The strikes scoring at most
// atmScoreMax give the next forward; the search stops when the chosen strikes
// repeat, and raises when they still change after maxIter rounds.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/types/base_class.hpp>

#include "Utilities/BaseParameter.h"

namespace Zureduzad {
namespace Finance {

class ForwardCalibratorParameter : public Utilities::BaseParameter {
public:
    static const char* const defaultName;  // "ForwardCalibratorParameter_DEFAULT"

    // The id defaultName and the defaults below.
    ForwardCalibratorParameter();
    explicit ForwardCalibratorParameter(const std::string& id);

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // CALIBRATION_PARAMETER

    // Raises unless scaler is positive and finite, atmScoreMax not negative
    // and finite, and maxIter at least 1.
    void validate() const override;

    // Log-normal spread (a volatility) that makes moneyness a score.
    double scaler = 0.2;
    // Largest score of a strike that takes part in the forward.
    double atmScoreMax = 1.0;
    // Largest number of rounds of choosing strikes.
    std::uint64_t maxIter = 20;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseParameter", cereal::base_class<Utilities::BaseParameter>(this)), CEREAL_NVP(scaler),
           CEREAL_NVP(atmScoreMax), CEREAL_NVP(maxIter));
        if (Archive::is_loading::value) validate();
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ForwardCalibratorParameter, 0)
