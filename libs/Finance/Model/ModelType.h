// The kinds of model and their names.
#pragma once

#include <cstdint>
#include <string>

namespace Zureduzad {
namespace Finance {

class ModelType {
public:
    enum Enum : std::int32_t {
        NONE = 0,
        BLACK76 = 1,
        CIR = 2,
        HULL_WHITE = 3,
        HESTON = 4,
        SCOTT_CHESNEY = 5,
        LV = 6,
        GBM = 7,
        G2PP = 8,
        VASICEK = 9,
        EXP_OU = 10
    };

    // The name of the value; a value outside the list raises "Error in Fancy Enum".
    static std::string toString(Enum e);
    // The exact names, letter case included; anything else raises "Error in Fancy Enum".
    static Enum fromString(const std::string& text);
};

}  // namespace Finance
}  // namespace Zureduzad
