// Error messages and the raise convention: every error the library detects is
// built in one format, logged as an ERROR record and raised as
// std::runtime_error with the same text.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>

#include "Utilities/Log.h"

namespace Zureduzad {

// prefix + message + ": " + file + ", " + "(line)"
std::string _BuildExceptionMsg_(const std::string& prefix, const std::string& message, const char* file,
                                unsigned long line);

// Logs the built message at ERROR (when admitted) and throws it.
[[noreturn]] void raiseError(const char* prefix, const std::string& message, const char* file, unsigned long line);

}  // namespace Zureduzad

// The message is built in a lambda kept out of line and out of the hot path,
// so a check costs its comparison only and small functions stay inlinable.
// The message reads the caller's variables by reference: an enumeration that
// may hold a value outside its range is converted to a number first.
#define ZUR_RAISE_WITH_PREFIX_(prefix, msg)                                                          \
    [&]() __attribute__((noreturn, noinline, cold)) {                                                \
        std::ostringstream zurErrorStream_;                                                          \
        zurErrorStream_ << msg;                                                                      \
        ::Zureduzad::raiseError(prefix, zurErrorStream_.str(), ::Zureduzad::sourceBaseName(__FILE__), \
                                __LINE__);                                                           \
    }()

// Exception form: an error found during an operation. `msg` is a stream
// expression, e.g. ZUR_THROW("Unknown currency " << text).
#define ZUR_THROW(msg) ZUR_RAISE_WITH_PREFIX_("Exception ", msg)

// Assertion form: a precondition on arguments or inputs.
#define ZUR_ASSERT(cond, msg)                                  \
    do {                                                       \
        if (!(cond)) ZUR_RAISE_WITH_PREFIX_("Assertion failed ", msg); \
    } while (false)

// Exception form guarded by a condition that must hold.
#define ZUR_REQUIRE(cond, msg)                  \
    do {                                        \
        if (!(cond)) ZUR_THROW(msg);            \
    } while (false)
