#include "Utilities/Exception.h"

#include <boost/format.hpp>

#include "Utilities/LoggedError.h"

namespace Zureduzad {

std::string _BuildExceptionMsg_(const std::string& prefix, const std::string& message, const char* file,
                                unsigned long line) {
    return prefix + message + ": " + file + ", " + (boost::format("(%d)") % line).str();
}

void raiseError(const char* prefix, const std::string& message, const char* file, unsigned long line) {
    const std::string text = _BuildExceptionMsg_(prefix, message, file, line);
    if (Log<Output2FILE>::messageLevel_ >= ERROR) {
        Log<Output2FILE>().Get(ERROR) << file << "\t" << line << "\t" << text;
    }
    throw Utilities::LoggedError(text);
}

}  // namespace Zureduzad
