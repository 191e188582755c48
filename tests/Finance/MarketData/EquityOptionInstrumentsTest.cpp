// The rows of an equity option quote table as calibration instruments: vanilla
// specifications with bid and ask, flat quote records, and their ids.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Finance/MarketData/PlainVanillaMarketQuote.h"
#include "Finance/MarketData/QuoteTableFixtures.h"
#include "Finance/Specification/AmericanVanillaSpecification.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace EquityOptionInstrumentsTestUnit {

using namespace TessrinTest;
using Zureduzad::Finance::AmericanVanillaSpecification;
using Zureduzad::Finance::BaseSpecification;
using Zureduzad::Finance::EquityOptionQuoteTable;
using Zureduzad::Finance::EuropeanVanillaSpecification;
using Zureduzad::Finance::OptionType;
using Zureduzad::Finance::PlainVanillaMarketQuote;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

using BidAsk = std::vector<std::pair<double, double> >;
using Specs = std::vector<std::shared_ptr<const BaseSpecification> >;

TEST(EquityOptionInstruments, InstrumentIds) {
    struct Case {
        ptime expiry;
        bool european;
        bool call;
        double strike;
        std::string id;
    };
    const std::vector<Case> cases{
        {at(2021, 3, 19), true, true, 3250.0, "UDL1_20210319EC3250"},
        {at(2024, 12, 20, 17, 30), false, false, 95.5, "UDL1_20241220AP95.5"},
        {at(2024, 12, 20, 9, 0, 1), false, false, 95.5, "UDL1_20241220AP95.5"},  // time of day dropped
        {at(2021, 3, 19), true, false, 0.1, "UDL1_20210319EP0.10000000000000001"},
        {at(2021, 3, 19), true, true, 1e21, "UDL1_20210319EC1e+21"},
        {at(2021, 3, 19), true, true, -0.0, "UDL1_20210319EC-0"},
        {at(2021, 3, 19), true, true, kInf, "UDL1_20210319ECinf"},
        {at(2021, 3, 19), true, true, -kInf, "UDL1_20210319EC-inf"},
        {at(2021, 3, 19), true, true, kNaN, "UDL1_20210319ECnan"},
        {at(2021, 3, 19), true, true, -kNaN, "UDL1_20210319EC-nan"},
        {ptime(boost::posix_time::not_a_date_time), true, true, 1.0, "UDL1_not-a-date-timeEC1"},
        {ptime(boost::posix_time::pos_infin), true, true, 1.0, "UDL1_+infinityEC1"},
        {ptime(boost::posix_time::neg_infin), true, true, 1.0, "UDL1_-infinityEC1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EquityOptionQuoteTable::instrumentId("UDL1", c.expiry, c.european, c.call, c.strike), c.id);
}

TEST(EquityOptionInstruments, QuoteDataInTableOrder) {
    const ptime march = at(2021, 3, 19, 17, 30), june = at(2021, 6, 18), dec = at(2024, 12, 20);
    // Not sorted by expiry or strike; one American row makes the table American.
    const auto t = equityTable(equityData({
        {june, 3300.0, 1.0, 1.0, 10.0, 11.0},
        {march, 3250.0, 1.0, 1.0, 20.0, 21.0},
        {dec, 95.5, 0.0, 0.0, 3.0, 3.5},
        {march, 3100.0, 1.0, 1.0, 30.0, 31.0},
    }));
    ASSERT_EQ(t->getExerciseType(), "AMERICAN");
    BidAsk quotes{{9.0, 9.0}};
    Specs specs{std::make_shared<EuropeanVanillaSpecification>()};
    t->getQuoteData(quotes, specs, false);
    EXPECT_EQ(quotes, (BidAsk{{10.0, 11.0}, {20.0, 21.0}, {3.0, 3.5}, {30.0, 31.0}}));
    struct Expected {
        std::string id;
        std::string productType;
        OptionType::Type type;
        ptime expiry;
        double strike;
    };
    const std::vector<Expected> expected{
        {"UDL1_20210618EC3300", "EUROPEAN_PV", OptionType::Call, june, 3300.0},
        {"UDL1_20210319EC3250", "EUROPEAN_PV", OptionType::Call, march, 3250.0},
        {"UDL1_20241220AP95.5", "AMERICAN_PV", OptionType::Put, dec, 95.5},
        {"UDL1_20210319EC3100", "EUROPEAN_PV", OptionType::Call, march, 3100.0},
    };
    ASSERT_EQ(specs.size(), expected.size());
    for (std::size_t k = 0; k < specs.size(); ++k) {
        const Expected& e = expected[k];
        const auto& spec = specs[k];
        EXPECT_EQ(spec->getObjectId(), e.id);
        EXPECT_EQ(spec->getProductType(), e.productType);
        EXPECT_EQ(spec->getExpiry(), e.expiry);
        EXPECT_EQ(spec->getCurrencyText(), "EUR");
        EXPECT_EQ(spec->getUdlIds(), (BaseSpecification::StringMap{{"UDL1", ""}}));
        const auto european = std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(spec);
        ASSERT_TRUE(european) << e.id;
        EXPECT_EQ(european->getOptionType(), e.type);
        EXPECT_EQ(european->getStrike(), e.strike);
        EXPECT_EQ(european->getShareRatio(), 1.0);
        const auto american = std::dynamic_pointer_cast<const AmericanVanillaSpecification>(spec);
        EXPECT_EQ(static_cast<bool>(american), e.productType == "AMERICAN_PV") << e.id;
        if (american) {
            EXPECT_FALSE(american->getExerciseBeforeExDate());
        }
    }
}

TEST(EquityOptionInstruments, CalibrationFlagSelectsRows) {
    const ptime e = at(2021, 3, 19);
    auto data = equityData({{e, 100.0, 1.0, 1.0, 1.0, 2.0}, {e, 110.0, 1.0, 1.0, 3.0, 4.0},
                            {e, 120.0, 0.0, 1.0, 5.0, 6.0}, {e, 130.0, 0.0, 1.0, 7.0, 8.0}});
    data->addColumn("CALIB_QUOTE", std::vector<double>{1.0, 0.0, 1.0, -0.0});
    const auto t = equityTable(data);
    struct Case {
        bool calibQuotesOnly;
        std::vector<double> strikes;
    };
    for (const Case& c : std::vector<Case>{{false, {100.0, 110.0, 120.0, 130.0}}, {true, {100.0, 120.0}}}) {
        BidAsk quotes;
        Specs specs;
        t->getQuoteData(quotes, specs, c.calibQuotesOnly);
        std::vector<PlainVanillaMarketQuote> records;
        t->getPlainVanillaMarketQuotes(records, c.calibQuotesOnly);
        ASSERT_EQ(specs.size(), c.strikes.size());
        ASSERT_EQ(records.size(), c.strikes.size());
        for (std::size_t k = 0; k < c.strikes.size(); ++k) {
            EXPECT_EQ(std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(specs[k])->getStrike(),
                      c.strikes[k]);
            EXPECT_EQ(records[k].strike, c.strikes[k]);
            EXPECT_EQ(quotes[k].first, records[k].bid);
            EXPECT_EQ(quotes[k].second, records[k].ask);
        }
    }
    // Asked for the flag, a table without the column fails at its first row.
    const auto plain = equityTable(equityData({{e, 100.0, 1.0, 1.0, 1.0, 2.0}}));
    BidAsk quotes;
    Specs specs;
    std::vector<PlainVanillaMarketQuote> records;
    EXPECT_RAISES(plain->getQuoteData(quotes, specs, true), "Exception Column with name CALIB_QUOTE not found!");
    EXPECT_RAISES(plain->getPlainVanillaMarketQuotes(records, true),
                  "Exception Column with name CALIB_QUOTE not found!");
    // A table without rows never fails and empties the outputs.
    const auto empty = equityTable(equityData({}));
    quotes = {{1.0, 2.0}};
    specs = {std::make_shared<EuropeanVanillaSpecification>()};
    records.resize(3);
    empty->getQuoteData(quotes, specs, true);
    empty->getPlainVanillaMarketQuotes(records, true);
    EXPECT_TRUE(quotes.empty());
    EXPECT_TRUE(specs.empty());
    EXPECT_TRUE(records.empty());
}

TEST(EquityOptionInstruments, FlatRecords) {
    const PlainVanillaMarketQuote defaults;
    EXPECT_TRUE(defaults.refDate.is_not_a_date_time());
    EXPECT_TRUE(defaults.expiry.is_not_a_date_time());
    EXPECT_TRUE(defaults.isCall);
    EXPECT_TRUE(defaults.isEuropean);
    for (const double v : {defaults.strike, defaults.bid, defaults.ask, defaults.bidIV, defaults.askIV})
        EXPECT_EQ(v, -1.0);

    const ptime e = at(2021, 3, 19, 17, 30);
    auto data = equityData({{e, 100.0, 0.0, 0.0, 1.0, 2.0}, {e, 110.0, 1.0, 1.0, 3.0, 4.0}});
    data->addColumn("BID_IV", std::vector<double>{0.21, 0.22});
    const auto t = equityTable(data);
    std::vector<PlainVanillaMarketQuote> records;
    t->getPlainVanillaMarketQuotes(records, false);
    ASSERT_EQ(records.size(), 2u);
    const PlainVanillaMarketQuote& put = records[0];
    EXPECT_EQ(put.refDate, t->getRefDate());
    EXPECT_FALSE(put.isCall);
    EXPECT_FALSE(put.isEuropean);
    EXPECT_EQ(put.strike, 100.0);
    EXPECT_EQ(put.expiry, e);
    EXPECT_EQ(put.bid, 1.0);
    EXPECT_EQ(put.ask, 2.0);
    EXPECT_EQ(put.bidIV, 0.21);
    EXPECT_EQ(put.askIV, -1.0);  // no ASK_IV column given
    EXPECT_TRUE(records[1].isCall);
    EXPECT_TRUE(records[1].isEuropean);
    EXPECT_EQ(records[1].refDate, t->getRefDate());
    // Copies carry every field.
    PlainVanillaMarketQuote copy;
    const PlainVanillaMarketQuote& assigned = copy;
    copy = records[1];
    const PlainVanillaMarketQuote constructed(records[1]);
    for (const PlainVanillaMarketQuote* q : {&assigned, &constructed}) {
        EXPECT_EQ(q->strike, 110.0);
        EXPECT_EQ(q->bidIV, 0.22);
        EXPECT_EQ(q->expiry, e);
        EXPECT_EQ(q->refDate, t->getRefDate());
    }
}

}  // namespace EquityOptionInstrumentsTestUnit
}  // namespace
