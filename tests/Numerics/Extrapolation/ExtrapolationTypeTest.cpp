#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Extrapolation/ExtrapolationType.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ExtrapolationTypeTestUnit {

namespace Ex = Zureduzad::Numerics::Extrapolation;

TEST(ExtrapolationType, NamesAndValues) {
    const std::pair<Ex::ExtrapolationType, const char*> table[] = {
        {Ex::NONE, "NONE"}, {Ex::CONSTANT, "CONSTANT"}, {Ex::LINEAR, "LINEAR"},
        {Ex::LINEARLOG, "LINEARLOG"}, {Ex::CONSTANT_DF, "CONSTANT_DF"}};
    int value = 0;
    for (const auto& entry : table) {
        EXPECT_EQ(static_cast<int>(entry.first), value++);
        EXPECT_EQ(Ex::toString(entry.first), entry.second);
        EXPECT_EQ(Ex::fromString(entry.second), entry.first);
    }
}

TEST(ExtrapolationType, ParsingIgnoresCaseButNotBlanks) {
    EXPECT_EQ(Ex::fromString("constant_df"), Ex::CONSTANT_DF);
    EXPECT_EQ(Ex::fromString("Linear"), Ex::LINEAR);
    EXPECT_RAISES(Ex::fromString(" none"), "Exception Error: could not parse ExtrapolationType  none; accepted values (in any letter case): NONE, CONSTANT, LINEAR, LINEARLOG, CONSTANT_DF");
    EXPECT_RAISES(Ex::fromString(""), "Exception Error: could not parse ExtrapolationType ; accepted values (in any letter case): NONE, CONSTANT, LINEAR, LINEARLOG, CONSTANT_DF");
    EXPECT_RAISES(Ex::toString(static_cast<Ex::ExtrapolationType>(7)), "Exception Error: unknown ExtrapolationType type 7");
    EXPECT_RAISES(Ex::toString(static_cast<Ex::ExtrapolationType>(-1)),
                  "Exception Error: unknown ExtrapolationType type -1");
}

}  // namespace ExtrapolationTypeTestUnit
}  // namespace
