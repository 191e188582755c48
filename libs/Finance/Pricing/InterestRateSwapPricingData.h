// Inputs of the swap pricer: one leg pricing data per leg, in the order of
// the swap's legs, the pricer's parameter, the currency in which the legs'
// values are added up and the swap itself, which names the data in messages
// and dump files (the legs' data are what is priced).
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
#include "Finance/Specification/InterestRateSwapSpecification.h"

namespace Zureduzad {
namespace Finance {

class InterestRateSwapPricingData : public BasePricingData {
public:
    InterestRateSwapPricingData() = default;

    std::shared_ptr<const BaseSpecification> getSpecification() const override { return spec; }

    // Appends a leg at the end of legPricingData.
    void addLegData(const std::shared_ptr<InterestRateSwapLegPricingData>& leg) { legPricingData.push_back(leg); }
    // The swap currency from its code text; an unknown code raises.
    void setCurr(const std::string& currency) { swapCurr = Currency(Currency::fromString(currency)); }

    std::vector<std::shared_ptr<InterestRateSwapLegPricingData> > legPricingData;
    std::shared_ptr<const InterestRateSwapPricingParameter> param;
    Currency swapCurr;
    // The swap gathered from; empty in data saved before version 1 or made by hand without it.
    std::shared_ptr<const InterestRateSwapSpecification> spec;

    // Version 1 adds the swap after "swapCurr".
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(legPricingData), CEREAL_NVP(param),
           CEREAL_NVP(swapCurr));
        if (version >= 1) ar(CEREAL_NVP(spec));
    }

protected:
    // Nothing beyond the request: the pricer names what is missing when it
    // meets it.
    void validateImpl() const override {}
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::InterestRateSwapPricingData, 1)
