// The error the library raises for what it detects (raiseError): a standard
// runtime error whose text is in the library's format and whose ERROR record
// was written where it was raised. A road that fails on one tells it by its
// class, not by its text, and adds its own words at INFO, so that one failure
// makes one ERROR record (DumpFile::loggedWhereRaised).
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace Zureduzad {
namespace Utilities {

class LoggedError : public std::runtime_error {
public:
    explicit LoggedError(const std::string& text);

    // Raises `text`, which carries the cause's text further: a LoggedError
    // when `cause` is one (its record stands), else a std::runtime_error.
    [[noreturn]] static void raiseFrom(const std::exception& cause, const std::string& text);
};

}  // namespace Utilities
}  // namespace Zureduzad
