#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <type_traits>
#include <utility>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Definition/Currency.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "support/NameTable.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CurrencyTestUnit {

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
    // The text as upper-cased, then every code that would do.
    EXPECT_EQ(errorOf("usd ").rfind(TessrinTest::unknownCurrency("USD ") + ": Currency.cpp", 0), 0u) << errorOf("usd ");
    EXPECT_EQ(errorOf("eu").rfind(TessrinTest::unknownCurrency("EU") + ": ", 0), 0u) << errorOf("eu");
    EXPECT_EQ(errorOf("").rfind(TessrinTest::unknownCurrency("") + ": ", 0), 0u);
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

// The code list as its table gives it, number by number (the precious metals
// stand between XAF and XCD): a swapped, misspelt or renumbered code fails here.
TEST(CurrencyTest, EveryCodeMatchesTheTable) {
    const std::pair<Currency::Enum, const char*> table[] = {
        // 0-9
        {Currency::AED, "AED"}, {Currency::AFN, "AFN"}, {Currency::ALL, "ALL"}, {Currency::AMD, "AMD"}, {Currency::ANG, "ANG"},
        {Currency::AOA, "AOA"}, {Currency::ARS, "ARS"}, {Currency::AUD, "AUD"}, {Currency::AWG, "AWG"}, {Currency::AZN, "AZN"},
        // 10-19
        {Currency::BAM, "BAM"}, {Currency::BBD, "BBD"}, {Currency::BDT, "BDT"}, {Currency::BGN, "BGN"}, {Currency::BHD, "BHD"},
        {Currency::BIF, "BIF"}, {Currency::BMD, "BMD"}, {Currency::BND, "BND"}, {Currency::BOB, "BOB"}, {Currency::BRL, "BRL"},
        // 20-29
        {Currency::BSD, "BSD"}, {Currency::BTN, "BTN"}, {Currency::BWP, "BWP"}, {Currency::BYR, "BYR"}, {Currency::BZD, "BZD"},
        {Currency::CAD, "CAD"}, {Currency::CDF, "CDF"}, {Currency::CHF, "CHF"}, {Currency::CLP, "CLP"}, {Currency::CNH, "CNH"},
        // 30-39
        {Currency::CNY, "CNY"}, {Currency::COP, "COP"}, {Currency::CRC, "CRC"}, {Currency::CUC, "CUC"}, {Currency::CUP, "CUP"},
        {Currency::CVE, "CVE"}, {Currency::CZK, "CZK"}, {Currency::DJF, "DJF"}, {Currency::DKK, "DKK"}, {Currency::DOP, "DOP"},
        // 40-49
        {Currency::DZD, "DZD"}, {Currency::EGP, "EGP"}, {Currency::ERN, "ERN"}, {Currency::ETB, "ETB"}, {Currency::EUR, "EUR"},
        {Currency::FJD, "FJD"}, {Currency::FKP, "FKP"}, {Currency::GBP, "GBP"}, {Currency::GEL, "GEL"}, {Currency::GGP, "GGP"},
        // 50-59
        {Currency::GHS, "GHS"}, {Currency::GIP, "GIP"}, {Currency::GMD, "GMD"}, {Currency::GNF, "GNF"}, {Currency::GTQ, "GTQ"},
        {Currency::GYD, "GYD"}, {Currency::HKD, "HKD"}, {Currency::HNL, "HNL"}, {Currency::HRK, "HRK"}, {Currency::HTG, "HTG"},
        // 60-69
        {Currency::HUF, "HUF"}, {Currency::IDR, "IDR"}, {Currency::ILS, "ILS"}, {Currency::IMP, "IMP"}, {Currency::INR, "INR"},
        {Currency::IQD, "IQD"}, {Currency::IRR, "IRR"}, {Currency::ISK, "ISK"}, {Currency::JEP, "JEP"}, {Currency::JMD, "JMD"},
        // 70-79
        {Currency::JOD, "JOD"}, {Currency::JPY, "JPY"}, {Currency::KES, "KES"}, {Currency::KGS, "KGS"}, {Currency::KHR, "KHR"},
        {Currency::KMF, "KMF"}, {Currency::KPW, "KPW"}, {Currency::KRW, "KRW"}, {Currency::KWD, "KWD"}, {Currency::KYD, "KYD"},
        // 80-89
        {Currency::KZT, "KZT"}, {Currency::LAK, "LAK"}, {Currency::LBP, "LBP"}, {Currency::LKR, "LKR"}, {Currency::LRD, "LRD"},
        {Currency::LSL, "LSL"}, {Currency::LTL, "LTL"}, {Currency::LVL, "LVL"}, {Currency::LYD, "LYD"}, {Currency::MAD, "MAD"},
        // 90-99
        {Currency::MDL, "MDL"}, {Currency::MGA, "MGA"}, {Currency::MKD, "MKD"}, {Currency::MMK, "MMK"}, {Currency::MNT, "MNT"},
        {Currency::MOP, "MOP"}, {Currency::MRO, "MRO"}, {Currency::MUR, "MUR"}, {Currency::MVR, "MVR"}, {Currency::MWK, "MWK"},
        // 100-109
        {Currency::MXN, "MXN"}, {Currency::MYR, "MYR"}, {Currency::MZN, "MZN"}, {Currency::NAD, "NAD"}, {Currency::NGN, "NGN"},
        {Currency::NIO, "NIO"}, {Currency::NOK, "NOK"}, {Currency::NPR, "NPR"}, {Currency::NZD, "NZD"}, {Currency::OMR, "OMR"},
        // 110-119
        {Currency::PAB, "PAB"}, {Currency::PEN, "PEN"}, {Currency::PGK, "PGK"}, {Currency::PHP, "PHP"}, {Currency::PKR, "PKR"},
        {Currency::PLN, "PLN"}, {Currency::PYG, "PYG"}, {Currency::QAR, "QAR"}, {Currency::RON, "RON"}, {Currency::RSD, "RSD"},
        // 120-129
        {Currency::RUB, "RUB"}, {Currency::RWF, "RWF"}, {Currency::SAR, "SAR"}, {Currency::SBD, "SBD"}, {Currency::SCR, "SCR"},
        {Currency::SDG, "SDG"}, {Currency::SEK, "SEK"}, {Currency::SGD, "SGD"}, {Currency::SHP, "SHP"}, {Currency::SLL, "SLL"},
        // 130-139
        {Currency::SOS, "SOS"}, {Currency::SPL, "SPL"}, {Currency::SRD, "SRD"}, {Currency::STD, "STD"}, {Currency::SVC, "SVC"},
        {Currency::SYP, "SYP"}, {Currency::SZL, "SZL"}, {Currency::THB, "THB"}, {Currency::TJS, "TJS"}, {Currency::TMT, "TMT"},
        // 140-149
        {Currency::TND, "TND"}, {Currency::TOP, "TOP"}, {Currency::TRY, "TRY"}, {Currency::TTD, "TTD"}, {Currency::TVD, "TVD"},
        {Currency::TWD, "TWD"}, {Currency::TZS, "TZS"}, {Currency::UAH, "UAH"}, {Currency::UGX, "UGX"}, {Currency::USD, "USD"},
        // 150-159
        {Currency::UYU, "UYU"}, {Currency::UZS, "UZS"}, {Currency::VEF, "VEF"}, {Currency::VND, "VND"}, {Currency::VUV, "VUV"},
        {Currency::WST, "WST"}, {Currency::XAF, "XAF"}, {Currency::XAG, "XAG"}, {Currency::XAU, "XAU"}, {Currency::XPD, "XPD"},
        // 160-168
        {Currency::XPT, "XPT"}, {Currency::XCD, "XCD"}, {Currency::XDR, "XDR"}, {Currency::XOF, "XOF"}, {Currency::XPF, "XPF"},
        {Currency::YER, "YER"}, {Currency::ZAR, "ZAR"}, {Currency::ZMW, "ZMW"}, {Currency::ZWD, "ZWD"},
    };
    ASSERT_EQ(sizeof(table) / sizeof(table[0]), static_cast<std::size_t>(Currency::count));
    TessrinTest::expectNameTable(table, 0, [](Currency::Enum code) { return Currency(code).toString(); },
                                 [](const char* text) { return Currency::fromString(text); });
    EXPECT_EQ(static_cast<int>(Currency::UNDEFINED), -1);
    EXPECT_EQ(Currency(Currency::UNDEFINED).toString(), "UNDEFINED");
}

// The code is a 32-bit value whatever number it holds: outside the list it
// prints UNDEFINED and compares by number, without undefined behaviour.
TEST(CurrencyTest, NumbersOutsideTheListAreUndefined) {
    static_assert(std::is_same<std::underlying_type<Currency::Enum>::type, std::int32_t>::value, "fixed type");
    for (const std::int32_t n : {169, 256, -2, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()}) {
        const Currency c(static_cast<Currency::Enum>(n));
        EXPECT_EQ(c.toString(), "UNDEFINED") << n;
        EXPECT_EQ(static_cast<std::int32_t>(c.getCode()), n);
        EXPECT_EQ(TessrinTest::binaryRoundTrip(c).getCode(), Currency::UNDEFINED) << n;
    }
}

}  // namespace CurrencyTestUnit
}  // namespace
