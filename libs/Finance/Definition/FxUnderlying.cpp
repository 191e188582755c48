#include "Finance/Definition/FxUnderlying.h"

namespace Zureduzad {
namespace Finance {

std::string FxUnderlying::getClassName() const { return "FxUnderlying"; }

}  // namespace Finance
}  // namespace Zureduzad
