// The bond quote table and the interest-rate quote table.
#include <gtest/gtest.h>

#include "Finance/MarketData/BondQuoteTable.h"
#include "Finance/MarketData/IrQuoteTable.h"
#include "Finance/MarketData/QuoteTableFixtures.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace RatesQuoteTableTestUnit {

using namespace TessrinTest;
using Zureduzad::Finance::BondQuoteTable;
using Zureduzad::Finance::IrQuoteTable;

namespace {

typedef std::vector<std::string> Texts;

std::shared_ptr<DataTable> quoteRows(const Texts& ids, const Texts& bids, const Texts& asks) {
    return textQuoteRows("IR_QUOTES", ids, bids, asks);
}

IrQuoteTable irTable(const std::shared_ptr<const DataTable>& quotes,
                     const std::shared_ptr<const DataTable>& swaps = nullptr) {
    return IrQuoteTable("IR", at(2021, 1, 4), quotes, swaps, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(BondQuoteTable, ColumnsFromTheLists) {
    const BondQuoteTable t("BONDS", at(2021, 1, 4), {"DE0001", "DE0001", "FR0002"},
                           {at(2021, 1, 4, 10), at(2021, 1, 4, 11), at(2021, 1, 4, 12)}, {99.5, 99.6, 101.0},
                           {99.7, 99.5, 101.2});
    EXPECT_EQ(t.getClassName(), "BondQuoteTable");
    EXPECT_EQ(t.getObjectType(), Zureduzad::Utilities::ObjectType::BOND_QUOTE_TABLE);
    EXPECT_EQ(t.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::RAW_MARKET_DATA);
    const auto data = t.getDataTable();
    EXPECT_EQ(data.get(), t.getDataTable().get());  // the table itself
    EXPECT_EQ(data->getObjectId(), "BOND_QUOTE_TABLE");
    EXPECT_EQ(data->getHeaderInformations(), "ISIN;TIME;BID;ASK");
    EXPECT_EQ((*data)["ISIN"].sV, (Texts{"DE0001", "DE0001", "FR0002"}));  // repeated ISINs are rows of their own
    EXPECT_EQ((*data)["ASK"].dV[1], 99.5);                                // bid above ask is accepted
    EXPECT_TRUE(t.isValid(at(2021, 1, 4)));
    EXPECT_FALSE(t.isValid(at(2021, 1, 3)));

    const BondQuoteTable empty("EMPTY", at(2021, 1, 4), {}, {}, {}, {});
    EXPECT_EQ(empty.getDataTable()->nColumns(), 4u);
    EXPECT_EQ(empty.getDataTable()->nRows(), 0u);

    const std::vector<ptime> times{at(2021, 1, 4), at(2021, 1, 4), at(2021, 1, 4)};
    EXPECT_RAISES(BondQuoteTable("B", at(2021, 1, 4), {"A", "B", "C"}, times, {1.0, 2.0}, {1.0, 2.0, 3.0}),
                  "Exception DataTable::addColumn: Number of rows does not equal number rows of new column.");
    EXPECT_RAISES(BondQuoteTable("B", at(2021, 1, 4), {"A", "B", "C"}, {at(2021, 1, 4)}, {}, {}),
                  "Exception DataTable::addColumn: Number of rows does not equal number rows of new column.");
}

TEST(IrQuoteTable, MidQuotes) {
    const auto t = irTable(quoteRows({"EUR_DEP_1M", "EUR_SW_5Y", "EUR_SW_5Y", "GAP", "BAD", "NAN"},
                                     {"0.5", "1.0", "1.20", "", "1.2x", "nan"}, {"0.7", "1.1", "1.30", "1.3", "1.3", "1"}));
    EXPECT_EQ(t.getClassName(), "IrQuoteTable");
    EXPECT_EQ(t.getObjectType(), Zureduzad::Utilities::ObjectType::IR_QUOTE_TABLE);
    EXPECT_EQ(t.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::RAW_MARKET_DATA);

    EXPECT_TRUE(t.hasMidQuote("EUR_DEP_1M"));
    EXPECT_DOUBLE_EQ(t.getMidQuote("EUR_DEP_1M"), 0.6);
    // The later row of an id wins.
    EXPECT_TRUE(t.hasMidQuote("EUR_SW_5Y"));
    EXPECT_DOUBLE_EQ(t.getMidQuote("EUR_SW_5Y"), 1.25);
    // A missing side: no mid.
    EXPECT_FALSE(t.hasMidQuote("GAP"));
    EXPECT_RAISES(t.getMidQuote("GAP"), "Exception No quote found for GAP");
    // Both sides given but one does not parse.
    EXPECT_TRUE(t.hasMidQuote("BAD"));
    EXPECT_RAISES(t.getMidQuote("BAD"), "Exception No quote found for BAD");
    // A side that parses to no number is no quote either.
    EXPECT_TRUE(t.hasMidQuote("NAN"));
    EXPECT_RAISES(t.getMidQuote("NAN"), "Exception No quote found for NAN");
    // Unknown ids.
    EXPECT_FALSE(t.hasMidQuote("EUR_SW_7Y"));
    EXPECT_RAISES(t.getMidQuote("EUR_SW_7Y"), "Exception No quote found for EUR_SW_7Y");
}

TEST(IrQuoteTable, TableShapes) {
    // Without columns every lookup misses.
    const auto none = irTable(std::make_shared<DataTable>("EMPTY"));
    EXPECT_FALSE(none.hasMidQuote("X"));
    EXPECT_RAISES(none.getMidQuote("X"), "Exception No quote found for X");

    // Without a bid column: the query names it; the mid finds no quote.
    auto noBid = std::make_shared<DataTable>("Q");
    noBid->addColumn("id", Texts{"A"});
    noBid->addColumn("ask", Texts{"1"});
    const auto t = irTable(noBid);
    EXPECT_RAISES(t.hasMidQuote("A"), "Exception Column with name bid not found!");
    EXPECT_RAISES(t.getMidQuote("A"), "Exception No quote found for A");

    auto noId = std::make_shared<DataTable>("Q");
    noId->addColumn("ID", Texts{"A"});
    EXPECT_RAISES(irTable(noId), "Exception Column with name id not found!");
    EXPECT_RAISES(irTable(nullptr), "Exception IrQuoteTable(): the quote table must not be null!");

    // Malformed tables are refused before they are read.
    auto numericBid = quoteRows({"A"}, {"1"}, {"2"});
    (*numericBid)["bid"].type = DataTable::DOUBLE;
    (*numericBid)["bid"].dV = {1.0};
    EXPECT_RAISES(irTable(numericBid), "Exception IrQuoteTable(): column bid of the quote table must hold texts!");
    auto ragged = quoteRows({"A", "B"}, {"1", "2"}, {"2", "3"});
    (*ragged)["ask"].sV.pop_back();
    EXPECT_RAISES_STARTING(irTable(ragged), "Exception DataTable columns differ in length: column ask has 1 values");
    auto raggedSwaps = quoteRows({"A"}, {"1"}, {"2"});
    (*raggedSwaps)["id"].sV.push_back("B");
    EXPECT_RAISES_STARTING(irTable(quoteRows({"A"}, {"1"}, {"2"}), raggedSwaps),
                           "Exception DataTable columns differ in length");
}

}  // namespace RatesQuoteTableTestUnit
}  // namespace
