#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "Utilities/CheckedField.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CheckedFieldTestUnit {

using Zureduzad::Utilities::checkCount;
using Zureduzad::Utilities::checkField;
using Zureduzad::Utilities::FieldRange;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Each form of range: its ends taken or left out as written, NaN and the
// infinities outside every range (also one without bounds), and the words
// that name the range in the error.
TEST(CheckedField, RangesTakeTheirEndsAsWrittenAndNoNonFiniteNumber) {
    const struct {
        FieldRange range;
        double inside[2];
        double outside[2];
        const char* words;
    } cases[] = {
        {FieldRange::closed(1.0, 20.0), {1.0, 20.0}, {0.999, 20.001}, "in [1, 20]"},
        {FieldRange::open(0.0, 1.0), {1e-300, 0.999}, {0.0, 1.0}, "in (0, 1)"},
        {FieldRange::above(0.0, 1.0), {1e-300, 1.0}, {0.0, 1.0000001}, "in (0, 1]"},
        {FieldRange::above(0.0), {1e-300, 1e300}, {0.0, -1.0}, "above 0"},
        {FieldRange::atLeast(0.0), {0.0, 1e300}, {-1e-300, -1.0}, "of at least 0"},
        {FieldRange::finite(), {-1e300, 1e300}, {inf, -inf}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        for (double v : c.inside) EXPECT_TRUE(c.range.contains(v)) << v;
        for (double v : c.outside) EXPECT_FALSE(c.range.contains(v)) << v;
        EXPECT_FALSE(c.range.contains(nan));
        EXPECT_FALSE(c.range.contains(inf));
        EXPECT_FALSE(c.range.contains(-inf));
        EXPECT_EQ(c.range.text(), c.words);
    }
}

TEST(CheckedField, RefusalsNameTheOwnerTheFieldTheValueAndTheRange) {
    EXPECT_NO_THROW(checkField("PdePricingParameter P", "nStdDev", 4.0, FieldRange::closed(1.0, 20.0)));
    EXPECT_RAISES(checkField("PdePricingParameter P", "nStdDev", 1e6, FieldRange::closed(1.0, 20.0)),
                  "Assertion failed PdePricingParameter P: nStdDev 1e+06 must be a finite number in [1, 20]");
    EXPECT_RAISES(checkField("X Y", "a", nan, FieldRange::finite()), "Assertion failed X Y: a nan must be a finite number");
    EXPECT_NO_THROW(checkCount<std::uint64_t>("X Y", "n", 1, 1, 10));
    // The full width of an unsigned count is told as it is, not wrapped.
    EXPECT_RAISES(checkCount<std::uint64_t>("X Y", "n", std::numeric_limits<std::uint64_t>::max(), 1, 10),
                  "Assertion failed X Y: n 18446744073709551615 must be from 1 to 10");
    EXPECT_RAISES(checkCount<std::int32_t>("X Y", "n", -5, 1, 10), "Assertion failed X Y: n -5 must be from 1 to 10");
    // A count bounded only by its type names its lower bound alone: the
    // type's largest value is no range a user set.
    EXPECT_RAISES(checkCount<std::uint64_t>("X Y", "n", 0, 1, std::numeric_limits<std::uint64_t>::max()),
                  "Assertion failed X Y: n 0 must be at least 1");
    EXPECT_RAISES(checkCount<std::int32_t>("X Y", "n", -1, 2, std::numeric_limits<std::int32_t>::max()),
                  "Assertion failed X Y: n -1 must be at least 2");
}

}  // namespace CheckedFieldTestUnit
}  // namespace
