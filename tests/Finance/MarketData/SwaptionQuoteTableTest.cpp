#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Finance/MarketData/QuoteTableFixtures.h"
#include "Finance/MarketData/RatesVolatilityFixture.h"
#include "Finance/MarketData/SwaptionQuoteTable.h"
#include "Utilities/DataTable.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SwaptionQuoteTableTestUnit {

using namespace RatesVolatilityTest;
using F::SwaptionQuoteTable;
using Zureduzad::Utilities::DataTable;
typedef std::vector<std::string> Texts;

std::shared_ptr<DataTable> quoteRows(const Texts& ids, const Texts& bids, const Texts& asks) {
    return TessrinTest::textQuoteRows("SWAPTION_QUOTES", ids, bids, asks);
}

struct SwaptionRow {
    std::string id, floatFreq, expiry, length, rate, weight;
};

std::shared_ptr<DataTable> swaptionRows(const std::vector<SwaptionRow>& rows) {
    Texts id, ff, ex, len, rate, w;
    for (const auto& r : rows) {
        id.push_back(r.id);
        ff.push_back(r.floatFreq);
        ex.push_back(r.expiry);
        len.push_back(r.length);
        rate.push_back(r.rate);
        w.push_back(r.weight);
    }
    auto t = std::make_shared<DataTable>("SWAPTIONS");
    t->addColumn("id", id);
    t->addColumn("float_freq", ff);
    t->addColumn("option_expiry", ex);
    t->addColumn("swap_length", len);
    t->addColumn("swap_rate", rate);
    t->addColumn("weight", w);
    return t;
}

SwaptionQuoteTable::SwapCurves sixMonthCurves() {
    return SwaptionQuoteTable::SwapCurves{{Period(0, 6, 0), swapCurveOn(discountCurve())}};
}

TEST(SwaptionQuoteTable, IdentityAndMidQuotes) {
    const SwaptionQuoteTable t("1", refDate(), quoteRows({"1Yx5Y", "2Yx5Y", "GAP"}, {"0.0070", "0.0080", "0.0090"},
                                                         {"0.0090", "0.0082", ""}),
                               swaptionRows({}));
    EXPECT_EQ(t.getClassName(), "SwaptionQuoteTable");
    EXPECT_EQ(t.getObjectType(), Zureduzad::Utilities::ObjectType::SWAPTION_QUOTE_TABLE);
    EXPECT_EQ(t.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::RAW_MARKET_DATA);
    EXPECT_TRUE(t.isValid(refDate()));
    EXPECT_FALSE(t.isValid(at(2024, 1, 14)));
    EXPECT_TRUE(t.hasMidQuote("1Yx5Y"));
    EXPECT_DOUBLE_EQ(t.getMidQuote("1Yx5Y"), 0.008);
    EXPECT_DOUBLE_EQ(t.getMidQuote("2Yx5Y"), 0.0081);
    EXPECT_FALSE(t.hasMidQuote("GAP"));
    EXPECT_FALSE(t.hasMidQuote("NONE"));
    EXPECT_EQ(TessrinTest::messageOf([&] { t.getMidQuote("GAP"); }), "Exception No quote found for GAP");
    EXPECT_EQ(TessrinTest::messageOf([&] { t.getMidQuote("NONE"); }), "Exception No quote found for NONE");
}

// Strikes are the spread over the forward swap rate at the expiry date (the
// valuation date plus the expiry tenor, month ends kept, rolled Following on
// the index calendar); the swaption keeps the tenor and the weight is read.
TEST(SwaptionQuoteTable, SwaptionsStruckOverTheForward) {
    const auto curves = sixMonthCurves();
    const auto& curve = curves.at(Period(0, 6, 0));
    struct Case {
        ptime valuation;
        std::string expiry;
        date expiryDate;  // rolled
        std::string spread;
        double spreadValue;
    };
    const Case cases[] = {
        {at(2024, 1, 31), "1M", date(2024, 2, 29), "0", 0.0},         // month end
        {at(2024, 4, 30, 14), "1M", date(2024, 5, 31), "0.01", 0.01},  // month end kept
        {at(2024, 1, 15), "5D", date(2024, 1, 22), "-0.005", -0.005},  // Saturday to Monday
        {at(2024, 1, 15), "1Y", date(2025, 1, 15), "0.0025", 0.0025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry + " from " + boost::posix_time::to_simple_string(c.valuation));
        const SwaptionQuoteTable t("7", refDate(), quoteRows({}, {}, {}),
                                   swaptionRows({{"S", "6M", c.expiry, "3Y", c.spread, "2.5"}}));
        const auto swaptions = t.getSwaptions(c.valuation, curves);
        ASSERT_EQ(swaptions->size(), 1u);
        const auto& entry = swaptions->at("S");
        const double forward = curve->getSwapRateAndAnnuity(c.valuation, c.expiryDate, Period(3, 0, 0)).first;
        EXPECT_NEAR(entry.first->swapRate_, forward + c.spreadValue, 1e-15);
        EXPECT_EQ(entry.second, 2.5);
        EXPECT_TRUE(entry.first->payer_);
        EXPECT_EQ(entry.first->swapLength_, Period(3, 0, 0));
        EXPECT_EQ(entry.first->floatFreq_, Period(0, 6, 0));
        EXPECT_EQ(entry.first->expiry_, ptime(c.expiryDate));
    }
}

TEST(SwaptionQuoteTable, SwaptionsByIdLaterRowsWin) {
    const SwaptionQuoteTable t("7", refDate(), quoteRows({"B", "A"}, {"0.01", "0.02"}, {"0.01", ""}),
                               swaptionRows({{"B", "6M", "1Y", "2Y", "0", "1"},
                                             {"A", "6M", "1Y", "2Y", "0", "1"},
                                             {"A", "6M", "2Y", "3Y", "0.01", "0.5"}}));
    const auto swaptions = t.getSwaptions(refDate(), sixMonthCurves());
    ASSERT_EQ(swaptions->size(), 2u);
    EXPECT_EQ(swaptions->begin()->first, "A");
    EXPECT_EQ(swaptions->at("A").first->swapLength_, Period(3, 0, 0));
    EXPECT_EQ(swaptions->at("A").second, 0.5);
    // A swaption without a mid quote is still there; its user skips it.
    EXPECT_FALSE(t.hasMidQuote("A"));
    EXPECT_TRUE(t.hasMidQuote("B"));

    const SwaptionQuoteTable empty("8", refDate(), quoteRows({}, {}, {}), std::make_shared<DataTable>("NONE"));
    EXPECT_TRUE(empty.getSwaptions(refDate(), sixMonthCurves())->empty());
}

TEST(SwaptionQuoteTable, Failures) {
    const auto quotes = quoteRows({}, {}, {});
    const auto fail = [&](const std::vector<SwaptionRow>& rows) {
        return TessrinTest::messageOf([&] {
            SwaptionQuoteTable("7", refDate(), quotes, swaptionRows(rows)).getSwaptions(refDate(), sixMonthCurves());
        });
    };
    // A floating tenor without a swap curve: a clear runtime error, not a bare out_of_range.
    EXPECT_EQ(fail({{"S3M", "3M", "1Y", "2Y", "0", "1"}}),
              "Exception SwaptionQuoteTable::getSwaptions(): no swap curve given for the floating tenor 3M of "
              "swaption S3M");
    try {
        SwaptionQuoteTable("7", refDate(), quotes, swaptionRows({{"S3M", "3M", "1Y", "2Y", "0", "1"}}))
            .getSwaptions(refDate(), sixMonthCurves());
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(fail({{"S", "6M", "1Q", "2Y", "0", "1"}}), "Exception Error: unknown period 1Q");
    EXPECT_EQ(fail({{"S", "6M", "1Y", "2Y", "1bp", "1"}}),
              "Exception SwaptionQuoteTable::getSwaptions(): swaption S: swap_rate '1bp' is not a number");
    EXPECT_EQ(fail({{"S", "6M", "1Y", "2Y", "0", "nan"}}),
              "Exception SwaptionQuoteTable::getSwaptions(): swaption S: weight 'nan' is not a finite number");
    EXPECT_EQ(TessrinTest::messageOf([&] { SwaptionQuoteTable("7", refDate(), nullptr, swaptionRows({})); }),
              "Exception SwaptionQuoteTable(): the quote table must not be null!");
    EXPECT_EQ(TessrinTest::messageOf([&] { SwaptionQuoteTable("7", refDate(), quotes, nullptr); }),
              "Exception SwaptionQuoteTable(): the swaption table must not be null!");
    auto noId = std::make_shared<DataTable>("Q");
    noId->addColumn("bid", Texts{"1"});
    EXPECT_EQ(TessrinTest::messageOf([&] { SwaptionQuoteTable("7", refDate(), noId, swaptionRows({})); }),
              "Exception Column with name id not found!");
}

}  // namespace SwaptionQuoteTableTestUnit
}  // namespace
