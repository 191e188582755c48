#include "Finance/Pricing/BondPricingParameter.h"

namespace Zureduzad {
namespace Finance {

BondPricingParameter::BondPricingParameter() : PricingParameter("BondPricingParameter_DEFAULT") {}

BondPricingParameter::BondPricingParameter(const std::string& objId) : PricingParameter(objId) {}

}  // namespace Finance
}  // namespace Zureduzad
