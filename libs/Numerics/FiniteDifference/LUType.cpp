#include "Numerics/FiniteDifference/LUType.h"

#include <cctype>
#include <locale>

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

std::string LUType::toString(Type type) {
    switch (type) {
        case Regular:
            return "Regular";
        case AmericanCall:
            return "AmericanCall";
        case AmericanPut:
            return "AmericanPut";
        default:
            break;
    }
    const int value = static_cast<int>(type);
    ZUR_THROW("Error: unknown option type " << value);
}

LUType::Type LUType::fromString(const std::string& text) {
    // Upper case by the character conversion of the global locale.
    const std::locale locale;
    std::string upper(text);
    for (char& c : upper) c = std::toupper(c, locale);
    if (upper == "REGULAR") return Regular;
    if (upper == "AMERICANCALL") return AmericanCall;
    if (upper == "AMERICANPUT") return AmericanPut;
    ZUR_THROW("Error: could not parse '" << text << "'"
                                          << Utilities::acceptedValues({"Regular", "AmericanCall", "AmericanPut"}, true));
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
