#include "Finance/Pricing/CallableBondPdePricingParameter.h"

namespace Zureduzad {
namespace Finance {

CallableBondPdePricingParameter::CallableBondPdePricingParameter()
    : PricingParameter("CallableBondPdePricingParameter_DEFAULT") {}

CallableBondPdePricingParameter::CallableBondPdePricingParameter(const std::string& objId)
    : PricingParameter(objId) {}

}  // namespace Finance
}  // namespace Zureduzad
