// The pricers reached from Python: pricing prepared pricing data with the
// pricer named in it, and the pricing data of combinations.
%{
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/ComboPricingData.h"
%}

%shared_ptr(Zureduzad::Finance::ComboPricingData)

namespace Zureduzad {
namespace Finance {

%nodefaultctor BasePricer;
%nodefaultdtor BasePricer;
class BasePricer {};

%extend BasePricer {
    // New results of the prepared data, priced by the pricer it names.
    static std::shared_ptr<Zureduzad::Finance::PricingResults> price(
        const std::shared_ptr<const Zureduzad::Finance::BasePricingData>& pricingData) {
        auto results = std::make_shared<Zureduzad::Finance::PricingResults>();
        Zureduzad::Finance::BasePricer::price(*results, pricingData);
        return results;
    }
}

%extend PricingResults {
    // The one VOLGA entry of a single-underlying product.
    double getVolga1D() const {
        return tessrinSingleSecondOrder(*$self, Zureduzad::Finance::PricingResults::VOLGA, "Volga");
    }
}

class ComboPricingData : public BasePricingData {
public:
    ComboPricingData();
    void addPricingData(const std::shared_ptr<BasePricingData>& prData);
    std::shared_ptr<const ComboSpecification> spec;
};

%extend ComboPricingData {
    // The number of members' pricing data held.
    size_t pricingDataSize() const { return $self->pricingData.size(); }
}

}  // namespace Finance
}  // namespace Zureduzad
