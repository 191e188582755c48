#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "Utilities/ObjectCategory.h"
#include "support/LogCapture.h"
#include "support/NameTable.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ObjectTypeTestUnit {

using namespace Zureduzad::Utilities;

namespace {
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}
}  // namespace

TEST(ObjectType, RoundTripAllValues) {
    for (int i = 0; i < ObjectType::count; ++i) {
        const auto e = static_cast<ObjectType::Enum>(i);
        EXPECT_EQ(ObjectType::fromString(ObjectType::toString(e)), e);
    }
    EXPECT_STREQ(ObjectType::toString(ObjectType::DISCOUNT_CURVE), "DISCOUNT_CURVE");
    EXPECT_EQ(ObjectType::fromString("TR_CALIB_REQUEST"), 59);
    EXPECT_EQ(ObjectType::fromString("BLACK76_REQUEST"), 0);
}

TEST(ObjectType, RejectsInexactNames) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    for (const char* bad : {"", "discount_curve", "Discount_Curve", "DISCOUNT_CURVE ", "DISCOUNT_CURVES"}) {
        // The names that would do follow, in the order of the values.
        const std::string said = errorOf([&] { ObjectType::fromString(bad); });
        EXPECT_EQ(said.rfind("Exception Error in Fancy Enum; accepted values: BLACK76_REQUEST, BLACK76_RESULT_TABLE, "
                             "CALENDAR, DISCOUNT_CURVE, ", 0),
                  0u)
            << bad;
        EXPECT_NE(said.find(", BOND_QUOTE_TABLE, TR_CALIB_REQUEST: ObjectType.cpp"), std::string::npos) << said;
    }
    EXPECT_NE(errorOf([] { ObjectType::toString(static_cast<ObjectType::Enum>(60)); }), "");
}

TEST(ObjectCategory, ValuesAndMapping) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    for (int i = 0; i < ObjectCategory::count; ++i)
        EXPECT_EQ(ObjectCategory::getByValue(i), static_cast<ObjectCategory::Enum>(i));
    EXPECT_STREQ(ObjectCategory::toString(ObjectCategory::REQUEST), "REQUEST");
    EXPECT_NE(errorOf([] { ObjectCategory::getByValue(9); }).find("Error in Fancy Enum"), std::string::npos);
    EXPECT_NE(errorOf([] { ObjectCategory::getByValue(-1); }).find("Error in Fancy Enum"), std::string::npos);

    // Number of types per category as the vocabulary defines it.
    int perCategory[ObjectCategory::count] = {};
    int without = 0;
    for (int i = 0; i < ObjectType::count; ++i) {
        const auto t = static_cast<ObjectType::Enum>(i);
        try {
            ++perCategory[getObjectCategory(t)];
        } catch (const std::runtime_error& e) {
            ++without;
            EXPECT_NE(std::string(e.what()).find(std::string("Unknown objectType: ") + ObjectType::toString(t)),
                      std::string::npos);
        }
    }
    const int expected[] = {3, 11, 13, 3, 3, 13, 1, 0, 10};
    for (int c = 0; c < ObjectCategory::count; ++c) EXPECT_EQ(perCategory[c], expected[c]) << c;
    EXPECT_EQ(without, 3);
    EXPECT_EQ(getObjectCategory(ObjectType::HULLWHITE_CALIB_REQUEST), ObjectCategory::REQUEST);
    EXPECT_EQ(getObjectCategory(ObjectType::CALENDAR), ObjectCategory::RAW_MARKET_DATA);
    EXPECT_EQ(getObjectCategory(ObjectType::ISSUER), ObjectCategory::CONFIGURATION);
}

// The vocabulary as its table lists it, number by number: a swapped, misspelt
// or renumbered entry fails here.
TEST(ObjectType, EveryEntryMatchesTheTable) {
    const std::pair<ObjectType::Enum, const char*> table[] = {
        {ObjectType::BLACK76_REQUEST, "BLACK76_REQUEST"}, {ObjectType::BLACK76_RESULT_TABLE, "BLACK76_RESULT_TABLE"},
        {ObjectType::CALENDAR, "CALENDAR"}, {ObjectType::DISCOUNT_CURVE, "DISCOUNT_CURVE"},
        {ObjectType::FORWARD_CURVE, "FORWARD_CURVE"}, {ObjectType::LIBOR_CURVE, "LIBOR_CURVE"},
        {ObjectType::SWAP_CURVE, "SWAP_CURVE"}, {ObjectType::VOLATILITY, "VOLATILITY"},
        {ObjectType::CAPLET_VOLATILITY, "CAPLET_VOLATILITY"},
        {ObjectType::SWAPTION_VOLATILITY, "SWAPTION_VOLATILITY"}, {ObjectType::QUOTE, "QUOTE"},
        {ObjectType::EQ_OPTION_QUOTE_TABLE, "EQ_OPTION_QUOTE_TABLE"},
        {ObjectType::FX_OPTION_QUOTE_TABLE, "FX_OPTION_QUOTE_TABLE"},
        {ObjectType::FX_FORWARD_QUOTE_TABLE, "FX_FORWARD_QUOTE_TABLE"},
        {ObjectType::IR_QUOTE_TABLE, "IR_QUOTE_TABLE"}, {ObjectType::SWAPTION_QUOTE_TABLE, "SWAPTION_QUOTE_TABLE"},
        {ObjectType::DIVIDEND_TABLE, "DIVIDEND_TABLE"}, {ObjectType::RAW_DIVIDEND_TABLE, "RAW_DIVIDEND_TABLE"},
        {ObjectType::RAW_DISCOUNT_CURVE, "RAW_DISCOUNT_CURVE"}, {ObjectType::CORRELATION, "CORRELATION"},
        {ObjectType::FLAT_VOL_OBJECT, "FLAT_VOL_OBJECT"}, {ObjectType::SPECIFICATION, "SPECIFICATION"},
        {ObjectType::FIXING_SPECIFICATION, "FIXING_SPECIFICATION"}, {ObjectType::FIXING_TABLE, "FIXING_TABLE"},
        {ObjectType::UNDERLYING, "UNDERLYING"}, {ObjectType::QUOTE_RULE, "QUOTE_RULE"},
        {ObjectType::LIBOR_INDEX, "LIBOR_INDEX"}, {ObjectType::DEFAULT_DSC_MAPPING, "DEFAULT_DSC_MAPPING"},
        {ObjectType::CURRENCY_FXUDL_MAPPING, "CURRENCY_FXUDL_MAPPING"},
        {ObjectType::ISSUER_DSC_MAPPING, "ISSUER_DSC_MAPPING"},
        {ObjectType::DISCOUNT_CURVE_MAPPING, "DISCOUNT_CURVE_MAPPING"},
        {ObjectType::LIBOR_CURVE_MAPPING, "LIBOR_CURVE_MAPPING"},
        {ObjectType::SWAP_CURVE_MAPPING, "SWAP_CURVE_MAPPING"},
        {ObjectType::PRODUCT_PRICER_MAPPING, "PRODUCT_PRICER_MAPPING"},
        {ObjectType::PRICING_CONFIGURATION, "PRICING_CONFIGURATION"},
        {ObjectType::FWD_CALIB_REQUEST, "FWD_CALIB_REQUEST"}, {ObjectType::DIV_CALIB_REQUEST, "DIV_CALIB_REQUEST"},
        {ObjectType::VOL_CALIB_REQUEST, "VOL_CALIB_REQUEST"}, {ObjectType::YC_CALIB_REQUEST, "YC_CALIB_REQUEST"},
        {ObjectType::YC_CAL_REQUEST, "YC_CAL_REQUEST"},
        {ObjectType::HULLWHITE_CALIB_REQUEST, "HULLWHITE_CALIB_REQUEST"},
        {ObjectType::PRICING_REQUEST, "PRICING_REQUEST"}, {ObjectType::CALC_REQUEST, "CALC_REQUEST"},
        {ObjectType::TICKET, "TICKET"}, {ObjectType::PRICING_RESULT, "PRICING_RESULT"},
        {ObjectType::PRICING_RESULT_TABLE, "PRICING_RESULT_TABLE"},
        {ObjectType::PRICING_PARAMETER, "PRICING_PARAMETER"},
        {ObjectType::NUMERICAL_PARAMETER, "NUMERICAL_PARAMETER"},
        {ObjectType::CALIBRATION_PARAMETER, "CALIBRATION_PARAMETER"}, {ObjectType::RATING, "RATING"},
        {ObjectType::RATING_TRANSITION, "RATING_TRANSITION"}, {ObjectType::SURVIVAL_CURVE, "SURVIVAL_CURVE"},
        {ObjectType::ISSUER, "ISSUER"}, {ObjectType::RECOVERY_CURVE, "RECOVERY_CURVE"},
        {ObjectType::CREDIT_ISSUER_MAPPING, "CREDIT_ISSUER_MAPPING"}, {ObjectType::MODEL, "MODEL"},
        {ObjectType::SCENARIO, "SCENARIO"}, {ObjectType::DIVIDEND_SCENARIO, "DIVIDEND_SCENARIO"},
        {ObjectType::BOND_QUOTE_TABLE, "BOND_QUOTE_TABLE"}, {ObjectType::TR_CALIB_REQUEST, "TR_CALIB_REQUEST"}};
    ASSERT_EQ(sizeof(table) / sizeof(table[0]), static_cast<std::size_t>(ObjectType::count));
    TessrinTest::expectNameTable(table, 0, ObjectType::toString, ObjectType::fromString);
}

TEST(ObjectCategory, EveryTypeLandsInTheCategoryOfTheTable) {
    struct Category {
        ObjectCategory::Enum value;
        const char* name;
        std::vector<std::pair<int, const char*>> types;  // number and name of each member type
    };
    const Category table[] = {
        {ObjectCategory::SPECIFICATION, "SPECIFICATION", {{21, "SPECIFICATION"}, {22, "FIXING_SPECIFICATION"},
            {23, "FIXING_TABLE"}}},
        {ObjectCategory::RAW_MARKET_DATA, "RAW_MARKET_DATA", {{2, "CALENDAR"}, {11, "EQ_OPTION_QUOTE_TABLE"},
            {12, "FX_OPTION_QUOTE_TABLE"}, {13, "FX_FORWARD_QUOTE_TABLE"}, {14, "IR_QUOTE_TABLE"},
            {15, "SWAPTION_QUOTE_TABLE"}, {17, "RAW_DIVIDEND_TABLE"}, {18, "RAW_DISCOUNT_CURVE"}, {19, "CORRELATION"},
            {20, "FLAT_VOL_OBJECT"}, {58, "BOND_QUOTE_TABLE"}}},
        {ObjectCategory::MARKET_DATA, "MARKET_DATA", {{3, "DISCOUNT_CURVE"}, {4, "FORWARD_CURVE"}, {5, "LIBOR_CURVE"},
            {6, "SWAP_CURVE"}, {7, "VOLATILITY"}, {8, "CAPLET_VOLATILITY"}, {9, "SWAPTION_VOLATILITY"}, {10, "QUOTE"},
            {16, "DIVIDEND_TABLE"}, {49, "RATING"}, {50, "RATING_TRANSITION"}, {51, "SURVIVAL_CURVE"},
            {53, "RECOVERY_CURVE"}}},
        {ObjectCategory::PARAMETER, "PARAMETER", {{46, "PRICING_PARAMETER"}, {47, "NUMERICAL_PARAMETER"},
            {48, "CALIBRATION_PARAMETER"}}},
        {ObjectCategory::RESULT, "RESULT", {{1, "BLACK76_RESULT_TABLE"}, {44, "PRICING_RESULT"},
            {45, "PRICING_RESULT_TABLE"}}},
        {ObjectCategory::CONFIGURATION, "CONFIGURATION", {{24, "UNDERLYING"}, {25, "QUOTE_RULE"}, {26, "LIBOR_INDEX"},
            {27, "DEFAULT_DSC_MAPPING"}, {28, "CURRENCY_FXUDL_MAPPING"}, {29, "ISSUER_DSC_MAPPING"},
            {30, "DISCOUNT_CURVE_MAPPING"}, {31, "LIBOR_CURVE_MAPPING"}, {32, "SWAP_CURVE_MAPPING"},
            {33, "PRODUCT_PRICER_MAPPING"}, {34, "PRICING_CONFIGURATION"}, {52, "ISSUER"},
            {54, "CREDIT_ISSUER_MAPPING"}}},
        {ObjectCategory::MODEL, "MODEL", {{55, "MODEL"}}},
        {ObjectCategory::SCENARIO, "SCENARIO", {}},
        {ObjectCategory::REQUEST, "REQUEST", {{0, "BLACK76_REQUEST"}, {35, "FWD_CALIB_REQUEST"},
            {36, "DIV_CALIB_REQUEST"}, {37, "VOL_CALIB_REQUEST"}, {38, "YC_CALIB_REQUEST"}, {39, "YC_CAL_REQUEST"},
            {40, "HULLWHITE_CALIB_REQUEST"}, {41, "PRICING_REQUEST"}, {42, "CALC_REQUEST"}, {43, "TICKET"}}},
    };
    const std::pair<int, const char*> withoutCategory[] = {
        {56, "SCENARIO"}, {57, "DIVIDEND_SCENARIO"}, {59, "TR_CALIB_REQUEST"}};

    ASSERT_EQ(sizeof(table) / sizeof(table[0]), static_cast<std::size_t>(ObjectCategory::count));
    std::vector<int> seen(ObjectType::count, 0);
    for (int c = 0; c < ObjectCategory::count; ++c) {
        SCOPED_TRACE(table[c].name);
        EXPECT_EQ(static_cast<int>(table[c].value), c);
        EXPECT_EQ(ObjectCategory::getByValue(c), table[c].value);
        EXPECT_STREQ(ObjectCategory::toString(table[c].value), table[c].name);
        for (const auto& type : table[c].types) {
            SCOPED_TRACE(type.second);
            ASSERT_EQ(ObjectType::fromString(type.second), type.first);
            EXPECT_EQ(getObjectCategory(static_cast<ObjectType::Enum>(type.first)), table[c].value);
            ++seen[type.first];
        }
    }
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    for (const auto& type : withoutCategory) {
        ASSERT_EQ(ObjectType::fromString(type.second), type.first);
        EXPECT_EQ(errorOf([&] { getObjectCategory(static_cast<ObjectType::Enum>(type.first)); })
                      .rfind(std::string("Exception Unknown objectType: ") + type.second + ": ", 0),
                  0u)
            << type.second;
        ++seen[type.first];
    }
    for (int i = 0; i < ObjectType::count; ++i) {
        EXPECT_EQ(seen[i], 1) << ObjectType::toString(static_cast<ObjectType::Enum>(i));
    }
}

// Both enumerations hold any 32-bit number, so a number from outside (a host,
// a file) is a checked error and never an invalid enumeration value.
TEST(ObjectCategory, NumbersOutsideTheEnumerationsAreCheckedErrors) {
    static_assert(std::is_same<std::underlying_type<ObjectType::Enum>::type, std::int32_t>::value, "fixed type");
    static_assert(std::is_same<std::underlying_type<ObjectCategory::Enum>::type, std::int32_t>::value, "fixed type");
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    for (const std::int32_t n : {-1, 60, 64, 1000, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()}) {
        const auto type = static_cast<ObjectType::Enum>(n);
        EXPECT_EQ(errorOf([&] { ObjectType::toString(type); }).rfind("Exception Error in Fancy Enum: ", 0), 0u) << n;
        EXPECT_EQ(errorOf([&] { getObjectCategory(type); }).rfind("Exception Error in Fancy Enum: ", 0), 0u) << n;
    }
    for (const std::int32_t n : {-1, 9, 16, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(errorOf([&] { ObjectCategory::getByValue(n); }).rfind("Exception Error in Fancy Enum: ", 0), 0u) << n;
        EXPECT_EQ(errorOf([&] { ObjectCategory::toString(static_cast<ObjectCategory::Enum>(n)); })
                      .rfind("Exception Error in Fancy Enum: ", 0),
                  0u)
            << n;
    }
}

}  // namespace ObjectTypeTestUnit
}  // namespace
