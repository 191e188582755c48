// The inputs of one yield-curve calibration: the bootstrap instruments that
// have a quote, their mid quotes and the bootstrapper's parameter. A dump of
// it is enough to run the calibration again.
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

#include "Finance/Calibration/BaseCalibrationData.h"
#include "Finance/Calibration/BootstrapInstrument.h"
#include "Finance/Calibration/YieldCurveCalibrationParameter.h"

namespace Zureduzad {
namespace Finance {

class YieldCurveCalibrationData : public BaseCalibrationData {
public:
    // No date, calibrator, request, quotes, instruments or parameter.
    YieldCurveCalibrationData();
    ~YieldCurveCalibrationData() override;

    std::string getClassName() const override { return "YieldCurveCalibrationData"; }

    // Instrument id -> mid quote.
    std::map<std::string, double> quotes;
    // Instrument id -> instrument; the same ids as quotes.
    std::map<std::string, std::shared_ptr<const BootstrapInstrument>> instruments;
    std::shared_ptr<const YieldCurveCalibrationParameter> param;

    // The base without a name of its own.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BaseCalibrationData>(this), CEREAL_NVP(quotes), CEREAL_NVP(instruments),
           CEREAL_NVP(param));
    }

protected:
    // No checks of its own: the calibrator checks what it uses.
    void validateImpl() const override {}
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::YieldCurveCalibrationData, 0)
