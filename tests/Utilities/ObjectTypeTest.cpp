#include <gtest/gtest.h>

#include <functional>

#include "Utilities/ObjectCategory.h"
#include "support/LogCapture.h"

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
        EXPECT_EQ(errorOf([&] { ObjectType::fromString(bad); }).rfind("Exception Error in Fancy Enum: ", 0), 0u)
            << bad;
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
