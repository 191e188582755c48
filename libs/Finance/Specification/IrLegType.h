// The kind of a swap leg.
#pragma once

#include <cstdint>
#include <string>

namespace Zureduzad {
namespace Finance {

class IrLegType {
public:
    enum Type : std::int32_t { FIXED = 0, FLOAT = 1, OIS = 2 };
    // "FIXED", "FLOAT" or "OIS"; raises "Error: unknown leg type " + value otherwise.
    static std::string toString(Type type);
};

}  // namespace Finance
}  // namespace Zureduzad
