#include <gtest/gtest.h>

#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/OptionType.h"
#include "SpecificationTestSupport.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace OptionTypeAndFixingTableTestUnit {

using namespace Zureduzad::Finance;
using SpecTest::at;

TEST(OptionType, NamesAndParsing) {
    const std::vector<std::pair<int, std::string>> table = {
        {0, "Rebate"},           {1, "Call"},         {2, "Put"},          {3, "DigitalCall"},
        {4, "DigitalPut"},       {5, "UndiscountedCall"}, {6, "UndiscountedPut"}, {7, "UndiscountedDigitalCall"},
        {8, "UndiscountedDigitalPut"}, {13, "PutSpread"}, {14, "CallSpread"}, {16, "Bonus"},
        {17, "ReverseBonus"},    {18, "LongStock"},   {19, "ShortStock"},  {20, "ShortRebate"},
        {21, "Complex"}};
    for (const auto& row : table) {
        const auto type = static_cast<OptionType::Type>(row.first);
        EXPECT_EQ(OptionType::toString(type), row.second);
        EXPECT_EQ(OptionType::fromString(row.second), type);
        std::string lower = row.second;
        for (auto& c : lower) c = static_cast<char>(std::tolower(c));
        EXPECT_EQ(OptionType::fromString(lower), type);
    }
    EXPECT_EQ(OptionType::fromString("c"), OptionType::Call);
    EXPECT_EQ(OptionType::fromString("P"), OptionType::Put);
    EXPECT_EQ(OptionType::toString(OptionType::fromString("c")), "Call");
}

TEST(OptionType, Errors) {
    for (const int v : {9, 10, 11, 12, 15, -1, 22})
        EXPECT_RAISES(OptionType::toString(static_cast<OptionType::Type>(v)),
                      "Exception Error: unknown option type " + std::to_string(v));
    for (const std::string text : {"Digital Call", " call", "CALLS"})
        EXPECT_RAISES(OptionType::fromString(text),
                      "Exception Error: could not parse " + text + " as an option type" +
                          TessrinTest::optionTypesAccepted());
    // An empty text is named as such (it read "could not parse ; ...").
    EXPECT_RAISES(OptionType::fromString(""),
                  "Exception Error: could not parse an empty option type" + TessrinTest::optionTypesAccepted());
}

TEST(FixingTable, RowsInInsertionOrder) {
    FixingTable table;
    std::vector<boost::posix_time::ptime> dates{at("2000-01-01")};
    std::vector<double> values{9.0};
    table.get(dates, values, "");
    EXPECT_TRUE(dates.empty() && values.empty());

    const auto t1 = at("2024-01-01"), t2 = at("2024-02-01");
    table.add("A", t2, 2.0);
    table.add("B", t1, 5.0);
    table.add("A", t1, 1.0);
    table.add("A", t1, 1.5);  // duplicates are kept
    table.get(dates, values, "A");
    EXPECT_EQ(dates, (std::vector<boost::posix_time::ptime>{t2, t1, t1}));
    EXPECT_EQ(values, (std::vector<double>{2.0, 1.0, 1.5}));
    table.get(dates, values, "");
    EXPECT_EQ(dates, (std::vector<boost::posix_time::ptime>{t2, t1, t1, t1}));
    EXPECT_EQ(values, (std::vector<double>{2.0, 5.0, 1.0, 1.5}));
    table.get(dates, values, "a");
    EXPECT_TRUE(dates.empty() && values.empty());
    EXPECT_EQ(table.getObjectType(), Zureduzad::Utilities::ObjectType::FIXING_TABLE);
    EXPECT_EQ(table.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::SPECIFICATION);
    EXPECT_EQ(table.getClassName(), "FixingTable");
}

TEST(FixingTable, VectorConstructorChecksLengths) {
    const FixingTable table("F", "SX5E", {at("2024-01-01"), at("2024-01-02")}, {1.0, 2.0});
    std::vector<boost::posix_time::ptime> dates;
    std::vector<double> values;
    table.get(dates, values, "SX5E");
    EXPECT_EQ(values, (std::vector<double>{1.0, 2.0}));
    EXPECT_RAISES(FixingTable("F", "SX5E", {at("2024-01-01")}, {1.0, 2.0}),
                  "Assertion failed FixingTable F: 1 dates but 2 values");
    EXPECT_RAISES(FixingTable(Zureduzad::Utilities::DataTable()), "Exception Not yet implemented!");
}

}  // namespace OptionTypeAndFixingTableTestUnit
}  // namespace
