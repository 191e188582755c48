// What a yield-curve calibration returns: the curves it built, by name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <cereal/types/base_class.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Calibration/CalibrationResult.h"
#include "Finance/MarketData/DiscountCurve.h"

namespace Zureduzad {
namespace Finance {

class YieldCurveCalibrationResult : public CalibrationResult {
public:
    typedef std::map<std::string, std::shared_ptr<DiscountCurve>> Curves;

    // The id "CalibResult_DEFAULT", no curves.
    YieldCurveCalibrationResult();
    // The id "CalibResult_DEFAULT" and the curves given (held, not copied).
    explicit YieldCurveCalibrationResult(const std::shared_ptr<Curves>& curves);
    ~YieldCurveCalibrationResult() override;

    std::string getClassName() const override { return "YieldCurveCalibrationResult"; }

    std::shared_ptr<Curves> curves_;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("CalibrationResult", cereal::base_class<CalibrationResult>(this)), CEREAL_NVP(curves_));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::YieldCurveCalibrationResult, 0)
