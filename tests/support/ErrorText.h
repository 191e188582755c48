// Test helper: the text of the runtime error that a call raises.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace TessrinTest {

// The message of the std::runtime_error raised by f, or "no error".
inline std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace TessrinTest
