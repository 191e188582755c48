#include "Finance/Specification/ConstNotionalStructure.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

ConstNotionalStructure::ConstNotionalStructure(double notional) : notional_(notional) { check(); }

void ConstNotionalStructure::check() const {
    ZUR_REQUIRE(std::isfinite(notional_), "notional must be a finite number, not " << notional_);
}

}  // namespace Finance
}  // namespace Zureduzad
