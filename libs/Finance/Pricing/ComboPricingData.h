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

class LocalVolPdePricingData;

class ComboPricingData : public BasePricingData {
public:
    ComboPricingData();
    // The combination priced on the local-volatility PDE, one element per
    // member in member order (fewer elements leave the later members without
    // data, which validation refuses). Valuation date and request are those of
    // the first element. Each element is shared, not copied, and its spec
    // becomes its member as a barrier specification (empty when the member is
    // none). Refuses an empty combination, no elements, an empty element and
    // more elements than members, before anything changes.
    ComboPricingData(const std::shared_ptr<const ComboSpecification>& _spec,
                     const std::vector<std::shared_ptr<LocalVolPdePricingData> >& _pricingData);

    // Appends the data of the next member.
    void addPricingData(const std::shared_ptr<BasePricingData>& prData);

    // The elements as local-volatility PDE data, sharing them; raises when any
    // element is empty or of another class.
    std::vector<std::shared_ptr<LocalVolPdePricingData> > getLocalVolPdePricingData() const;

    std::shared_ptr<const BaseSpecification> getSpecification() const override { return spec; }

    std::shared_ptr<const ComboSpecification> spec;
    std::vector<std::shared_ptr<BasePricingData> > pricingData;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(spec), CEREAL_NVP(pricingData));
    }

protected:
    // The combination is set and does not hold itself; there is one element
    // per member; the data holds itself nowhere; every element is set,
    // belongs to its member (element i to member i) and validates.
    void validateImpl() const override;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ComboPricingData, 0)
