// Rules for the values of an interpolation outside its nodes, and their text names.
#pragma once

#include <string>

namespace Zureduzad {
namespace Numerics {
namespace Extrapolation {

// The underlying type is fixed, so any integer a caller stores is a value of
// the type; the functions below refuse those outside the list.
enum ExtrapolationType : int { NONE = 0, CONSTANT = 1, LINEAR = 2, LINEARLOG = 3, CONSTANT_DF = 4 };

std::string toString(ExtrapolationType type);
// The type of an integer value; raises for a value outside 0 ... 4.
ExtrapolationType fromInteger(int value);
// Case-insensitive; raises for a text that names no type.
ExtrapolationType fromString(const std::string& text);

// Index of the name that the text, upper-cased with the global locale,
// equals; -1 when none does (shared by the type parsers).
int indexOfName(const std::string& text, const char* const names[], int count);

}  // namespace Extrapolation
}  // namespace Numerics
}  // namespace Zureduzad
