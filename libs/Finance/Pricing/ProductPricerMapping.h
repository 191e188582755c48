// Environment entry naming the pricer of one product type; stored under
// ":" + product type + ":" so that one product type has one pricer.
#pragma once

#include <string>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

class ProductPricerMapping : public Utilities::BaseObject {
public:
    ProductPricerMapping(std::string productType, std::string pricer);

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::PRODUCT_PRICER_MAPPING; }

    // The id under which the pricer of a product type is stored.
    static std::string idOf(const std::string& productType) { return ":" + productType + ":"; }

    // Registered name of the pricer, e.g. "Black76Pricer".
    std::string pricerType_;
};

}  // namespace Finance
}  // namespace Zureduzad
