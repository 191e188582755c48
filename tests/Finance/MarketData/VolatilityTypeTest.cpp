// Volatility types: parsing in any letter case, printing, and the parse error.
#include <gtest/gtest.h>

#include <string>

#include "Finance/MarketData/VolatilityType.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolatilityTypeTestUnit {

using Zureduzad::Finance::VolatilityType;

TEST(VolatilityTypeTest, ParsesNamesInAnyLetterCase) {
    const struct {
        const char* text;
        VolatilityType::Type type;
    } cases[] = {{"LOGNORMAL", VolatilityType::LOGNORMAL}, {"lognormal", VolatilityType::LOGNORMAL},
                 {"LogNormal", VolatilityType::LOGNORMAL}, {"NORMAL", VolatilityType::NORMAL},
                 {"Normal", VolatilityType::NORMAL},       {"UNDEFINED", VolatilityType::UNDEFINED},
                 {"undefined", VolatilityType::UNDEFINED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VolatilityType(std::string(c.text)).getType(), c.type);
    }
}

TEST(VolatilityTypeTest, PrintsItsNameAndUndefinedForOtherValues) {
    EXPECT_EQ(VolatilityType().getType(), VolatilityType::UNDEFINED);
    EXPECT_EQ(VolatilityType().toString(), "UNDEFINED");
    EXPECT_EQ(VolatilityType(VolatilityType::LOGNORMAL).toString(), "LOGNORMAL");
    EXPECT_EQ(VolatilityType(VolatilityType::NORMAL).toString(), "NORMAL");
    EXPECT_EQ(VolatilityType(static_cast<VolatilityType::Type>(3)).toString(), "UNDEFINED");
    EXPECT_EQ(VolatilityType(static_cast<VolatilityType::Type>(-1)).toString(), "UNDEFINED");
}

TEST(VolatilityTypeTest, RefusesOtherTextsNamingTheTextAsGiven) {
    for (const std::string text : {" NORMAL", "NORMAL ", "", "BLACK", "normaI", "log-normal"}) {
        SCOPED_TRACE(text);
        EXPECT_RAISES(VolatilityType{text}, "Exception Error: could not parse VolatilityType " + text +
                                                "; accepted values (in any letter case): NORMAL, LOGNORMAL, UNDEFINED");
    }
}

}  // namespace VolatilityTypeTestUnit
}  // namespace
