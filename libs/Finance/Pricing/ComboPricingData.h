// Inputs of the combination pricer: the combination and one complete
// pricing-data object per member, in member order, so that a dumped
// combination can be priced again from the file alone.
#pragma once

#include <memory>
#include <vector>

#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Specification/ComboSpecification.h"

namespace Zureduzad {
namespace Finance {

class ComboPricingData : public BasePricingData {
public:
    ComboPricingData();

    // Appends the data of the next member.
    void addPricingData(const std::shared_ptr<BasePricingData>& prData);

    std::shared_ptr<const ComboSpecification> spec;
    std::vector<std::shared_ptr<BasePricingData> > pricingData;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(spec), CEREAL_NVP(pricingData));
    }

protected:
    // The combination is set, there is one element per member, no element is
    // empty and every element validates.
    void validateImpl() const override;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ComboPricingData, 0)
