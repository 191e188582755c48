// Environment entry naming the pricing parameter that one pricer uses for
// one product type; stored under pricer + ":" + product type.
#pragma once

#include <string>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

class ProductPricingInformationMapping : public Utilities::BaseObject {
public:
    ProductPricingInformationMapping(const std::string& parameterId, const std::string& pricer,
                                     const std::string& productType);

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::PRICING_CONFIGURATION; }

    // The id under which the parameter of a pricer and product type is named.
    static std::string idOf(const std::string& pricer, const std::string& productType) {
        return pricer + ":" + productType;
    }

    // Object id of the pricing parameter in the parameter store.
    std::string pricingParameterId_;
};

}  // namespace Finance
}  // namespace Zureduzad
