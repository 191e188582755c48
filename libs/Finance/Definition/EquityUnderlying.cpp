#include "Finance/Definition/EquityUnderlying.h"

namespace Zureduzad {
namespace Finance {

std::string EquityUnderlying::getClassName() const { return "EquityUnderlying"; }

}  // namespace Finance
}  // namespace Zureduzad
