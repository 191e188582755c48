#include "Finance/MarketData/RatesVolatilityCubeParametrization.h"

namespace Zureduzad {
namespace Finance {

RatesVolatilityCubeParametrization::~RatesVolatilityCubeParametrization() = default;

VolatilityType RatesVolatilityCubeParametrization::getVolatilityType() const { return VolatilityType(); }

}  // namespace Finance
}  // namespace Zureduzad
