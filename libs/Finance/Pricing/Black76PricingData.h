// Inputs of the Black-76 pricer: the European option, the volatility surface
// of its underlying (whose forward curve is the pricing's forward), the
// discount curve and the bump and spline parameters.
#pragma once

#include <memory>

#include <cereal/types/memory.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/PricingParameter.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"

namespace Zureduzad {
namespace Finance {

class Black76PricingData : public BasePricingData {
public:
    Black76PricingData();

    std::shared_ptr<const BaseSpecification> getSpecification() const override { return spec; }

    std::shared_ptr<const EuropeanVanillaSpecification> spec;
    std::shared_ptr<const VolatilitySurface> vol;
    std::shared_ptr<const DiscountCurve> dsc;
    std::shared_ptr<const PricingParameter> param;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(spec), CEREAL_NVP(vol), CEREAL_NVP(dsc),
           CEREAL_NVP(param));
    }

protected:
    // All four members must be set.
    void validateImpl() const override;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::Black76PricingData, 0)
