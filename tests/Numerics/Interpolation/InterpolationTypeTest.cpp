#include <limits>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Interpolation/InterpolationType.h"

namespace In = Zureduzad::Numerics::Interpolation;

TEST(InterpolationType, NamesAndValues) {
    const std::pair<In::InterpolationType, const char*> table[] = {
        {In::CONSTANT, "CONSTANT"},
        {In::LINEAR, "LINEAR"},
        {In::LINEARLOG, "LINEARLOG"},
        {In::CONSTRAINED_SPLINE, "CONSTRAINED_SPLINE"},
        {In::HAGAN, "HAGAN"},
        {In::HAGAN_DF, "HAGAN_DF"}};
    int value = 0;
    for (const auto& entry : table) {
        EXPECT_EQ(static_cast<int>(entry.first), value++);
        EXPECT_EQ(In::toString(entry.first), entry.second);
        EXPECT_EQ(In::fromString(entry.second), entry.first);
    }
}

TEST(InterpolationType, ParsingIgnoresCaseButNotBlanks) {
    EXPECT_EQ(In::fromString("hagan_df"), In::HAGAN_DF);
    EXPECT_EQ(In::fromString("LinearLog"), In::LINEARLOG);
    EXPECT_RAISES(In::fromString("Linear "), "Exception Error: could not parse InterpolationType Linear ");
    EXPECT_RAISES(In::toString(static_cast<In::InterpolationType>(6)), "Exception Error: unknown InterpolationType type 6");
}

TEST(InterpolationType, IntegersAreRangeChecked) {
    static_assert(std::is_same<std::underlying_type<In::InterpolationType>::type, int>::value, "fixed to int");
    for (int value = 0; value <= 5; ++value) EXPECT_EQ(static_cast<int>(In::fromInteger(value)), value);
    for (int bad : {6, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        EXPECT_RAISES(In::fromInteger(bad), "Exception Error: unknown InterpolationType type " + std::to_string(bad));
        EXPECT_RAISES(In::toString(static_cast<In::InterpolationType>(bad)),
                      "Exception Error: unknown InterpolationType type " + std::to_string(bad));
    }
}
