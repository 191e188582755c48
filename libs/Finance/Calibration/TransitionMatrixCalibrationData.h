// Everything a rating-transition calibration needs: per quoted bond (by ISIN)
// its pricing data and (bid, ask) quote, the rating of every issuer, the
// calibration parameter and the reference rating transition. The data is
// persisted, so a dump file calibrates again without any manager.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/utility.hpp>

#include "Finance/Calibration/BaseCalibrationData.h"
#include "Finance/Calibration/TransitionMatrixCalibrationParameter.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/RatingTransitionBase.h"
#include "Finance/Pricing/BasePricingData.h"

namespace Zureduzad {
namespace Finance {

class TransitionMatrixCalibrationData : public BaseCalibrationData {
public:
    TransitionMatrixCalibrationData() = default;

    std::map<std::string, std::shared_ptr<BasePricingData>> bondPricingData;
    std::map<std::string, std::pair<double, double>> bondQuotes;
    std::map<std::string, std::shared_ptr<const Rating>> issuerRatings;
    std::shared_ptr<const TransitionMatrixCalibrationParameter> calibrationParameter;
    std::string transitionMatrixId;
    std::shared_ptr<const RatingTransitionBase> refTransition;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseCalibrationData", cereal::base_class<BaseCalibrationData>(this)),
           CEREAL_NVP(bondPricingData), CEREAL_NVP(bondQuotes), CEREAL_NVP(issuerRatings),
           CEREAL_NVP(calibrationParameter), CEREAL_NVP(transitionMatrixId), CEREAL_NVP(refTransition));
    }

protected:
    // Any content is accepted: the calibrator checks what it uses.
    void validateImpl() const override {}
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::TransitionMatrixCalibrationData, 0)
