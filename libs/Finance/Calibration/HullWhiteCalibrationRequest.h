// A Hull-White calibration by ids: the swaption quote table (by number), the
// calibration parameter, the discount curve, the swap curve of each floating
// tenor (by swap-index id) and the fit method (0 constant, 1 piecewise
// constant kappa and sigma).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/unordered_map.hpp>

#include "Finance/Calibration/CalibrationRequest.h"
#include "Finance/Definition/Period.h"

namespace Zureduzad {
namespace Finance {

class HullWhiteCalibrationRequest : public CalibrationRequest {
public:
    // The id "CalibRequest_DEFAULT", calibration type HULLWHITE, empty ids,
    // quote table 0 and the constant method.
    HullWhiteCalibrationRequest();
    ~HullWhiteCalibrationRequest() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // HULLWHITE_CALIB_REQUEST

    std::int32_t calibrationSetId_ = 0;
    std::string paramId_;
    std::string discountCurveId_;
    std::unordered_map<Utilities::Period, std::string> swapCurveIds_;
    std::int32_t method_ = 0;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("CalibrationRequest", cereal::base_class<CalibrationRequest>(this)),
           CEREAL_NVP(calibrationSetId_), CEREAL_NVP(paramId_), CEREAL_NVP(discountCurveId_),
           CEREAL_NVP(swapCurveIds_), CEREAL_NVP(method_));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::HullWhiteCalibrationRequest, 0)
