// What a yield-curve calibration builds: the curves with their bootstrap
// settings, the interest-rate quote table (by its number, looked up under its
// decimal text) and the bootstrapper's parameter.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <cereal/types/base_class.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Calibration/CalibrationRequest.h"
#include "Finance/Calibration/YieldCurveCalibrator.h"

namespace Zureduzad {
namespace Finance {

class YieldCurveCalibRequest : public CalibrationRequest {
public:
    // The id "CalibRequest_DEFAULT", type YIELDCURVES, no curves, no parameter id, quote table 0.
    YieldCurveCalibRequest();
    ~YieldCurveCalibRequest() override;

    std::string getClassName() const override { return "YieldCurveCalibRequest"; }
    Utilities::ObjectType::Enum getObjectType() const override;  // YC_CAL_REQUEST

    std::int32_t calibrationSetId_ = 0;
    std::string paramId_;
    // Curve name -> its settings; the keys are the curves returned.
    std::shared_ptr<YieldCurveCalibrator::CurveParams> curveParams_;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("CalibrationRequest", cereal::base_class<CalibrationRequest>(this)),
           CEREAL_NVP(curveParams_), CEREAL_NVP(paramId_), CEREAL_NVP(calibrationSetId_));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::YieldCurveCalibRequest, 0)
