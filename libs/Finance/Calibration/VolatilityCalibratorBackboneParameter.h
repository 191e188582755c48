// Settings of the volatility backbone fit: exactly those of the SSVI fit.
#pragma once

#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"

namespace Zureduzad {
namespace Finance {

class VolatilityCalibratorBackboneParameter : public VolatilityCalibratorSSVIParameter {
public:
    // The SSVI defaults under the id "VolatilityCalibratorBackboneParameter_DEFAULT".
    VolatilityCalibratorBackboneParameter();

    std::string getClassName() const override;
    VolCalibType::Enum getCalibType() const override;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("VolatilityCalibratorSSVIParameter",
                            cereal::base_class<VolatilityCalibratorSSVIParameter>(this)));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilityCalibratorBackboneParameter, 0)
