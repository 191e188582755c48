#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Finance/Pricing/GlobalSettings.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace GlobalSettingsTestUnit {

using namespace Zureduzad::Finance;

namespace {

// One enumeration class seen through its static text operations.
struct EnumCase {
    const char* cls;
    std::vector<std::string> names;  // printed names in the order of the numbers
    std::function<std::string(int)> toText;
    std::function<int(const std::string&)> parse;
    std::string unknownWords;
    std::string parseWords;
};

std::vector<EnumCase> cases() {
    return {
        {"DiscountCurveTimeShiftType",
         {"NONE", "StickyTimeToMaturity", "StickyFwdConsistent"},
         [](int v) { return DiscountCurveTimeShiftType::toString(static_cast<DiscountCurveTimeShiftType::Type>(v)); },
         [](const std::string& s) { return static_cast<int>(DiscountCurveTimeShiftType::fromString(s)); },
         "Error: unknown TimeShiftType type ", "Error: could not parse TimeShiftType "},
        {"VolatilitySurfaceTimeShiftType",
         {"NONE", "StickyTimeToMaturity", "StickyExpiry"},
         [](int v) {
             return VolatilitySurfaceTimeShiftType::toString(static_cast<VolatilitySurfaceTimeShiftType::Type>(v));
         },
         [](const std::string& s) { return static_cast<int>(VolatilitySurfaceTimeShiftType::fromString(s)); },
         "Error: unknown TimeShiftType type ", "Error: could not parse TimeShiftType "},
        {"ForwardStickyType",
         {"NONE", "StickyStrike", "StickyFwdMoneyness", "StickyXStrike"},
         [](int v) { return ForwardStickyType::toString(static_cast<ForwardStickyType::Type>(v)); },
         [](const std::string& s) { return static_cast<int>(ForwardStickyType::fromString(s)); },
         "Error: unknown ForwardStickyType type ", "Error: could not parse ForwardStickyType "},
        {"CorrelationStickyType",
         {"NONE", "STICKY_CORRELATIONS", "STICKY_CORRELATION_MODEL", "SHIFTED_CORRELATION_MODEL"},
         [](int v) { return CorrelationStickyType::toString(static_cast<CorrelationStickyType::Type>(v)); },
         [](const std::string& s) { return static_cast<int>(CorrelationStickyType::fromString(s)); },
         "Error: unknown CorrelationStickyType type ", "Error: could not parse CorrelationStickyType "},
    };
}

// The end of a parse error: the printed names, which are read in any case.
std::string acceptedNames(const std::vector<std::string>& names) {
    std::string list = "; accepted values (in any letter case): ";
    for (std::size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : ", ") + names[i];
    return list;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

TEST(GlobalSettings, ValuesAtLoad) {
    EXPECT_EQ(GlobalSettings::discountCurveTimeShiftType.getType(), DiscountCurveTimeShiftType::StickyFwdConsistent);
    EXPECT_EQ(GlobalSettings::volatilityTimeShiftType.getType(), VolatilitySurfaceTimeShiftType::StickyTimeToMaturity);
    EXPECT_EQ(GlobalSettings::volStickyType.getType(), ForwardStickyType::StickyXStrike);
    EXPECT_EQ(GlobalSettings::correlationStickyType.getType(), CorrelationStickyType::STICKY_CORRELATIONS);
    EXPECT_EQ(GlobalSettings::discountCurveTimeShiftType.toString(), "StickyFwdConsistent");
    EXPECT_EQ(static_cast<int>(GlobalSettings::volStickyType.getType()), 3);
}

TEST(GlobalSettings, NamesPrintAndParseBackInAnyCase) {
    for (const EnumCase& c : cases()) {
        SCOPED_TRACE(c.cls);
        for (int v = 0; v < static_cast<int>(c.names.size()); ++v) {
            EXPECT_EQ(c.toText(v), c.names[v]);
            EXPECT_EQ(c.parse(c.names[v]), v);
            EXPECT_EQ(c.parse(lower(c.names[v])), v);
        }
    }
}

TEST(GlobalSettings, UnknownNumbersAndTextsRaiseWithTheClassWords) {
    for (const EnumCase& c : cases()) {
        SCOPED_TRACE(c.cls);
        const int past = static_cast<int>(c.names.size());
        EXPECT_RAISES(c.toText(past), "Exception " + c.unknownWords + std::to_string(past));
        EXPECT_RAISES(c.toText(-1), "Exception " + c.unknownWords + "-1");
        EXPECT_RAISES(c.parse(""), "Exception " + c.parseWords + acceptedNames(c.names));
        EXPECT_RAISES(c.parse(" NONE"), "Exception " + c.parseWords + " NONE" + acceptedNames(c.names));
        // The text is quoted as it was passed.
        EXPECT_RAISES(c.parse("Sticky Mixed"), "Exception " + c.parseWords + "Sticky Mixed" + acceptedNames(c.names));
    }
    EXPECT_RAISES(CorrelationStickyType::fromString("STICKYCORRELATIONS"),
                  "Exception Error: could not parse CorrelationStickyType STICKYCORRELATIONS; accepted values (in any "
                  "letter case): NONE, STICKY_CORRELATIONS, STICKY_CORRELATION_MODEL, SHIFTED_CORRELATION_MODEL");
    EXPECT_EQ(CorrelationStickyType::fromString("sticky_correlations"), CorrelationStickyType::STICKY_CORRELATIONS);
}

TEST(GlobalSettings, ObjectsFromNumbersAndTexts) {
    EXPECT_EQ(DiscountCurveTimeShiftType("stickyfwdconsistent").getType(), DiscountCurveTimeShiftType::StickyFwdConsistent);
    EXPECT_EQ(VolatilitySurfaceTimeShiftType("StickyExpiry").toString(), "StickyExpiry");
    EXPECT_TRUE(ForwardStickyType(ForwardStickyType::StickyXStrike) == ForwardStickyType("stickyxstrike"));
    EXPECT_FALSE(ForwardStickyType(ForwardStickyType::StickyStrike) == ForwardStickyType("StickyXStrike"));
    ForwardStickyType f(ForwardStickyType::NONE);
    f = std::string("StickyFwdMoneyness");
    EXPECT_EQ(f.getType(), ForwardStickyType::StickyFwdMoneyness);
    f = ForwardStickyType(ForwardStickyType::StickyStrike);
    EXPECT_EQ(f.toString(), "StickyStrike");
    CorrelationStickyType c(CorrelationStickyType::NONE);
    c = std::string("shifted_correlation_model");
    EXPECT_TRUE(c == CorrelationStickyType(CorrelationStickyType::SHIFTED_CORRELATION_MODEL));
    const DiscountCurveTimeShiftType outside(static_cast<DiscountCurveTimeShiftType::Type>(3));
    EXPECT_RAISES(outside.toString(), "Exception Error: unknown TimeShiftType type 3");
}

}  // namespace GlobalSettingsTestUnit
}  // namespace
