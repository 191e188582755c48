// Letter case of texts that enumerations parse regardless of case.
#pragma once

#include <string>

namespace Zureduzad {
namespace Utilities {

// The text with every ASCII letter in upper case; other bytes unchanged.
std::string upperCase(std::string text);

}  // namespace Utilities
}  // namespace Zureduzad
