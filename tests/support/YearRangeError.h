// Expectation on boost's year-range error, which date arithmetic raises when
// a result leaves the years 1400 to 9999.
#pragma once

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace TessrinTest {

template <class Fn>
::testing::AssertionResult raisesYearRangeError(Fn&& fn) {
    try {
        fn();
    } catch (const std::out_of_range& e) {
        if (std::string(e.what()) == "Year is out of valid range: 1400..9999") return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "out_of_range with text [" << e.what() << "]";
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "other error [" << e.what() << "]";
    }
    return ::testing::AssertionFailure() << "no error";
}

}  // namespace TessrinTest

#define EXPECT_YEAR_RANGE_ERROR(stmt) EXPECT_TRUE(::TessrinTest::raisesYearRangeError([&] { stmt; }))
