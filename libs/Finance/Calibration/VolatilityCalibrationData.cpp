#include "Finance/Calibration/VolatilityCalibrationData.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

VolatilityCalibrationData::VolatilityCalibrationData() = default;

VolatilityCalibrationData::~VolatilityCalibrationData() = default;

void VolatilityCalibrationData::validateImpl() const {
    ZUR_REQUIRE(quoteTable, "VolatilityCalibrationData: no option quote table given for target " << targetId);
    ZUR_REQUIRE(fwdCurve, "VolatilityCalibrationData: no forward curve given for target " << targetId);
    ZUR_REQUIRE(dsc, "VolatilityCalibrationData: no discount curve given for target " << targetId);
    ZUR_REQUIRE(param, "VolatilityCalibrationData: no calibration parameter given for target " << targetId);
    param->validate();
}

}  // namespace Finance
}  // namespace Zureduzad
