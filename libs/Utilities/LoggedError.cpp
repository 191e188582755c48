#include "Utilities/LoggedError.h"

namespace Zureduzad {
namespace Utilities {

LoggedError::LoggedError(const std::string& text) : std::runtime_error(text) {}

void LoggedError::raiseFrom(const std::exception& cause, const std::string& text) {
    if (dynamic_cast<const LoggedError*>(&cause)) throw LoggedError(text);
    throw std::runtime_error(text);
}

}  // namespace Utilities
}  // namespace Zureduzad
