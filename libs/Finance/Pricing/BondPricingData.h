// Inputs of the bond pricer: the bond, the curve discounting its cash flows,
// the curve projecting its floating coupons, the issuer's survival and
// recovery curves (JLT credit model only), the model switch and the rate
// already fixed for a running floating coupon.
#pragma once

#include <cstdint>
#include <limits>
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
    // Every pointer empty, pastFixing not given and no pricer name: the framework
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
    // valuation date, used when the data's fixings hold no row of that day.
    // Not a number (the default) means not given: such a coupon is then
    // refused rather than priced at 0 % (0.0 set by hand is a fixing of 0 %).
    // Kept with the data (version 1 on, a JSON file holding NaN when not
    // given) so a dump prices the running coupon as the original did.
    double pastFixing = std::numeric_limits<double>::quiet_NaN();

    // One serialize for both directions (the base class has one): version 1
    // writes pastFixing last; a version-0 archive, which never held it,
    // reads as not given.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(spec), CEREAL_NVP(discountCurve),
           CEREAL_NVP(fixingCurve), CEREAL_NVP(sc), CEREAL_NVP(recoveryCurve), CEREAL_NVP(param));
        if (Archive::is_saving::value || version >= 1)
            ar(CEREAL_NVP(pastFixing));
        else
            pastFixing = std::numeric_limits<double>::quiet_NaN();
    }

protected:
    // spec, discountCurve and param; with the JLT model also sc,
    // recoveryCurve and, for a floating-rate bond, fixingCurve.
    void validateImpl() const override;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::BondPricingData, 1)
