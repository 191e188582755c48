// Test helpers for the numerics suites: the text of the error an expression raises.
#pragma once

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace NumericsTest {

template <class F>
std::string errorText(F&& f) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

// The error starts with prefix + message and is followed by the source location.
inline ::testing::AssertionResult raisesWith(const std::string& what, const std::string& expected) {
    if (what.rfind(expected + ": ", 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error text: [" << what << "]\nexpected start: [" << expected << ": ]";
}

// The error text starts with the given part.
inline ::testing::AssertionResult raisesStarting(const std::string& what, const std::string& expected) {
    if (what.rfind(expected, 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error text: [" << what << "]\nexpected start: [" << expected << "]";
}

}  // namespace NumericsTest

#define EXPECT_RAISES(stmt, expected) EXPECT_TRUE(::NumericsTest::raisesWith(::NumericsTest::errorText([&] { stmt; }), expected))
#define EXPECT_RAISES_STARTING(stmt, expected) \
    EXPECT_TRUE(::NumericsTest::raisesStarting(::NumericsTest::errorText([&] { stmt; }), expected))
