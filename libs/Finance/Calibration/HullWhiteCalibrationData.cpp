#include "Finance/Calibration/HullWhiteCalibrationData.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

HullWhiteCalibrationData::HullWhiteCalibrationData() = default;

HullWhiteCalibrationData::HullWhiteCalibrationData(const boost::posix_time::ptime& calDate, std::int32_t method,
                                                   const std::vector<double>& quotes,
                                                   const std::vector<double>& weights, const Swaptions& swaptions,
                                                   const std::shared_ptr<const DiscountCurve>& discountCurve,
                                                   const SwapCurves& swapCurves,
                                                   const std::shared_ptr<const HullWhiteCalibrationParameter>& param)
    : method_(method),
      quotes_(quotes),
      weights_(weights),
      swaptions_(swaptions),
      discountCurve_(discountCurve),
      swapCurves_(swapCurves),
      param_(param) {
    this->calDate = calDate;
}

HullWhiteCalibrationData::~HullWhiteCalibrationData() = default;

void HullWhiteCalibrationData::validateImpl() const {
    ZUR_REQUIRE(discountCurve_, "HullWhiteCalibrationData: no discount curve given");
    ZUR_REQUIRE(param_, "HullWhiteCalibrationData: no HullWhiteCalibrationParameter given");
    param_->validate();
    for (std::size_t i = 0; i < swaptions_.size(); ++i)
        ZUR_REQUIRE(swaptions_[i], "HullWhiteCalibrationData: swaption " << i << " is empty");
    for (const auto& entry : swapCurves_)
        ZUR_REQUIRE(entry.second, "HullWhiteCalibrationData: the swap curve of tenor "
                                      << CalibrationSwaption::tenorText(entry.first) << " is empty");
}

}  // namespace Finance
}  // namespace Zureduzad
