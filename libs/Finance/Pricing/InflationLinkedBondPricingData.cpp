#include "Finance/Pricing/InflationLinkedBondPricingData.h"

namespace Zureduzad {
namespace Finance {

constexpr double InflationLinkedBondPricingData::kIndexNotSet;

InflationLinkedBondPricingData::InflationLinkedBondPricingData() { pricer = "InflationLinkedBondPricer"; }

}  // namespace Finance
}  // namespace Zureduzad
