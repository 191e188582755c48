#include "Utilities/TextCase.h"

#include <cctype>

namespace Zureduzad {
namespace Utilities {

std::string upperCase(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace Utilities
}  // namespace Zureduzad
