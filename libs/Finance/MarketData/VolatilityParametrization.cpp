#include "Finance/MarketData/VolatilityParametrization.h"

namespace Zureduzad {
namespace Finance {

VolatilityParametrization::~VolatilityParametrization() = default;

}  // namespace Finance
}  // namespace Zureduzad
