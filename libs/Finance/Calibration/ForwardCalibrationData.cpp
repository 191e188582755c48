#include "Finance/Calibration/ForwardCalibrationData.h"

#include "Finance/MarketData/EquityOptionQuoteTable.h"
#include "Finance/MarketData/FxForwardQuoteTable.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

ForwardCalibrationData::ForwardCalibrationData() = default;

ForwardCalibrationData::~ForwardCalibrationData() = default;

void ForwardCalibrationData::validateImpl() const {
    ZUR_REQUIRE(quoteTable, "ForwardCalibrationData: no quote table given");
    ZUR_REQUIRE(dsc, "ForwardCalibrationData: no discount curve given");
    ZUR_REQUIRE(param, "ForwardCalibrationData: no ForwardCalibratorParameter given");
    param->validate();
    if (dynamic_cast<const FxForwardQuoteTable*>(quoteTable.get())) return;
    ZUR_REQUIRE(dynamic_cast<const EquityOptionQuoteTable*>(quoteTable.get()),
                "ForwardCalibrationData: quote table " << quoteTable->getObjectId() << " is a "
                                                       << quoteTable->getClassName()
                                                       << ", neither an equity option nor an FX forward quote table");
    ZUR_REQUIRE(fwdCurve, "ForwardCalibrationData: no forward curve given for the equity option quote table "
                              << quoteTable->getObjectId());
}

}  // namespace Finance
}  // namespace Zureduzad
