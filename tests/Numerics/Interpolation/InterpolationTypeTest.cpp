#include <limits>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Extrapolation/ExtrapolationType.h"
#include "Numerics/Interpolation/InterpolationType.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InterpolationTypeTestUnit {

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
    EXPECT_RAISES(In::fromString("Linear "), "Exception Error: could not parse InterpolationType Linear ; accepted values (in any letter case): CONSTANT, LINEAR, LINEARLOG, CONSTRAINED_SPLINE, HAGAN, HAGAN_DF");
    EXPECT_RAISES(In::toString(static_cast<In::InterpolationType>(6)), "Exception Error: unknown InterpolationType type 6");
}

namespace {

// A fixed underlying type makes every int a value of the type (no undefined
// behaviour); the conversion from an integer and toString refuse the values
// outside the list, with the message of toString.
template <class Enum, class FromInteger, class ToString>
void expectIntegersRangeChecked(FromInteger fromInteger, ToString toString, int count, const std::string& name) {
    static_assert(std::is_same<typename std::underlying_type<Enum>::type, int>::value, "fixed to int");
    for (int value = 0; value < count; ++value) EXPECT_EQ(static_cast<int>(fromInteger(value)), value);
    for (int bad : {count, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        const std::string message = "Exception Error: unknown " + name + " type " + std::to_string(bad);
        EXPECT_RAISES(fromInteger(bad), message);
        EXPECT_RAISES(toString(static_cast<Enum>(bad)), message);
    }
}

}  // namespace

TEST(InterpolationType, IntegersOfBothEnumerationsAreRangeChecked) {
    expectIntegersRangeChecked<In::InterpolationType>([](int v) { return In::fromInteger(v); },
                                                      [](In::InterpolationType t) { return In::toString(t); }, 6,
                                                      "InterpolationType");
    namespace Ex = Zureduzad::Numerics::Extrapolation;
    expectIntegersRangeChecked<Ex::ExtrapolationType>([](int v) { return Ex::fromInteger(v); },
                                                      [](Ex::ExtrapolationType t) { return Ex::toString(t); }, 5,
                                                      "ExtrapolationType");
}

}  // namespace InterpolationTypeTestUnit
}  // namespace
