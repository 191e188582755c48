// The quote-table queries of the market-data manager.
#include <gtest/gtest.h>

#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/QuoteTableFixtures.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace MarketDataManagerQuoteTablesTestUnit {

using namespace TessrinTest;
namespace F = Zureduzad::Finance;

namespace {

class NoSpots : public F::SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return -1.0; }
};

class MarketDataManagerQuoteTables : public ::testing::Test {
protected:
    std::shared_ptr<F::InMemoryInterface> mkt = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::InMemoryInterface> env = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::EquityOptionQuoteTable> equity =
        equityTable(equityData({{at(2021, 3, 19), 100.0, 1.0, 1.0, 5.0, 6.0}}));
    std::shared_ptr<F::FxForwardQuoteTable> forward = forwardTable(forwardData({{at(2021, 3, 19), 0.001, 0.002}}));
    std::shared_ptr<F::FxOptionQuoteTable> option = fxOptionTable(fxOptionData({at(2021, 3, 19)}));

    void SetUp() override {
        mkt->addObject(equity);
        mkt->addObject(forward);
        mkt->addObject(option);
    }

    F::MarketDataManager manager(const ptime& calcDate) const {
        return F::MarketDataManager(mkt, env, std::make_shared<NoSpots>(), calcDate);
    }
};

}  // namespace

TEST_F(MarketDataManagerQuoteTables, FindsStoredTablesById) {
    const auto m = manager(at(2021, 2, 1));
    EXPECT_EQ(m.getEquityOptionQuoteTable("EQ_TABLE").get(), equity.get());
    EXPECT_EQ(m.getFxForwardQuoteTable("FX_FWD").get(), forward.get());
    EXPECT_EQ(m.getFxOptionQuoteTable("FX_VOL").get(), option.get());
}

TEST_F(MarketDataManagerQuoteTables, StandardLookupErrors) {
    const auto m = manager(at(2021, 2, 1));
    EXPECT_RAISES(m.getEquityOptionQuoteTable("NONE"),
                  "Exception No object with id NONE and object type EQ_OPTION_QUOTE_TABLE could be found.");
    EXPECT_RAISES(m.getFxForwardQuoteTable(""),
                  "Exception Object with empty id requested for objectType FX_FORWARD_QUOTE_TABLE");
    // A table of another kind under the id.
    EXPECT_RAISES(m.getFxOptionQuoteTable("FX_FWD"),
                  "Exception FX_FWD was found but is not of requested type FX_OPTION_QUOTE_TABLE");
    // Tables are valid from their reference date on.
    EXPECT_RAISES(manager(at(2021, 1, 1)).getFxOptionQuoteTable("FX_VOL"),
                  "Exception No valid object with id FX_VOL and object type FX_OPTION_QUOTE_TABLE could be found.");
}

}  // namespace MarketDataManagerQuoteTablesTestUnit
}  // namespace
