// The outcome of a forward calibration: the calibrated forward curve and the
// borrow curve implied by it (for a currency pair, the discount curve of the
// base currency).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Calibration/CalibrationResult.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/ForwardCurve.h"

namespace Zureduzad {
namespace Finance {

class ForwardCalibrationResult : public CalibrationResult {
public:
    // The id "CalibResult_DEFAULT", no curves.
    ForwardCalibrationResult();
    explicit ForwardCalibrationResult(const std::string& objId);
    ~ForwardCalibrationResult() override;

    std::string getClassName() const override { return "ForwardCalibrationResult"; }

    std::shared_ptr<const DiscountCurve> bc;
    std::shared_ptr<const ForwardCurve> fwd;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("CalibrationResult", cereal::base_class<CalibrationResult>(this)), CEREAL_NVP(bc),
           CEREAL_NVP(fwd));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ForwardCalibrationResult, 0)
