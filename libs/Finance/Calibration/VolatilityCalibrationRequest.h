// A volatility-surface calibration by ids: the underlying whose forward curve
// the fit uses, the option quote table, the id of the surface to build and
// the calibration parameter; the volatility type and the borrow ids are kept
// for callers and persisted, the fit does not read them.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Calibration/CalibrationRequest.h"

namespace Zureduzad {
namespace Finance {

class VolatilityCalibrationRequest : public CalibrationRequest {
public:
    // Archive constructor: the id "VOL_CALIB_REQUEST", calibration type OTHER,
    // no ids.
    VolatilityCalibrationRequest();
    // A request of calibration type VOLSURFACE under the id, no ids yet.
    explicit VolatilityCalibrationRequest(const std::string& objId);
    ~VolatilityCalibrationRequest() override;

    std::string getClassName() const override { return "VolatilityCalibrationRequest"; }
    Utilities::ObjectType::Enum getObjectType() const override;  // VOL_CALIB_REQUEST

    std::string udlId;
    std::string quoteTableId;
    std::string targetId;
    std::string paramId;
    std::string volType;
    std::string borrowId;
    std::string borrowParamId;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("CalibrationRequest", cereal::base_class<CalibrationRequest>(this)), CEREAL_NVP(udlId),
           CEREAL_NVP(quoteTableId), CEREAL_NVP(targetId), CEREAL_NVP(paramId), CEREAL_NVP(volType),
           CEREAL_NVP(borrowId), CEREAL_NVP(borrowParamId));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilityCalibrationRequest, 0)
