// Kinds of one-dimensional interpolation and their text names.
#pragma once

#include <string>

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

// The underlying type is fixed, so any integer a caller stores is a value of
// the type; the functions below refuse those outside the list.
enum InterpolationType : int { CONSTANT = 0, LINEAR = 1, LINEARLOG = 2, CONSTRAINED_SPLINE = 3, HAGAN = 4, HAGAN_DF = 5 };

std::string toString(InterpolationType type);
// The type of an integer value; raises for a value outside 0 ... 5.
InterpolationType fromInteger(int value);
// Case-insensitive; raises for a text that names no type.
InterpolationType fromString(const std::string& text);

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
