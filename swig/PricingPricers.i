// What the pricers add to the Python API: the pricing data of combinations
// and the volga of a single-underlying result.
%{
#include "Finance/Pricing/ComboPricingData.h"
%}

%shared_ptr(Zureduzad::Finance::ComboPricingData)

namespace Zureduzad {
namespace Finance {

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
