// Test helpers for the library's errors: the text an expression raises, and
// expectations on its start (which silence the error log while they run).
#pragma once

#include <exception>
#include <string>

#include <gtest/gtest.h>

#include "support/LogCapture.h"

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

// errorOf with the log silenced.
template <class Fn>
std::string quietErrorOf(Fn&& fn) {
    LogCapture quiet(Zureduzad::VERBOSE);
    return errorOf(fn);
}

// The error is prefix + message, followed by the source location.
inline ::testing::AssertionResult raisesWith(const std::string& what, const std::string& expected) {
    if (what.rfind(expected + ": ", 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error text: [" << what << "]\nexpected start: [" << expected << ": ]";
}

// The error text starts with the given part.
inline ::testing::AssertionResult raisesStarting(const std::string& what, const std::string& expected) {
    if (!what.empty() && what.rfind(expected, 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error text: [" << what << "]\nexpected start: [" << expected << "]";
}

}  // namespace TessrinTest

#define EXPECT_RAISES(stmt, expected) \
    EXPECT_TRUE(::TessrinTest::raisesWith(::TessrinTest::quietErrorOf([&] { stmt; }), expected))
#define EXPECT_RAISES_STARTING(stmt, expected) \
    EXPECT_TRUE(::TessrinTest::raisesStarting(::TessrinTest::quietErrorOf([&] { stmt; }), expected))
