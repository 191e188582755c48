// Letter case of texts that enumerations parse regardless of case.
#pragma once

#include <initializer_list>
#include <string>

namespace Zureduzad {
namespace Utilities {

// The text with every ASCII letter in upper case; other bytes unchanged.
std::string upperCase(std::string text);

// The end of an enumeration's parse error, listing the texts it accepts:
// "; accepted values: A, B, C", with "(in any letter case)" before the colon
// when the letter case is not read.
template <class Names>
std::string acceptedValues(const Names& names, bool anyCase = false) {
    std::string list = anyCase ? "; accepted values (in any letter case): " : "; accepted values: ";
    bool first = true;
    for (const auto& name : names) {
        if (!first) list += ", ";
        list += name;
        first = false;
    }
    return list;
}

inline std::string acceptedValues(std::initializer_list<const char*> names, bool anyCase = false) {
    return acceptedValues<std::initializer_list<const char*>>(names, anyCase);
}

}  // namespace Utilities
}  // namespace Zureduzad
