#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/GasStoragePerfectForesightPricer.h"
#include "Finance/Pricing/InTempFolder.h"
#include "Finance/Pricing/ProbePricingData.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace BasePricerTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::time_from_string;
using TessrinTest::InTempFolder;
using TessrinTest::ProbePricingData;

namespace {

// Reports the probe data's strike as the price; a negative strike fails.
class ProbePricer : public BasePricer {
public:
    std::string getClassName() const override { return "TestProbePricer"; }
    std::unique_ptr<BasePricer> create() const override { return std::make_unique<ProbePricer>(); }
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage&, const boost::posix_time::ptime&,
                                                    std::shared_ptr<const BaseSpecification>, const MarketDataManager&,
                                                    const ParameterManager&,
                                                    const std::shared_ptr<const PricingRequest>&) const override {
        return std::make_shared<ProbePricingData>();
    }
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override {
        const auto& probe = dynamic_cast<const ProbePricingData&>(*data);
        results.setDelta("UDL", 1.0);
        if (probe.strike < 0) throw std::runtime_error("probe pricing failed");
        results.setPrice(probe.strike);
    }
};

std::shared_ptr<ProbePricingData> probeData(double strike, bool dump) {
    static const bool registered = [] {
        BasePricer::PricerFactory::Instance().add("TestProbePricer", std::make_unique<ProbePricer>());
        return true;
    }();
    (void)registered;
    auto d = std::make_shared<ProbePricingData>();
    d->pricer = "TestProbePricer";
    d->valDate = time_from_string("2020-01-15 00:00:00");
    d->strike = strike;
    auto request = std::make_shared<PricingRequest>();
    request->setPricingData(dump);
    d->pricingRequest = request;
    return d;
}

}  // namespace

TEST(PricerFactory, RegistryByName) {
    auto& factory = BasePricer::PricerFactory::Instance();
    EXPECT_EQ(&factory, &BasePricer::PricerFactory::Instance());
    EXPECT_RAISES(factory.get("NoSuchPricer"), "Exception No pricer for pricer type NoSuchPricer defined.");
    EXPECT_RAISES(factory.get("gasStorageIntrinsicPricer"),
                  "Exception No pricer for pricer type gasStorageIntrinsicPricer defined.");
    // The perfect-foresight stub reports its base's name.
    for (const char* name : {"GasStorageIntrinsicPricer", "GasStorageLSMCPricer", "GasStoragePerfectForesightPricer"}) {
        const auto pricer = factory.get(name);
        ASSERT_TRUE(pricer);
        EXPECT_EQ(pricer->getClassName(), std::string(name) == "GasStorageLSMCPricer" ? "GasStorageLSMCPricer"
                                                                                       : "GasStorageIntrinsicPricer");
        PricingResults results;
        EXPECT_RAISES(pricer->priceImpl(results, nullptr), "Exception Not yet implemented.");
    }
    EXPECT_NE(dynamic_cast<GasStoragePerfectForesightPricer*>(factory.get("GasStoragePerfectForesightPricer").get()),
              nullptr);

    // A second registration under a taken name keeps the first prototype.
    factory.add("GasStorageLSMCPricer", std::make_unique<ProbePricer>());
    EXPECT_EQ(factory.get("GasStorageLSMCPricer")->getClassName(), "GasStorageLSMCPricer");
}

TEST(BasePricer, PricesPreparedDataByTheNamedPricer) {
    InTempFolder folder;
    PricingResults results;
    results.insId_ = "OPT1";
    BasePricer::price(results, probeData(7.5, false));
    EXPECT_EQ(results.getPrice(), 7.5);
    EXPECT_TRUE(folder.dir().files().empty());

    // Asked for, the dump is written before pricing.
    PricingResults dumped;
    dumped.insId_ = "OPT1";
    BasePricer::price(dumped, probeData(7.5, true));
    EXPECT_EQ(folder.dir().files(), (std::vector<std::string>{"TestProbePricer_OPT1_20200115T000000.json"}));
    const auto back = BasePricingData::readJSON(folder.dir().file("TestProbePricer_OPT1_20200115T000000.json"));
    ASSERT_TRUE(std::dynamic_pointer_cast<ProbePricingData>(back));
    PricingResults replay;
    BasePricer::price(replay, back);
    EXPECT_EQ(replay.getPrice(), 7.5);
}

TEST(BasePricer, FailureDumpsAndRaisesThePricingError) {
    InTempFolder folder;
    TessrinTest::LogCapture log(Zureduzad::ERROR);
    PricingResults results;
    EXPECT_EQ(TessrinTest::errorOf([&] { BasePricer::price(results, probeData(-1, false)); }), "probe pricing failed");
    // What the pricer wrote before the error stays; the dump has an empty instrument id.
    EXPECT_EQ(results.get(PricingResults::DELTA, "UDL", ""), 1.0);
    EXPECT_EQ(folder.dir().files(), (std::vector<std::string>{"TestProbePricer__20200115T000000.json"}));
    EXPECT_NE(log.text().find("Pricing not successfully finished."), std::string::npos);

    // An unknown pricer name is a runtime error after validation: dumped too.
    auto unknown = probeData(1, false);
    unknown->pricer = "Nope";
    EXPECT_TRUE(TessrinTest::raisesWith(TessrinTest::errorOf([&] { BasePricer::price(results, unknown); }),
                                        "Exception No pricer for pricer type Nope defined."));
    EXPECT_EQ(folder.dir().files().size(), 2u);
}

TEST(BasePricer, ADumpThatCannotBeWrittenKeepsThePricingError) {
    InTempFolder folder;
    TessrinTest::LogCapture log(Zureduzad::ERROR);
    // A folder of the dump's name makes the dump unwritable.
    ASSERT_EQ(::mkdir(folder.dir().file("TestProbePricer_X_20200115T000000.json").c_str(), 0700), 0);
    PricingResults results;
    results.insId_ = "X";
    EXPECT_EQ(TessrinTest::errorOf([&] { BasePricer::price(results, probeData(-1, true)); }), "probe pricing failed");
    EXPECT_NE(log.text().find("could not be written to 'TestProbePricer_X_20200115T000000.json'"), std::string::npos);
    // On success the unwritable dump is logged and the price is still computed.
    PricingResults ok;
    ok.insId_ = "X";
    BasePricer::price(ok, probeData(3, true));
    EXPECT_EQ(ok.getPrice(), 3);
}

TEST(BasePricer, InvalidDataIsRefusedBeforeAnyDump) {
    InTempFolder folder;
    PricingResults results;
    EXPECT_RAISES(BasePricer::price(results, nullptr), "Assertion failed pricingData must not be null!");
    auto d = probeData(1, true);
    d->pricingRequest.reset();
    EXPECT_RAISES(BasePricer::price(results, d), "Assertion failed PricingRequest must not be null!");
    auto refused = probeData(1, true);
    refused->refuse = true;
    EXPECT_RAISES(BasePricer::price(results, refused), "Exception probe data refused");
    EXPECT_TRUE(folder.dir().files().empty());
}

}  // namespace BasePricerTestUnit
}  // namespace
