#include "Finance/Specification/IrLegType.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

std::string IrLegType::toString(Type type) {
    switch (type) {
        case FIXED: return "FIXED";
        case FLOAT: return "FLOAT";
        case OIS: return "OIS";
    }
    ZUR_THROW("Error: unknown leg type " << static_cast<std::int32_t>(type));
}

}  // namespace Finance
}  // namespace Zureduzad
