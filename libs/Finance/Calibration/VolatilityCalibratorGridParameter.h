// Settings of the arbitrage-free grid fit of a volatility surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Finance/Calibration/VolatilityCalibratorParameter.h"

namespace Zureduzad {
namespace Finance {

class VolatilityCalibratorGridParameter : public VolatilityCalibratorParameter {
public:
    VolatilityCalibratorGridParameter();
    // The shared defaults (a 120 x 60 implied-volatility grid, a default quote
    // filter) and the grid defaults below.
    explicit VolatilityCalibratorGridParameter(const std::string& id);

    std::string getClassName() const override;
    VolCalibType::Enum getCalibType() const override;
    // The shared checks, and every number of the grid a finite one; made on
    // reading too.
    void validate() const override;

    // Kind of optimisation problem the fit solves, and its tolerance.
    std::string problemType = "Quadratic";
    double solverEps = 1e-8;
    // Bounds of the volatilities on the grid.
    double minVol = 0.01;
    double maxVol = 2.0;
    // Non-zero: the fitted prices lean towards the bid.
    std::int32_t closeToBid = 0;
    // A strike grid from minStrike to maxStrike (moneyness) with nStrikes
    // points instead of the quoted strikes.
    bool useFixedGrid = false;
    double minStrike = 0.5;
    double maxStrike = 2.0;
    std::size_t nStrikes = 31;
    std::string strikeInterpolation = "LINEAR";
    std::size_t nSmoothingSteps = 0;
    // Slack allowed in the no-arbitrage conditions across strikes and expiries.
    double convexityCondition = 0.0;
    double calendarSpreadCondition = 0.0;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("VolatilityCalibratorParameter", cereal::base_class<VolatilityCalibratorParameter>(this)),
           CEREAL_NVP(problemType), CEREAL_NVP(solverEps), CEREAL_NVP(closeToBid), CEREAL_NVP(useFixedGrid),
           CEREAL_NVP(minVol), CEREAL_NVP(maxVol), CEREAL_NVP(strikeInterpolation), CEREAL_NVP(minStrike),
           CEREAL_NVP(maxStrike), CEREAL_NVP(nStrikes), CEREAL_NVP(nSmoothingSteps), CEREAL_NVP(convexityCondition),
           CEREAL_NVP(calendarSpreadCondition));
        if (Archive::is_loading::value) validate();
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilityCalibratorGridParameter, 0)
