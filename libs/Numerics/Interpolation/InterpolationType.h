// Kinds of one-dimensional interpolation and their text names.
#pragma once

#include <string>

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

enum InterpolationType { CONSTANT = 0, LINEAR = 1, LINEARLOG = 2, CONSTRAINED_SPLINE = 3, HAGAN = 4, HAGAN_DF = 5 };

std::string toString(InterpolationType type);
// Case-insensitive; raises for a text that names no type.
InterpolationType fromString(const std::string& text);

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
