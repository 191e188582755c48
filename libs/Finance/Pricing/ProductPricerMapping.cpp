#include "Finance/Pricing/ProductPricerMapping.h"

#include <utility>

namespace Zureduzad {
namespace Finance {

ProductPricerMapping::ProductPricerMapping(std::string productType, std::string pricer)
    : BaseObject(idOf(productType)), pricerType_(std::move(pricer)) {}

std::string ProductPricerMapping::getClassName() const { return "ProductPricerMapping"; }

}  // namespace Finance
}  // namespace Zureduzad
