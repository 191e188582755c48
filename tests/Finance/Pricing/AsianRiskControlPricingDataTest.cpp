// Pricing data of the Asian risk-control pricer: defaults, the order of its
// checks, its persisted form and the dump written after a failed pricing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Finance/Model/HestonModel.h"
#include "Finance/Pricing/AsianRiskControlPricingData.h"
#include "Finance/Pricing/AsianRiskControlTestSupport.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/InTempFolder.h"
#include "Finance/Pricing/PricingResults.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace AsianRiskControlPricingDataTestUnit {

using namespace Zureduzad::Finance;
using namespace TessrinTest::AsianRiskControl;

std::shared_ptr<AsianRiskControlPricingData> fullData() {
    FlatMarket market;
    market.valDate = at("2024-01-15 10:00:00");
    const ptime expiry = at("2024-02-15 17:00:00");
    auto d = pricingData(market, product(strategy(0.1, {5}, 1.5, 0.1, true), expiry, 100.0, {expiry}), 500, 0.7,
                         104.5);
    d->fxVol = market.vol();
    d->qtoCorr = -0.25;
    d->spotFixings = {99.0, 100.5, 101.0, 100.0, 99.5, 100.25};
    d->indexFixings = {103.0, 104.0};
    return d;
}

TEST(AsianRiskControlPricingData, Defaults) {
    const AsianRiskControlPricingData d;
    EXPECT_EQ(d.pricer, "AsianRiskControlMonteCarloPricer");
    EXPECT_EQ(d.getClassName(), "BasePricingData");
    EXPECT_TRUE(d.valDate.is_not_a_date_time());
    EXPECT_FALSE(d.pricingRequest || d.spec || d.vol || d.dsc || d.param || d.fxVol || d.model);
    EXPECT_TRUE(d.spotFixings.empty() && d.indexFixings.empty());
    EXPECT_EQ(d.qtoCorr, 0.0);
    EXPECT_EQ(d.lastWeight, 0.0);
    EXPECT_EQ(d.currentRCI, 0.0);
    ASSERT_TRUE(d.fixingMap_);
    EXPECT_EQ(fullData()->getSpecification()->getObjectId(), "ARC");
}

TEST(AsianRiskControlPricingData, ValidationInTheOrderOfItsChecks) {
    AsianRiskControlPricingData none;
    EXPECT_RAISES(none.validate(), "Assertion failed PricingRequest must not be null!");
    struct Case {
        const char* missing;
        std::string error;
    };
    const std::vector<Case> cases = {{"spec vol dsc param", "Assertion failed spec must not be null!"},
                                     {"vol dsc param", "Assertion failed vol must not be null!"},
                                     {"dsc param", "Assertion failed dsc must not be null!"},
                                     {"param", "Assertion failed param must not be null!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        AsianRiskControlPricingData d = *fullData();
        const std::string m = c.missing;
        if (m.find("spec") != std::string::npos) d.spec.reset();
        if (m.find("vol") != std::string::npos) d.vol.reset();
        if (m.find("dsc") != std::string::npos) d.dsc.reset();
        if (m.find("param") != std::string::npos) d.param.reset();
        EXPECT_RAISES(d.validate(), c.error);
        const std::string what = TessrinTest::quietErrorOf([&] { d.validate(); });
        EXPECT_NE(what.find("AsianRiskControlPricingData.cpp"), std::string::npos) << what;
    }
    // Whatever the optional members hold.
    AsianRiskControlPricingData bare = *fullData();
    bare.fxVol.reset();
    bare.spotFixings.clear();
    bare.indexFixings.clear();
    bare.model = std::make_shared<HestonModel>();
    EXPECT_NO_THROW(bare.validate());
}

TEST(AsianRiskControlPricingData, JsonAndBinaryRoundTripsThroughTheBase) {
    const auto d = fullData();
    const std::shared_ptr<const BasePricingData> base = d;
    const std::string text = TessrinTest::jsonText(base);
    EXPECT_NE(text.find("\"polymorphic_name\": \"Finance::AsianRiskControlPricingData\""), std::string::npos);
    const auto check = [&](const std::shared_ptr<const BasePricingData>& read) {
        const auto back = std::dynamic_pointer_cast<const AsianRiskControlPricingData>(read);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->valDate, d->valDate);
        EXPECT_EQ(back->pricer, "AsianRiskControlMonteCarloPricer");
        ASSERT_TRUE(back->spec && back->vol && back->dsc && back->param && back->fxVol);
        EXPECT_FALSE(back->model);
        EXPECT_EQ(back->spec->getAsianDates(), d->spec->getAsianDates());
        ASSERT_TRUE(back->spec->getRiskControlStrategy());
        EXPECT_TRUE(back->spec->getRiskControlStrategy()->isExcessReturn());
        EXPECT_EQ(back->param->mcParam.numberOfSimulations, 500u);
        EXPECT_EQ(back->qtoCorr, -0.25);
        EXPECT_EQ(back->spotFixings, d->spotFixings);
        EXPECT_EQ(back->indexFixings, d->indexFixings);
        EXPECT_EQ(back->lastWeight, 0.7);
        EXPECT_EQ(back->currentRCI, 104.5);
        EXPECT_EQ(back->dsc->value(d->valDate, at("2025-01-15 10:00:00")),
                  d->dsc->value(d->valDate, at("2025-01-15 10:00:00")));
    };
    check(TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData> >(text));
    check(TessrinTest::binaryRoundTrip(base));
}

TEST(AsianRiskControlPricingData, FailedPricingRaisesItsOwnErrorAndDumpsTheData) {
    TessrinTest::InTempFolder folder;
    TessrinTest::LogCapture log(Zureduzad::ERROR);
    auto d = fullData();
    d->fxVol.reset();
    d->spotFixings.clear();
    PricingResults results;
    results.insId_ = "ARC";
    EXPECT_TRUE(TessrinTest::raisesWith(TessrinTest::errorOf([&] { BasePricer::price(results, d); }),
                                        "Exception No fixings given."));
    const std::vector<std::string> files = folder.dir().files();
    ASSERT_EQ(files, (std::vector<std::string>{"AsianRiskControlMonteCarloPricer_ARC_20240115T100000.json"}));
    // The dump replays: the data comes back whole, and fails the same way.
    const auto back = std::dynamic_pointer_cast<const AsianRiskControlPricingData>(
        BasePricingData::readJSON(folder.dir().file(files[0])));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->currentRCI, 104.5);
    EXPECT_EQ(log.text().find("could not be written"), std::string::npos) << log.text();
}

TEST(AsianRiskControlPricingData, PricesThroughTheFramework) {
    auto d = fullData();
    d->fxVol.reset();
    PricingResults results;
    BasePricer::price(results, d);
    EXPECT_GT(results.getPrice(), 0.0);
    EXPECT_EQ(results.getPrice(), results.get(PricingResults::CLEAN_PRICE, "", ""));
}

}  // namespace AsianRiskControlPricingDataTestUnit
}  // namespace
