#include "Finance/Calibration/HullWhiteCalibrationResult.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

const char* const HullWhiteCalibrationResult::kNoVerdict = "no solver verdict: not known to have converged";

HullWhiteCalibrationResult::HullWhiteCalibrationResult() = default;

HullWhiteCalibrationResult::HullWhiteCalibrationResult(const std::shared_ptr<const HullWhiteParameters>& params,
                                                       double r2, const std::vector<SwaptionData>& swaptionData)
    : params_(params), r2_(r2), swaptionData_(swaptionData) {}

HullWhiteCalibrationResult::~HullWhiteCalibrationResult() = default;

std::map<std::string, double> HullWhiteCalibrationResult::getResultForRegression() const {
    ZUR_THROW("Not yet implemented.");
}

const HullWhiteCalibrationResult::SwaptionData& HullWhiteCalibrationResult::swaption(std::size_t i) const {
    ZUR_REQUIRE(i < swaptionData_.size(), "HullWhiteCalibrationResult: swaption index "
                                              << i << " out of range (" << swaptionData_.size() << " swaptions)");
    return swaptionData_[i];
}

double HullWhiteCalibrationResult::getSwaptionMarketPrice(std::size_t i) const { return swaption(i).marketPrice; }

double HullWhiteCalibrationResult::getSwaptionCalibratedPrice(std::size_t i) const {
    return swaption(i).calibratedPrice;
}

double HullWhiteCalibrationResult::getSwaptionMarketVola(std::size_t i) const { return swaption(i).marketVola; }

double HullWhiteCalibrationResult::getSwaptionCalibratedVola(std::size_t i) const {
    return swaption(i).calibratedVola;
}

}  // namespace Finance
}  // namespace Zureduzad
