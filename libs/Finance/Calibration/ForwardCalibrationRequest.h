// A forward calibration by ids (ForwardCalibrationIds).
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

#include "Finance/Calibration/CalibrationRequest.h"
#include "Finance/Calibration/ForwardCalibrationIds.h"

namespace Zureduzad {
namespace Finance {

class ForwardCalibrationRequest : public CalibrationRequest, public ForwardCalibrationIds {
public:
    // The id "CalibRequest_DEFAULT", calibration type FWD, empty ids.
    ForwardCalibrationRequest();
    explicit ForwardCalibrationRequest(const std::string& objId);
    ~ForwardCalibrationRequest() override;

    std::string getClassName() const override;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("CalibrationRequest", cereal::base_class<CalibrationRequest>(this)));
        serializeIds(ar);
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ForwardCalibrationRequest, 0)
