#include "Finance/Definition/BaseUnderlying.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

const char* UnderlyingType::toString(Enum value) {
    switch (value) {
        case EQUITY: return "EQUITY";
        case FX: return "FX";
        case IR: return "IR";
        case LIBOR: return "LIBOR";
        case SWAP: return "SWAP";
    }
    ZUR_THROW("Error in Fancy Enum");
}

}  // namespace Finance
}  // namespace Zureduzad
