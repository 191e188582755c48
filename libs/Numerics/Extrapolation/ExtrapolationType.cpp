#include "Numerics/Extrapolation/ExtrapolationType.h"

#include <locale>

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Numerics {
namespace Extrapolation {

namespace {
const char* const names[] = {"NONE", "CONSTANT", "LINEAR", "LINEARLOG", "CONSTANT_DF"};
const int nNames = sizeof(names) / sizeof(names[0]);
}  // namespace

int indexOfName(const std::string& text, const char* const names[], int count) {
    const std::locale loc;
    std::string upper(text);
    for (char& c : upper) c = std::toupper(c, loc);
    for (int i = 0; i < count; ++i) {
        if (upper == names[i]) return i;
    }
    return -1;
}

ExtrapolationType fromInteger(int value) {
    if (value < 0 || value >= nNames) ZUR_THROW("Error: unknown ExtrapolationType type " << value);
    return static_cast<ExtrapolationType>(value);
}

std::string toString(ExtrapolationType type) { return names[fromInteger(static_cast<int>(type))]; }

ExtrapolationType fromString(const std::string& text) {
    const int i = indexOfName(text, names, nNames);
    if (i >= 0) return static_cast<ExtrapolationType>(i);
    ZUR_THROW("Error: could not parse ExtrapolationType " << text << Utilities::acceptedValues(names, true));
}

}  // namespace Extrapolation
}  // namespace Numerics
}  // namespace Zureduzad
