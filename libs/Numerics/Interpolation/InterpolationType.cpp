#include "Numerics/Interpolation/InterpolationType.h"

#include "Numerics/Extrapolation/ExtrapolationType.h"
#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

namespace {
const char* const names[] = {"CONSTANT", "LINEAR", "LINEARLOG", "CONSTRAINED_SPLINE", "HAGAN", "HAGAN_DF"};
const int nNames = sizeof(names) / sizeof(names[0]);
}  // namespace

InterpolationType fromInteger(int value) {
    if (value < 0 || value >= nNames) ZUR_THROW("Error: unknown InterpolationType type " << value);
    return static_cast<InterpolationType>(value);
}

std::string toString(InterpolationType type) { return names[fromInteger(static_cast<int>(type))]; }

InterpolationType fromString(const std::string& text) {
    const int i = Extrapolation::indexOfName(text, names, nNames);
    if (i >= 0) return static_cast<InterpolationType>(i);
    ZUR_THROW("Error: could not parse InterpolationType " << text << Utilities::acceptedValues(names, true));
}

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
