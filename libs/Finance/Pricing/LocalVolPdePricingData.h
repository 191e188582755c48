// Inputs of the local-volatility PDE pricer: the product as a barrier
// specification, the volatility surface of its underlying (whose forward curve
// and day counter are the pricing's forward and time measure), the discount
// curve, the grid and bump settings and, for a quanto product, the FX
// volatility with the quanto correlation. An empty fxVol with qtoCorr 0 marks
// a product that is not quanto.
#pragma once

#include <memory>
#include <string>

#include <cereal/types/memory.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Specification/BarrierSpecification.h"

namespace Zureduzad {
namespace Finance {

class LocalVolPdePricingData : public BasePricingData {
public:
    // Every member empty, qtoCorr 0 and the pricer "LocalVolPdePricer", so that
    // data built by hand is priced by the local-volatility PDE pricer.
    LocalVolPdePricingData();
    ~LocalVolPdePricingData() override;

    std::string getClassName() const override { return "LocalVolPdePricingData"; }
    std::shared_ptr<const BaseSpecification> getSpecification() const override { return spec; }

    std::shared_ptr<const BarrierSpecification> spec;
    std::shared_ptr<const VolatilitySurface> vol;
    std::shared_ptr<const DiscountCurve> dsc;
    std::shared_ptr<const PdePricingParameter> param;
    std::shared_ptr<const VolatilitySurface> fxVol;
    double qtoCorr = 0.0;

    // The base part goes without a name of its own (written as "value0").
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(spec), CEREAL_NVP(vol), CEREAL_NVP(dsc),
           CEREAL_NVP(param), CEREAL_NVP(fxVol), CEREAL_NVP(qtoCorr));
    }

protected:
    // spec, vol, dsc and param must be set, checked in this order, and qtoCorr
    // must be finite; fxVol is optional.
    void validateImpl() const override;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::LocalVolPdePricingData, 0)
