// Prices a combination by pricing every member with its own pricer and adding
// the members' results, each multiplied by its weight.
#pragma once

#include <memory>
#include <string>

#include "Finance/Pricing/BasePricer.h"

namespace Zureduzad {
namespace Finance {

class ComboPricer : public BasePricer {
public:
    std::string getClassName() const override { return "ComboPricer"; }
    std::unique_ptr<BasePricer> create() const override;
    // A ComboPricingData with the complete data of every member, gathered as
    // the framework gathers a single specification's.
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    // Prices every member into its own results (carrying the member's id and
    // currency) and adds them with the weights. A member whose last payment
    // lies before the valuation date is not priced and contributes nothing.
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // The weighted sum of what its members' pricers compute: each member's
    // pricing names what its pricer leaves out, once, after the member's id.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override {
        return DeclaredGreeks(DeclaredGreeks::ALL);
    }
};

}  // namespace Finance
}  // namespace Zureduzad
