// Test helper: runs a statement that must raise the library's runtime error
// and checks the start of its text (prefix and message, up to the ": " that
// precedes the source file), with the error log silenced.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace TessrinTest {

inline ::testing::AssertionResult raisesWith(const std::function<void()>& statement, const std::string& expected) {
    LogCapture quiet(Zureduzad::VERBOSE);
    try {
        statement();
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        if (what.compare(0, expected.size() + 2, expected + ": ") == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised \"" << what << "\", expected \"" << expected << ": ...\"";
    }
    return ::testing::AssertionFailure() << "nothing raised, expected \"" << expected << "\"";
}

}  // namespace TessrinTest

#define EXPECT_RAISES(statement, expected) \
    EXPECT_TRUE(::TessrinTest::raisesWith([&]() { statement; }, expected))
