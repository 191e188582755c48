// A forward calibration by ids: the underlying (equity or currency pair), its
// quote table (equity options or FX forward points), the id of the forward
// curve to build and the calibration parameter.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Calibration/CalibrationRequest.h"

namespace Zureduzad {
namespace Finance {

class ForwardCalibrationRequest : public CalibrationRequest {
public:
    // The id "CalibRequest_DEFAULT", calibration type FWD, empty ids.
    ForwardCalibrationRequest();
    explicit ForwardCalibrationRequest(const std::string& objId);
    ~ForwardCalibrationRequest() override;

    std::string getClassName() const override;

    std::string udlId;
    std::string quoteTableId;
    std::string targetId;
    std::string paramId;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("CalibrationRequest", cereal::base_class<CalibrationRequest>(this)), CEREAL_NVP(udlId),
           CEREAL_NVP(quoteTableId), CEREAL_NVP(targetId), CEREAL_NVP(paramId));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ForwardCalibrationRequest, 0)
