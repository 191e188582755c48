// The inputs of one volatility-surface calibration, gathered so that a dumped
// calibration replays from the file alone: the option quotes, the forward and
// discount curves, an optional start surface, the fit settings and the id of
// the surface to build.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Calibration/BaseCalibrationData.h"
#include "Finance/Calibration/VolatilityCalibratorParameter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/EquityOptionQuoteTable.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"

namespace Zureduzad {
namespace Finance {

class VolatilityCalibrationData : public BaseCalibrationData {
public:
    // Archive constructor: no date, no calibrator name, no inputs.
    VolatilityCalibrationData();
    ~VolatilityCalibrationData() override;

    std::string getClassName() const override { return "VolatilityCalibrationData"; }

    std::shared_ptr<const EquityOptionQuoteTable> quoteTable;
    std::shared_ptr<const ForwardCurve> fwdCurve;
    std::shared_ptr<const DiscountCurve> dsc;
    std::shared_ptr<const VolatilitySurface> startVol;  // may be empty
    std::shared_ptr<const VolatilityCalibratorParameter> param;
    std::string targetId;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseCalibrationData", cereal::base_class<BaseCalibrationData>(this)),
           CEREAL_NVP(quoteTable), CEREAL_NVP(fwdCurve), CEREAL_NVP(dsc), CEREAL_NVP(startVol), CEREAL_NVP(param),
           CEREAL_NVP(targetId));
    }

protected:
    // Refuses data without quote table, forward curve, discount curve or
    // parameter; the start surface may be missing.
    void validateImpl() const override;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilityCalibrationData, 0)
