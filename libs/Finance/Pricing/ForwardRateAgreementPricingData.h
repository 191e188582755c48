// Inputs of the FRA pricer: the agreement, the curve that discounts its
// settlement and the curve that projects its reference rate.
#pragma once

#include <cstdint>
#include <memory>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Specification/ForwardRateAgreementSpecification.h"

namespace Zureduzad {
namespace Finance {

class ForwardRateAgreementPricingData : public BasePricingData {
public:
    ForwardRateAgreementPricingData() = default;

    std::shared_ptr<const BaseSpecification> getSpecification() const override { return spec; }

    std::shared_ptr<const DiscountCurve> discountCurve;
    std::shared_ptr<const DiscountCurve> forwardCurve;
    std::shared_ptr<const ForwardRateAgreementSpecification> spec;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(discountCurve), CEREAL_NVP(forwardCurve),
           CEREAL_NVP(spec));
    }

protected:
    // spec, discountCurve and forwardCurve must be set, in this order.
    void validateImpl() const override;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ForwardRateAgreementPricingData, 0)
