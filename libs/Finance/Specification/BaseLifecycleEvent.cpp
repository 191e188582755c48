#include "Finance/Specification/BaseLifecycleEvent.h"

namespace Zureduzad {
namespace Finance {

void BaseLifecycleEvent::getCashflows(std::vector<double>& /*amounts*/, std::vector<Currency>& /*currencies*/) const {}

}  // namespace Finance
}  // namespace Zureduzad
