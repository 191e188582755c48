#include <gtest/gtest.h>

#include <sstream>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Definition/Currency.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

using Zureduzad::Finance::Currency;

namespace {
std::string errorOf(const std::string& text) {
    return TessrinTest::errorOf([&] { Currency::fromString(text); });
}
}  // namespace

TEST(CurrencyTest, CodesAndTexts) {
    EXPECT_EQ(Currency().toString(), "UNDEFINED");
    EXPECT_EQ(Currency(static_cast<Currency::Enum>(169)).toString(), "UNDEFINED");
    EXPECT_EQ(Currency(static_cast<Currency::Enum>(-2)).toString(), "UNDEFINED");
    const std::pair<const char*, int> cases[] = {{"EUR", 44}, {"eur", 44}, {"Eur", 44}, {"GBP", 47}, {"CHF", 27},
                                                 {"JPY", 71}, {"USD", 149}, {"xau", 158}, {"XAG", 157}, {"ZWD", 168},
                                                 {"AED", 0},  {"UNDEFINED", -1}, {"undefined", -1}, {"XPT", 160},
                                                 {"XCD", 161}};
    for (const auto& c : cases) EXPECT_EQ(static_cast<int>(Currency::fromString(c.first)), c.second) << c.first;
    EXPECT_EQ(Currency(static_cast<Currency::Enum>(160)).toString(), "XPT");
    EXPECT_EQ(Currency(static_cast<Currency::Enum>(161)).toString(), "XCD");
    // Every code prints a distinct three-letter text that parses back.
    for (int code = 0; code < Currency::count; ++code) {
        const std::string text = Currency(static_cast<Currency::Enum>(code)).toString();
        EXPECT_EQ(text.size(), 3u);
        EXPECT_EQ(static_cast<int>(Currency::fromString(text)), code) << text;
    }
    EXPECT_EQ(Currency(std::string("usd")).getCode(), Currency::USD);
    std::vector<Currency> grown(3);
    EXPECT_EQ(grown[2].getCode(), Currency::UNDEFINED);
}

TEST(CurrencyTest, UnknownTextsRaiseWithUpperCasedText) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_EQ(errorOf("usd ").rfind("Exception Unknown currency USD : Currency.cpp", 0), 0u) << errorOf("usd ");
    EXPECT_EQ(errorOf("eu").rfind("Exception Unknown currency EU: ", 0), 0u);
    EXPECT_EQ(errorOf("").rfind("Exception Unknown currency : ", 0), 0u);
}

TEST(CurrencyTest, PersistsItsText) {
    std::stringstream ss;
    {
        cereal::JSONOutputArchive ar(ss);
        ar(cereal::make_nvp("a", Currency(Currency::EUR)), cereal::make_nvp("b", Currency(Currency::USD)),
           cereal::make_nvp("c", Currency()));
    }
    const std::string json = ss.str();
    EXPECT_NE(json.find("\"a\": {\n        \"cereal_class_version\": 0,\n        \"curr\": \"EUR\""), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"b\": {\n        \"curr\": \"USD\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"curr\": \"UNDEFINED\""), std::string::npos);
    Currency a, b, c(Currency::EUR);
    {
        cereal::JSONInputArchive ar(ss);
        ar(a, b, c);
    }
    EXPECT_EQ(a.getCode(), Currency::EUR);
    EXPECT_EQ(b.getCode(), Currency::USD);
    EXPECT_EQ(c.getCode(), Currency::UNDEFINED);

    EXPECT_EQ(static_cast<int>(TessrinTest::fromJsonText<Currency>(
                                   "{\"v\": {\"cereal_class_version\": 0, \"curr\": \"gbp\"}}")
                                   .getCode()),
              47);
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_NE(TessrinTest::errorOf([] {
                  TessrinTest::fromJsonText<Currency>("{\"v\": {\"cereal_class_version\": 0, \"curr\": \"XYZ\"}}");
              }).find("Unknown currency XYZ"),
              std::string::npos);

    EXPECT_EQ(TessrinTest::binaryRoundTrip(Currency(Currency::CHF)).getCode(), Currency::CHF);
}
