// Test helpers: the text of the error that a call raises.
#pragma once

#include <exception>
#include <string>

namespace TessrinTest {

// what() of the exception raised by fn, or "" when it returns normally.
template <class Fn>
std::string errorOf(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A library error without its ": file, (line)" tail.
template <class Fn>
std::string messageOf(Fn&& fn) {
    const std::string what = errorOf(fn);
    const auto colon = what.rfind(": ");
    return colon == std::string::npos ? what : what.substr(0, colon);
}

}  // namespace TessrinTest
