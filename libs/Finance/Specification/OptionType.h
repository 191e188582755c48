// Payoff kinds of the library with their printed names.
#pragma once

#include <string>

namespace Zureduzad {
namespace Finance {

class OptionType {
public:
    enum Type {
        Rebate = 0,
        Call = 1,
        Put = 2,
        DigitalCall = 3,
        DigitalPut = 4,
        UndiscountedCall = 5,
        UndiscountedPut = 6,
        UndiscountedDigitalCall = 7,
        UndiscountedDigitalPut = 8,
        PutSpread = 13,
        CallSpread = 14,
        Bonus = 16,
        ReverseBonus = 17,
        LongStock = 18,
        ShortStock = 19,
        ShortRebate = 20,
        Complex = 21
    };

    // The printed name; a value without a name raises "Error: unknown option type <value>".
    static std::string toString(Type type);
    // The type named by the text in any letter case ("C" and "P" for call and put).
    static Type fromString(const std::string& text);
};

}  // namespace Finance
}  // namespace Zureduzad
