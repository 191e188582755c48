// The inputs of one Hull-White calibration, gathered so that a dumped
// calibration replays from the file alone: the fit method, the swaptions with
// their quoted normal volatilities and weights (index-aligned), the discount
// curve, the swap curve of each floating tenor and the solver settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/unordered_map.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Calibration/BaseCalibrationData.h"
#include "Finance/Calibration/CalibrationSwaption.h"
#include "Finance/Calibration/HullWhiteCalibrationParameter.h"
#include "Finance/Definition/Period.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/SwapCurve.h"

namespace Zureduzad {
namespace Finance {

class HullWhiteCalibrationData : public BaseCalibrationData {
public:
    typedef std::unordered_map<Utilities::Period, std::shared_ptr<const SwapCurve>> SwapCurves;
    typedef std::vector<std::shared_ptr<const CalibrationSwaption>> Swaptions;

    // Archive constructor: the base's defaults, no inputs, the constant method.
    HullWhiteCalibrationData();
    HullWhiteCalibrationData(const boost::posix_time::ptime& calDate, std::int32_t method,
                             const std::vector<double>& quotes, const std::vector<double>& weights,
                             const Swaptions& swaptions, const std::shared_ptr<const DiscountCurve>& discountCurve,
                             const SwapCurves& swapCurves,
                             const std::shared_ptr<const HullWhiteCalibrationParameter>& param);
    ~HullWhiteCalibrationData() override;

    std::string getClassName() const override { return "HullWhiteCalibrationData"; }

    std::int32_t method_ = 0;
    std::vector<double> quotes_;
    std::vector<double> weights_;
    Swaptions swaptions_;
    std::shared_ptr<const DiscountCurve> discountCurve_;
    SwapCurves swapCurves_;
    std::shared_ptr<const HullWhiteCalibrationParameter> param_;

    // The base node first, without a key of its own.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BaseCalibrationData>(this), CEREAL_NVP(method_), CEREAL_NVP(quotes_),
           CEREAL_NVP(weights_), CEREAL_NVP(swaptions_), CEREAL_NVP(discountCurve_), CEREAL_NVP(swapCurves_),
           CEREAL_NVP(param_));
    }

protected:
    // Refuses what would leave the fit without an input: an empty discount
    // curve, parameter, swaption or swap curve. Lengths are the fit's check.
    void validateImpl() const override;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::HullWhiteCalibrationData, 0)
