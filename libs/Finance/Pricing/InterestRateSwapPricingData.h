// Inputs of the swap pricer: one leg pricing data per leg, in the order of
// the swap's legs, the pricer's parameter and the currency in which the legs'
// values are added up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/InterestRateSwapLegPricingData.h"
#include "Finance/Pricing/InterestRateSwapPricingParameter.h"

namespace Zureduzad {
namespace Finance {

class InterestRateSwapPricingData : public BasePricingData {
public:
    InterestRateSwapPricingData() = default;

    // Appends a leg at the end of legPricingData.
    void addLegData(const std::shared_ptr<InterestRateSwapLegPricingData>& leg) { legPricingData.push_back(leg); }
    // The swap currency from its code text; an unknown code raises.
    void setCurr(const std::string& currency) { swapCurr = Currency(Currency::fromString(currency)); }

    std::vector<std::shared_ptr<InterestRateSwapLegPricingData> > legPricingData;
    std::shared_ptr<const InterestRateSwapPricingParameter> param;
    Currency swapCurr;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(legPricingData), CEREAL_NVP(param),
           CEREAL_NVP(swapCurr));
    }

protected:
    // Nothing beyond the request: the pricer names what is missing when it
    // meets it.
    void validateImpl() const override {}
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::InterestRateSwapPricingData, 0)
