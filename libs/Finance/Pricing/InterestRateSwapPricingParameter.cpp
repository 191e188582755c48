#include "Finance/Pricing/InterestRateSwapPricingParameter.h"

namespace Zureduzad {
namespace Finance {

InterestRateSwapPricingParameter::InterestRateSwapPricingParameter()
    : PricingParameter("InterestRateSwapPricingParameter_DEFAULT") {}

InterestRateSwapPricingParameter::InterestRateSwapPricingParameter(const std::string& objId)
    : PricingParameter(objId) {}

}  // namespace Finance
}  // namespace Zureduzad
