// The inputs of one forward calibration, gathered so that a dumped
// calibration replays from the file alone: the quote table (equity options or
// FX forward points), the discount curve, the forward curve whose spot,
// rates and dividends the calibrated forward keeps (equities only), the
// settings and the id of the forward curve to build.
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
#include "Finance/Calibration/ForwardCalibratorParameter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/QuoteTable.h"

namespace Zureduzad {
namespace Finance {

class ForwardCalibrationData : public BaseCalibrationData {
public:
    // Archive constructor: the base's defaults, no inputs.
    ForwardCalibrationData();
    ~ForwardCalibrationData() override;

    std::string getClassName() const override { return "ForwardCalibrationData"; }

    std::shared_ptr<const QuoteTable> quoteTable;
    std::shared_ptr<const ForwardCurve> fwdCurve;
    std::shared_ptr<const DiscountCurve> dsc;
    std::shared_ptr<const ForwardCalibratorParameter> param;
    std::string targetId;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseCalibrationData", cereal::base_class<BaseCalibrationData>(this)),
           CEREAL_NVP(quoteTable), CEREAL_NVP(fwdCurve), CEREAL_NVP(dsc), CEREAL_NVP(param), CEREAL_NVP(targetId));
    }

protected:
    // Refuses what would leave the calibration without an input: no quote
    // table, discount curve or parameter, a quote table of another kind, an
    // equity table without forward curve, or invalid settings.
    void validateImpl() const override;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ForwardCalibrationData, 0)
