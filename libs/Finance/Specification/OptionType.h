// Payoff kinds of the library with their printed names.
#pragma once

#include <initializer_list>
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
    // The texts that fromString takes for the given types (every type when
    // none is given), as the end of a parse error: "; accepted values (in any
    // letter case): Call or C, Put or P".
    static std::string acceptedTexts(std::initializer_list<Type> types = {});
    // Checks the text of an option type read into the member `member` of
    // `owner`: a text that does not parse, or that names a type outside
    // `allowed` (every type when empty), raises an error naming the owner,
    // the member and the accepted spellings. The empty text of an object
    // made by default, which names no type yet, passes.
    static void checkStored(const std::string& text, const std::string& owner, const char* member,
                            std::initializer_list<Type> allowed = {});
};

}  // namespace Finance
}  // namespace Zureduzad
