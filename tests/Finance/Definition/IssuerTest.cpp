#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "Finance/Definition/Issuer.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "support/NameTable.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace IssuerTestUnit {

using namespace Zureduzad::Finance;
using TessrinTest::errorOf;

namespace {
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
}  // namespace

TEST(IssuerTest, HoldsItsTextsUnchecked) {
    const Issuer issuer("ISS1", "Issuer One AG", nullptr, "Germany", "financial");
    EXPECT_EQ(issuer.getObjectId(), "ISS1");
    EXPECT_EQ(issuer.getFullName(), "Issuer One AG");
    EXPECT_EQ(issuer.getCountry(), "Germany");
    EXPECT_EQ(issuer.getSector(), "financial");
    EXPECT_FALSE(issuer.getRating());
    EXPECT_EQ(issuer.getClassName(), "Issuer");
    EXPECT_EQ(issuer.getObjectType(), Zureduzad::Utilities::ObjectType::ISSUER);
    EXPECT_EQ(issuer.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::CONFIGURATION);
    const Issuer empty;
    EXPECT_EQ(empty.getObjectId(), "");
    EXPECT_EQ(empty.getFullName(), "");
    EXPECT_FALSE(empty.getRating());
}

TEST(IssuerTest, SecuritizationLevels) {
    const char* names[] = {"NONE", "COLLATERALIZED", "SENIOR_SECURED", "SENIOR_UNSECURED",
                           "SUBORDINATED", "MEZZANINE", "EQUITY"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(SecuritizationLevel(static_cast<SecuritizationLevel::Enum>(i)).toString(), names[i]);
        EXPECT_EQ(SecuritizationLevel::fromString(names[i]), i);
    }
    EXPECT_EQ(SecuritizationLevel::fromString("senior_unsecured"), SecuritizationLevel::SENIOR_UNSECURED);
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_TRUE(startsWith(errorOf([] { SecuritizationLevel::fromString("SENIOR UNSECURED"); }),
                           "Exception Error: could not parse SecuritizationLevel SENIOR UNSECURED; accepted values (in any letter case): NONE, COLLATERALIZED, SENIOR_SECURED, SENIOR_UNSECURED, SUBORDINATED, "
                           "MEZZANINE, EQUITY: "));
    EXPECT_TRUE(startsWith(errorOf([] { SecuritizationLevel::fromString("UNDEFINED"); }),
                           "Exception Error: could not parse SecuritizationLevel UNDEFINED; accepted values (in any letter case): NONE, COLLATERALIZED, SENIOR_SECURED, SENIOR_UNSECURED, SUBORDINATED, "
                           "MEZZANINE, EQUITY: "));
    EXPECT_TRUE(startsWith(errorOf([] { SecuritizationLevel(static_cast<SecuritizationLevel::Enum>(7)).toString(); }),
                           "Exception Error: unknown SecuritizationLevel type 7: "));
    EXPECT_TRUE(startsWith(errorOf([] { SecuritizationLevel(static_cast<SecuritizationLevel::Enum>(-1)).toString(); }),
                           "Exception Error: unknown SecuritizationLevel type -1: "));
}

TEST(IssuerTest, CountrySectorSubsector) {
    EXPECT_EQ(Country::fromString("GBR"), 6);
    EXPECT_EQ(Country::fromString("gbr"), 6);
    EXPECT_EQ(Country::toString(Country::USA), "USA");
    EXPECT_EQ(Sector::fromString("InsdustrialGoods"), 5);
    EXPECT_EQ(Sector::fromString("INSDUSTRIALGOODS"), 5);
    EXPECT_EQ(Sector::fromString("insdustrialgoods"), 5);
    EXPECT_EQ(Sector::toString(static_cast<Sector::Code>(5)), "InsdustrialGoods");
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Sector::fromString(Sector::toString(static_cast<Sector::Code>(i))), i);
        EXPECT_EQ(Country::fromString(Country::toString(static_cast<Country::Code>(i))), i);
    }
    EXPECT_EQ(Subsector::toString(Subsector::UNDEFINED), "UNDEFINED");
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    EXPECT_EQ(Subsector::fromString(""), Subsector::UNDEFINED);
    EXPECT_EQ(Subsector::fromString("anything"), Subsector::UNDEFINED);
    EXPECT_NE(log.text().find("Issuer.cpp\t"), std::string::npos);
    EXPECT_NE(log.text().find("Subsector not yet implemented"), std::string::npos);
    EXPECT_TRUE(startsWith(errorOf([] { Country::fromString("uk"); }),
                           "Exception Error: could not parse uk as an issuer's country; accepted values (in any letter case): AUS, GER, JPN, "
                           "CHE, FRA, ESP, GBR, ITA, USA: "));
    EXPECT_TRUE(startsWith(errorOf([] { Country::toString(static_cast<Country::Code>(9)); }),
                           "Exception Error: unknown country code 9: "));
    EXPECT_TRUE(startsWith(errorOf([] { Country::toString(static_cast<Country::Code>(-1)); }),
                           "Exception Error: unknown country code -1: "));
    EXPECT_TRUE(startsWith(errorOf([] { Sector::fromString("IndustrialGoods"); }),
                           "Exception Error: could not parse IndustrialGoods as an issuer's sector; accepted values (in any "
                           "letter case): "
                           "BasicMaterials, Conglomerates, ConsumerGoods, Financial, Healthcare, InsdustrialGoods, "
                           "Services, Technology, Utilities: "));
    EXPECT_TRUE(startsWith(errorOf([] { Sector::toString(static_cast<Sector::Code>(9)); }),
                           "Exception Error: unknown sector 9: "));
    EXPECT_TRUE(startsWith(errorOf([] { Subsector::toString(static_cast<Subsector::Code>(0)); }),
                           "Exception Error: unknown subsector 0: "));
}

// The classification tables as they are given, entry by entry: a swapped or
// misspelt name ("InsdustrialGoods" is the name) fails here.
TEST(IssuerTest, ClassificationsMatchTheirTables) {
    const std::pair<Country::Code, const char*> countries[] = {
        {Country::AUS, "AUS"}, {Country::GER, "GER"}, {Country::JPN, "JPN"}, {Country::CHE, "CHE"}, {Country::FRA, "FRA"},
        {Country::ESP, "ESP"}, {Country::GBR, "GBR"}, {Country::ITA, "ITA"}, {Country::USA, "USA"}};
    const std::pair<Sector::Code, const char*> sectors[] = {
        {Sector::BasicMaterials, "BasicMaterials"}, {Sector::Conglomerates, "Conglomerates"},
        {Sector::ConsumerGoods, "ConsumerGoods"},   {Sector::Financial, "Financial"},
        {Sector::Healthcare, "Healthcare"},         {Sector::InsdustrialGoods, "InsdustrialGoods"},
        {Sector::Services, "Services"},             {Sector::Technology, "Technology"},
        {Sector::Utilities, "Utilities"}};
    const std::pair<SecuritizationLevel::Enum, const char*> levels[] = {
        {SecuritizationLevel::NONE, "NONE"},
        {SecuritizationLevel::COLLATERALIZED, "COLLATERALIZED"},
        {SecuritizationLevel::SENIOR_SECURED, "SENIOR_SECURED"},
        {SecuritizationLevel::SENIOR_UNSECURED, "SENIOR_UNSECURED"},
        {SecuritizationLevel::SUBORDINATED, "SUBORDINATED"},
        {SecuritizationLevel::MEZZANINE, "MEZZANINE"},
        {SecuritizationLevel::EQUITY, "EQUITY"}};
    TessrinTest::expectNameTable(countries, 0, Country::toString, Country::fromString);
    TessrinTest::expectNameTable(sectors, 0, Sector::toString, Sector::fromString);
    TessrinTest::expectNameTable(
        levels, 0, [](SecuritizationLevel::Enum level) { return SecuritizationLevel(level).toString(); },
        SecuritizationLevel::fromString);
    EXPECT_EQ(static_cast<int>(Subsector::UNDEFINED), -1);
    EXPECT_EQ(Subsector::toString(static_cast<Subsector::Code>(-1)), "UNDEFINED");
}

// Every code holds any 32-bit number; numbers outside a table are checked errors.
TEST(IssuerTest, NumbersOutsideTheTablesRaise) {
    static_assert(std::is_same<std::underlying_type<Country::Code>::type, std::int32_t>::value, "fixed type");
    static_assert(std::is_same<std::underlying_type<Sector::Code>::type, std::int32_t>::value, "fixed type");
    static_assert(std::is_same<std::underlying_type<Subsector::Code>::type, std::int32_t>::value, "fixed type");
    static_assert(std::is_same<std::underlying_type<SecuritizationLevel::Enum>::type, std::int32_t>::value,
                  "fixed type");
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    for (const std::int32_t n : {16, 1000, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()}) {
        const std::string number = std::to_string(n);
        EXPECT_TRUE(startsWith(errorOf([&] { Country::toString(static_cast<Country::Code>(n)); }),
                               "Exception Error: unknown country code " + number + ": "));
        EXPECT_TRUE(startsWith(errorOf([&] { Sector::toString(static_cast<Sector::Code>(n)); }),
                               "Exception Error: unknown sector " + number + ": "));
        EXPECT_TRUE(startsWith(errorOf([&] { Subsector::toString(static_cast<Subsector::Code>(n)); }),
                               "Exception Error: unknown subsector " + number + ": "));
        EXPECT_TRUE(startsWith(errorOf([&] { SecuritizationLevel(static_cast<SecuritizationLevel::Enum>(n)).toString(); }),
                               "Exception Error: unknown SecuritizationLevel type " + number + ": "));
    }
}

}  // namespace IssuerTestUnit
}  // namespace
