#include "Finance/Pricing/ProductPricingInformationMapping.h"

namespace Zureduzad {
namespace Finance {

ProductPricingInformationMapping::ProductPricingInformationMapping(const std::string& parameterId,
                                                                   const std::string& pricer,
                                                                   const std::string& productType)
    : BaseObject(idOf(pricer, productType)), pricingParameterId_(parameterId) {}

std::string ProductPricingInformationMapping::getClassName() const { return "ProductPricingInformationMapping"; }

}  // namespace Finance
}  // namespace Zureduzad
