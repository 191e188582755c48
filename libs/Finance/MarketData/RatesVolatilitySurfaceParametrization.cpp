#include "Finance/MarketData/RatesVolatilitySurfaceParametrization.h"

namespace Zureduzad {
namespace Finance {

RatesVolatilitySurfaceParametrization::~RatesVolatilitySurfaceParametrization() = default;

VolatilityType RatesVolatilitySurfaceParametrization::getVolatilityType() const { return VolatilityType(); }

}  // namespace Finance
}  // namespace Zureduzad
