// The stored form of a forward calibration request: kept in an object store
// under the object type FWD_CALIB_REQUEST, with the same ids as
// ForwardCalibrationRequest, which the calibrator reads from either.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Calibration/CalibrationRequest.h"

namespace Zureduzad {
namespace Finance {

class ForwardCalibrationDatabaseRequest : public CalibrationRequest {
public:
    // The id "CalibRequest_DEFAULT", calibration type FWD, empty ids.
    ForwardCalibrationDatabaseRequest();
    explicit ForwardCalibrationDatabaseRequest(const std::string& objId);
    ~ForwardCalibrationDatabaseRequest() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // FWD_CALIB_REQUEST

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

CEREAL_CLASS_VERSION(Zureduzad::Finance::ForwardCalibrationDatabaseRequest, 0)
