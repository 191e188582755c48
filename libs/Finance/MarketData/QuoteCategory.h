// Whether the quotes of a quote table are live quotes or settlement quotes.
#pragma once

#include <cstdint>
#include <string>

namespace Zureduzad {
namespace Finance {

class QuoteCategory {
public:
    enum Enum : std::int32_t { SETTLE = 0, LIVE = 1 };

    // "SETTLE" or "LIVE"; any other value raises "Error in Fancy Enum".
    static std::string toString(Enum e);
    // The exact names, letter case included; anything else raises "Error in Fancy Enum".
    static Enum fromString(const std::string& text);
};

}  // namespace Finance
}  // namespace Zureduzad
