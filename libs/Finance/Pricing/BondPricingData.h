// Inputs of the bond pricer: the bond, the curve discounting its cash flows,
// the curve projecting its floating coupons, the issuer's survival and
// recovery curves (JLT credit model only), the model switch and the rate
// already fixed for a running floating coupon.
#pragma once

#include <cstdint>
#include <memory>

#include <cereal/types/memory.hpp>

#include "Finance/MarketData/BaseDatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/BondPricingParameter.h"
#include "Finance/Specification/BondSpecification.h"

namespace Zureduzad {
namespace Finance {

class BondPricingData : public BasePricingData {
public:
    // Every pointer empty, pastFixing 0 and no pricer name: the framework
    // names the pricer after gathering, an archive supplies it when read.
    BondPricingData() = default;

    std::string getClassName() const override { return "BondPricingData"; }
    std::shared_ptr<const BaseSpecification> getSpecification() const override { return spec; }

    std::shared_ptr<const BondSpecification> spec;
    std::shared_ptr<const DiscountCurve> discountCurve;
    // Projects the floating coupons; empty for a bond without them.
    std::shared_ptr<const DiscountCurve> fixingCurve;
    // Survival probabilities and recovery of the issuer: JLT model only.
    std::shared_ptr<const SurvivalCurve> sc;
    std::shared_ptr<const BaseDatedCurve> recoveryCurve;
    std::shared_ptr<const BondPricingParameter> param;
    // The rate fixed for a floating coupon whose fixing date lies before the
    // valuation date; kept with the data (version 1 on) so a dump prices the
    // running coupon as the original did. Archives of version 0 read as 0.
    double pastFixing = 0.0;

    // One serialize for both directions (the base class has one): version 1
    // writes pastFixing last; a version-0 archive reads without it, as 0.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(spec), CEREAL_NVP(discountCurve),
           CEREAL_NVP(fixingCurve), CEREAL_NVP(sc), CEREAL_NVP(recoveryCurve), CEREAL_NVP(param));
        if (Archive::is_saving::value || version >= 1)
            ar(CEREAL_NVP(pastFixing));
        else
            pastFixing = 0.0;
    }

protected:
    // spec, discountCurve and param; with the JLT model also sc,
    // recoveryCurve and, for a floating-rate bond, fixingCurve.
    void validateImpl() const override;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::BondPricingData, 1)
