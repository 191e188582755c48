// The stored form of a forward calibration request: kept in an object store
// under the object type FWD_CALIB_REQUEST, with the same ids as
// ForwardCalibrationRequest, which the calibrator reads from either.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

#include "Finance/Calibration/CalibrationRequest.h"
#include "Finance/Calibration/ForwardCalibrationIds.h"

namespace Zureduzad {
namespace Finance {

class ForwardCalibrationDatabaseRequest : public CalibrationRequest, public ForwardCalibrationIds {
public:
    // The id "CalibRequest_DEFAULT", calibration type FWD, empty ids.
    ForwardCalibrationDatabaseRequest();
    explicit ForwardCalibrationDatabaseRequest(const std::string& objId);
    ~ForwardCalibrationDatabaseRequest() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // FWD_CALIB_REQUEST

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("CalibrationRequest", cereal::base_class<CalibrationRequest>(this)));
        serializeIds(ar);
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ForwardCalibrationDatabaseRequest, 0)
