// Switches of the bond pricer.
#pragma once

#include "Finance/Pricing/PricingParameter.h"

namespace Zureduzad {
namespace Finance {

class BondPricingParameter : public PricingParameter {
public:
    BondPricingParameter();
    explicit BondPricingParameter(const std::string& objId);

    std::string getClassName() const override { return "BondPricingParameter"; }

    // Prices with the JLT credit model.
    bool useJLT = false;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("PricingParameter", cereal::base_class<PricingParameter>(this)), CEREAL_NVP(useJLT));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::BondPricingParameter, 0)
