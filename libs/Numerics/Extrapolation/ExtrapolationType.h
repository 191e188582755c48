// Rules for the values of an interpolation outside its nodes, and their text names.
#pragma once

#include <string>

namespace Zureduzad {
namespace Numerics {
namespace Extrapolation {

enum ExtrapolationType { NONE = 0, CONSTANT = 1, LINEAR = 2, LINEARLOG = 3, CONSTANT_DF = 4 };

std::string toString(ExtrapolationType type);
// Case-insensitive; raises for a text that names no type.
ExtrapolationType fromString(const std::string& text);

// Upper-cases each character with the global locale (shared by the type parsers).
std::string toUpperText(const std::string& text);

}  // namespace Extrapolation
}  // namespace Numerics
}  // namespace Zureduzad
