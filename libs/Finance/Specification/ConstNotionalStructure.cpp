#include "Finance/Specification/ConstNotionalStructure.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

ConstNotionalStructure::ConstNotionalStructure(double notional) : notional_(notional) {
    ZUR_REQUIRE(std::isfinite(notional), "notional must be a finite number, not " << notional);
}

}  // namespace Finance
}  // namespace Zureduzad
