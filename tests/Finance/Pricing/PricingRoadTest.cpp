// One request from specification to results through the managers, with stub
// pricers registered here.
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/Pricing/BaseFixingSpecification.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/InTempFolder.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/ProbePricingData.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/ComboSpecification.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace PricingRoadTestUnit {

namespace {

namespace F = Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;
using TessrinTest::InTempFolder;
using TessrinTest::ProbePricingData;

ptime at(int y, int m, int d) { return ptime(date(y, m, d)); }

// Fixing dates: the first of each month from January to the valuation date's month.
class RoadSpecification : public F::BaseSpecification {
public:
    RoadSpecification(const std::string& id, const ptime& expiry, const std::string& currency,
                      const StringMap& udlIds, const std::string& productType)
        : BaseSpecification(id, expiry, "", F::Currency(F::Currency::EUR), F::SecuritizationLevel(F::SecuritizationLevel::NONE), udlIds, "", 0,
                            0, StringMap(), productType) {
        curr_ = currency;
    }
    std::string getClassName() const override { return "RoadSpecification"; }
    using BaseSpecification::getFixingDates;
    void getFixingDates(std::vector<ptime>& dates, const ptime& valDate, const std::string&) const override {
        dates.clear();
        for (int m = 1; m <= valDate.date().month(); ++m) dates.push_back(at(valDate.date().year(), m, 1));
    }
};

// A specification class without fixing dates of its own.
class PlainSpecification : public F::BaseSpecification {
public:
    PlainSpecification(const StringMap& udlIds)
        : BaseSpecification("PLAIN", at(2031, 1, 1), "", F::Currency(F::Currency::EUR), F::SecuritizationLevel(F::SecuritizationLevel::NONE),
                            udlIds, "", 0, 0, StringMap(), "ROAD_PRODUCT") {}
    std::string getClassName() const override { return "PlainSpecification"; }
};

// The fixing of a date is its day of the year plus an offset.
class DayOfYearFixings : public F::BaseFixingSpecification {
public:
    DayOfYearFixings(const std::string& id, double offset) : BaseFixingSpecification(id), offset_(offset) {}
    std::string getClassName() const override { return "DayOfYearFixings"; }
    double getFixing(const ptime& calcDate, const ptime& fixingDate, const Zureduzad::Utilities::BaseInterface&) const
        override {
        if (fixingDate > calcDate) throw std::runtime_error("future fixing");
        return fixingDate.date().day_of_year() + offset_;
    }

private:
    double offset_;
};

// Prices a probe data whose strike is the number of underlyings with fixings
// plus 10; the product type "ROAD_FAILING" makes it fail.
class RoadPricer : public F::BasePricer {
public:
    std::string getClassName() const override { return "TestRoadPricer"; }
    std::unique_ptr<F::BasePricer> create() const override { return std::make_unique<RoadPricer>(); }
    std::shared_ptr<F::BasePricingData> getPricingData(F::CalibrationStorage&, const ptime&,
                                                       std::shared_ptr<const F::BaseSpecification> spec,
                                                       const F::MarketDataManager&, const F::ParameterManager&,
                                                       const std::shared_ptr<const F::PricingRequest>&) const override {
        auto data = std::make_shared<ProbePricingData>();
        data->strike = spec->getProductType() == "ROAD_FAILING" ? -1.0 : 10.0 + spec->getUdlIds().size();
        data->fixingMap_ = std::make_shared<F::FixingMap>(F::FixingMap::Table{{"STALE", {{at(2020, 1, 1)}, {1.0}}}});
        return data;
    }
    F::DeclaredGreeks declaredGreeks(const F::BasePricingData&) const override { return F::DeclaredGreeks(); }
    void priceImpl(F::PricingResults& results, const std::shared_ptr<const F::BasePricingData>& data) const override {
        const auto& probe = dynamic_cast<const ProbePricingData&>(*data);
        results.setDelta("UDL", 0.5);
        if (probe.strike < 0) throw std::runtime_error("road pricing failed");
        results.setPrice(probe.strike);
    }
};

// FX spots to EUR by base currency; USD only.
class RoadSpots : public F::SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return -1.0; }
    double getReferenceFxSpot(const std::string& base, const std::string& quote, const ptime&) const override {
        return base == "USD" && quote == "EUR" ? 0.9 : -1.0;
    }
};

class PricingRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        F::BasePricer::PricerFactory::Instance().add("TestRoadPricer", std::make_unique<RoadPricer>());
    }

    PricingRoad() {
        mkt->addObject(std::make_shared<DayOfYearFixings>("FIX_A", 0.5));
        mkt->addObject(std::make_shared<DayOfYearFixings>("FIX_B", 1000.0));
        for (const char* type : {"ROAD_PRODUCT", "ROAD_FAILING"}) parameters.setPricerType(type, "TestRoadPricer");
        parameters.setPricerType("ROAD_UNKNOWN", "NoSuchRoadPricer");
        request->setPricingData(false);
    }

    std::shared_ptr<RoadSpecification> spec(const std::string& productType = "ROAD_PRODUCT",
                                            const std::string& currency = "EUR") const {
        return std::make_shared<RoadSpecification>("INS1", expiry, currency,
                                                   F::BaseSpecification::StringMap{
                                                       {"A", "FIX_A"}, {"B", "FIX_B"}, {"C", ""}},
                                                   productType);
    }

    const ptime valDate = at(2024, 3, 15);
    const ptime expiry = at(2025, 6, 30);
    std::shared_ptr<F::InMemoryInterface> mkt = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::InMemoryInterface> env = std::make_shared<F::InMemoryInterface>(false);
    F::MarketDataManager marketData{mkt, env, std::make_shared<RoadSpots>(), valDate};
    F::ParameterManager parameters;
    F::CalibrationStorage storage;
    std::shared_ptr<F::PricingRequest> request = std::make_shared<F::PricingRequest>();
};

TEST_F(PricingRoad, FixingsFromTheStoredFixingSpecification) {
    std::vector<double> values{99.0, 98.0, 97.0};
    marketData.getFixings(values, "FIX_A", {at(2024, 1, 1), at(2024, 2, 1)});
    EXPECT_EQ(values, (std::vector<double>{1.5, 32.5}));
    EXPECT_EQ(marketData.getFixing("FIX_B", at(2024, 3, 1)), 1061.0);
    marketData.getFixings(values, "FIX_A", {});
    EXPECT_TRUE(values.empty());
    // A missing specification fails even without dates; the text has no blank before "could".
    EXPECT_RAISES(marketData.getFixings(values, "FIX_NONE", {}),
                  "Exception No FixingSpecification for fixingId FIX_NONEcould be found!");
    EXPECT_RAISES(marketData.getFixing("", valDate), "Exception No FixingSpecification for fixingId could be found!");
    // The specification's own error passes through.
    EXPECT_EQ(TessrinTest::quietErrorOf([&] { marketData.getFixings(values, "FIX_A", {at(2024, 4, 1)}); }),
              "future fixing");
}

TEST_F(PricingRoad, GetBuildsCompleteDataWithPastFixings) {
    const auto data = F::BasePricer::get(storage, valDate, spec(), marketData, parameters, request);
    ASSERT_TRUE(std::dynamic_pointer_cast<ProbePricingData>(data));
    EXPECT_EQ(data->pricer, "TestRoadPricer");
    EXPECT_EQ(data->valDate, valDate);
    EXPECT_EQ(data->pricingRequest, request);
    // The pricer's own fixing map is replaced; "C" has no fixing id.
    ASSERT_TRUE(data->fixingMap_);
    EXPECT_EQ(data->fixingMap_->getFixing("A", at(2024, 2, 1)), 32.5);
    EXPECT_EQ(data->fixingMap_->getFixing("B", at(2024, 3, 1)), 1061.0);
    EXPECT_TRUE(std::isnan(data->fixingMap_->getFixing("STALE", at(2020, 1, 1))));
    EXPECT_TRUE(std::isnan(data->fixingMap_->getFixing("C", at(2024, 1, 1))));
}

TEST_F(PricingRoad, GetFailuresAreLoggedAndRaisedWithTheirText) {
    struct Case {
        std::shared_ptr<const F::BaseSpecification> spec;
        std::string logged;
    };
    const std::vector<Case> cases{
        {spec("ROAD_UNKNOWN"), "Error retrieving results for specification of type RoadSpecification with id INS1: "
                               "Exception No pricer for pricer type NoSuchRoadPricer defined."},
        {spec("ROAD_UNMAPPED"), "Error retrieving results for specification of type RoadSpecification with id INS1: "},
        {std::make_shared<PlainSpecification>(F::BaseSpecification::StringMap{{"A", "FIX_A"}}),
         "Error retrieving results for specification of type PlainSpecification with id PLAIN: "},
        {std::make_shared<RoadSpecification>("INS2", expiry, "EUR", F::BaseSpecification::StringMap{{"A", "FIX_NONE"}},
                                             "ROAD_PRODUCT"),
         "with id INS2: Exception No FixingSpecification for fixingId FIX_NONEcould be found!"},
    };
    for (const Case& c : cases) {
        TessrinTest::LogCapture log(Zureduzad::INFO);
        std::string raised = "nothing raised";
        try {
            F::BasePricer::get(storage, valDate, c.spec, marketData, parameters, request);
        } catch (const std::runtime_error& e) {
            raised = e.what();
        }
        const std::string text = log.text();
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        // The record names the specification; the caller gets the error's own
        // text, which has its one ERROR record where it was raised: the
        // road's record of it is INFO.
        EXPECT_NE(text.find(": " + raised), std::string::npos) << raised;
        const std::size_t error = text.find(" ERROR: "), info = text.find(" INFO: BasePricer.cpp");
        EXPECT_NE(error, std::string::npos) << text;
        EXPECT_EQ(text.find(" ERROR: ", error + 1), std::string::npos) << text;
        EXPECT_NE(info, std::string::npos) << text;
    }
    // Without fixing ids the specification's missing fixing dates are never asked for.
    const auto data = F::BasePricer::get(
        storage, valDate, std::make_shared<PlainSpecification>(F::BaseSpecification::StringMap{{"A", ""}}), marketData,
        parameters, request);
    EXPECT_TRUE(std::isnan(data->fixingMap_->getFixing("A", at(2024, 1, 1))));
}

TEST_F(PricingRoad, PricerChoiceBySpecification) {
    auto& factory = F::BasePricer::PricerFactory::Instance();
    EXPECT_EQ(factory.get(spec(), parameters)->getClassName(), "TestRoadPricer");
    EXPECT_RAISES(factory.get(spec("ROAD_UNKNOWN"), parameters),
                  "Exception No pricer for pricer type NoSuchRoadPricer defined.");
    EXPECT_RAISES(factory.get(nullptr, parameters), "Assertion failed spec must not be null!");
    // A combination goes to the pricer registered as "ComboPricer" whatever
    // its product type; the parameter manager is not asked.
    const auto combo = std::make_shared<F::ComboSpecification>();
    std::string comboPricer;
    const std::string error =
        TessrinTest::quietErrorOf([&] { comboPricer = factory.get(combo, parameters)->getClassName(); });
    EXPECT_TRUE(comboPricer == "ComboPricer" ||
                TessrinTest::raisesWith(error, "Exception No pricer for pricer type ComboPricer defined."))
        << comboPricer << error;
}

TEST_F(PricingRoad, FullRoadPricesIntoKeyedResults) {
    InTempFolder folder;
    F::PricingResults results;
    F::BasePricer::price(results, storage, valDate, spec(), marketData, parameters, request);
    EXPECT_EQ(results.getPrice(), 13.0);
    EXPECT_EQ(results.get(F::PricingResults::DELTA, "UDL", ""), 0.5);
    EXPECT_EQ(results.getInsId(), "INS1");
    EXPECT_EQ(results.curr_, "EUR");
    EXPECT_EQ(results.fxRate_, 1.0);
    EXPECT_TRUE(folder.dir().files().empty());

    // Aggregated with weights and exported as a table.
    F::PricingResults total;
    total.curr_ = "EUR";
    total.aggregateResults({2.0, -1.0}, {results, results});
    EXPECT_DOUBLE_EQ(total.getPrice(), 13.0);
    const auto table = results.getResultData("REQ");
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)["isin"].sV.front(), "INS1");
    EXPECT_EQ((*table)["currency"].sV.front(), "EUR");

    // A USD instrument is converted with the FX spot to EUR; the currency text is normalised.
    F::PricingResults usd;
    F::BasePricer::price(usd, storage, valDate, spec("ROAD_PRODUCT", "usd"), marketData, parameters, request);
    EXPECT_EQ(usd.fxRate_, 0.9);
    EXPECT_EQ(usd.curr_, "USD");
    EXPECT_EQ(usd.getPrice(), 13.0);
}

TEST_F(PricingRoad, ExpiryAndCurrencyChecksComeFirst) {
    InTempFolder folder;
    // Priced on the expiry date itself, not one second after it.
    marketData.setCalcDate(expiry);
    F::PricingResults onExpiry;
    F::BasePricer::price(onExpiry, storage, expiry, spec(), marketData, parameters, request);
    EXPECT_EQ(onExpiry.getPrice(), 13.0);
    F::PricingResults expired;
    F::BasePricer::price(expired, storage, expiry + boost::posix_time::seconds(1), spec("ROAD_FAILING"), marketData,
                         parameters, request);
    EXPECT_EQ(expired.message_, "Valuation Date after the instrument expiry!");
    EXPECT_TRUE(expired.getResults().empty());
    EXPECT_EQ(expired.getInsId(), "INS1");
    EXPECT_EQ(expired.fxRate_, 1.0);

    F::PricingResults results;
    EXPECT_RAISES(F::BasePricer::price(results, storage, valDate, nullptr, marketData, parameters, request),
                  "Exception spec must not be null!");
    EXPECT_RAISES_STARTING(
        F::BasePricer::price(results, storage, valDate, spec("ROAD_PRODUCT", "XYZ"), marketData, parameters, request),
        "Exception Unknown currency XYZ");
    // A missing FX spot stops the road instead of leaving a rate of 0.
    EXPECT_RAISES_STARTING(
        F::BasePricer::price(results, storage, valDate, spec("ROAD_PRODUCT", "GBP"), marketData, parameters, request),
        "Exception ");
    EXPECT_EQ(results.fxRate_, 0.0);
    EXPECT_TRUE(results.getResults().empty());
    EXPECT_TRUE(folder.dir().files().empty());
}

// Probe data that holds the specification it prices, as the pricers' own data do.
class SpecifiedProbeData : public ProbePricingData {
public:
    std::shared_ptr<const F::BaseSpecification> spec;
    std::shared_ptr<const F::BaseSpecification> getSpecification() const override { return spec; }
};

// Priced from its data, an expired instrument reached the pricer, which left
// no price: the results said only "No result of type PRICE found.".
// Whatever the pricer, it is now worth 0, with a note naming it and its expiry.
TEST_F(PricingRoad, ExpiredInstrumentPricedFromItsDataIsWorthZeroWithANote) {
    InTempFolder folder;
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    const auto prepare = [this](ProbePricingData& d, double strike, const ptime& at) {
        d.strike = strike;
        d.pricer = "TestRoadPricer";
        d.pricingRequest = request;
        d.valDate = at;
    };
    auto data = std::make_shared<SpecifiedProbeData>();
    data->spec = spec("ROAD_FAILING");  // the pricer would fail if it ran
    prepare(*data, -1.0, expiry + boost::posix_time::seconds(1));
    F::PricingResults expired;
    F::BasePricer::price(expired, data);
    EXPECT_EQ(expired.getPrice(), 0.0);
    EXPECT_EQ(expired.get(F::PricingResults::CLEAN_PRICE, "", ""), 0.0);
    EXPECT_EQ(expired.getInsId(), "INS1");
    const std::string note =
        "Valuation Date after the instrument expiry! INS1 expired on 2025-Jun-30 00:00:00, before the valuation date "
        "2025-Jun-30 00:00:01; priced at 0. It expired earlier on the valuation day: a date given without a time of "
        "day is 00:00; give the expiry its time of day to value the trade up to that instant.";
    EXPECT_EQ(expired.message_, note);
    EXPECT_NE(log.text().find(note), std::string::npos) << log.text();
    // A result that the pricer would have written says why it is missing.
    EXPECT_RAISES(expired.get(F::PricingResults::DELTA, "UDL", ""),
                  "Exception INS1: " + note + " So there is no result of type DELTA for UDL.");
    EXPECT_TRUE(folder.dir().files().empty());

    // On the expiry itself the pricer runs, and data without a specification
    // is left to its pricer.
    data->spec = spec();
    prepare(*data, 13.0, expiry);
    F::PricingResults onExpiry;
    F::BasePricer::price(onExpiry, data);
    EXPECT_EQ(onExpiry.getPrice(), 13.0);
    EXPECT_TRUE(onExpiry.message_.empty());
    auto bare = std::make_shared<ProbePricingData>();
    prepare(*bare, 7.0, expiry + boost::posix_time::hours(24));
    F::PricingResults noSpec;
    F::BasePricer::price(noSpec, bare);
    EXPECT_EQ(noSpec.getPrice(), 7.0);
}

// A product that pays two days after its expiry (its last observation).
class LatePayingRoadSpecification : public RoadSpecification {
public:
    using RoadSpecification::RoadSpecification;
    ptime getLastPaymentDate() const override { return getExpiry() + boost::gregorian::days(2); }
};

// Valued after its expiry, a product that still owed its payments was priced
// 0 on both roads. It is priced until its last payment is behind the
// valuation date, and only then is it worth 0.
TEST_F(PricingRoad, AProductIsPricedUntilItsLastPayment) {
    InTempFolder folder;
    const auto late = std::make_shared<LatePayingRoadSpecification>(
        "INS1", expiry, "EUR", F::BaseSpecification::StringMap{{"A", "FIX_A"}}, "ROAD_PRODUCT");
    const ptime lastPayment = expiry + boost::gregorian::days(2);
    const struct {
        ptime at;
        bool owed;
    } cases[] = {
        {expiry + boost::posix_time::hours(12), true},
        {expiry + boost::gregorian::days(1), true},
        {lastPayment, true},
        {lastPayment + boost::posix_time::seconds(1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(boost::posix_time::to_simple_string(c.at));
        marketData.setCalcDate(c.at);
        F::PricingResults full;
        F::BasePricer::price(full, storage, c.at, late, marketData, parameters, request);
        auto data = std::make_shared<SpecifiedProbeData>();
        data->spec = late;
        data->strike = 13.0;
        data->pricer = "TestRoadPricer";
        data->pricingRequest = request;
        data->valDate = c.at;
        F::PricingResults prepared;
        F::BasePricer::price(prepared, data);
        if (c.owed) {
            EXPECT_EQ(full.getPrice(), 11.0);  // 10 plus its one underlying
            EXPECT_EQ(prepared.getPrice(), 13.0);
            EXPECT_TRUE(prepared.message_.empty()) << prepared.message_;
        } else {
            EXPECT_EQ(full.message_, "Valuation Date after the instrument expiry!");
            EXPECT_TRUE(full.getResults().empty());
            EXPECT_EQ(prepared.getPrice(), 0.0);
            EXPECT_EQ(prepared.message_,
                      "Valuation Date after the instrument expiry! INS1 expired on 2025-Jun-30 00:00:00 and made its "
                      "last payment on 2025-Jul-02 00:00:00, before the valuation date 2025-Jul-02 00:00:01; priced "
                      "at 0. It expired earlier on the valuation day: a date given without a time of day is 00:00; "
                      "give the expiry its time of day to value the trade up to that instant.");
        }
    }
}

TEST_F(PricingRoad, DumpOnRequestLoadsBackAndPricesWithoutManagers) {
    InTempFolder folder;
    request->setPricingData(true);
    F::PricingResults results;
    F::BasePricer::price(results, storage, valDate, spec(), marketData, parameters, request);
    const std::string name = "TestRoadPricer_INS1_20240315T000000.json";
    ASSERT_EQ(folder.dir().files(), (std::vector<std::string>{name}));

    const auto loaded = F::BasePricingData::readJSON(folder.dir().file(name));
    ASSERT_TRUE(std::dynamic_pointer_cast<ProbePricingData>(loaded));
    EXPECT_EQ(loaded->pricer, "TestRoadPricer");
    EXPECT_EQ(loaded->valDate, valDate);
    EXPECT_EQ(loaded->fixingMap_->getFixing("B", at(2024, 2, 1)), 1032.0);
    F::PricingResults again;
    F::BasePricer::price(again, loaded);
    EXPECT_EQ(again.getPrice(), results.getPrice());
}

TEST_F(PricingRoad, FailedPricingIsDumpedAndRaised) {
    InTempFolder folder;
    TessrinTest::LogCapture log(Zureduzad::ERROR);
    F::PricingResults results;
    EXPECT_EQ(TessrinTest::errorOf([&] {
                  F::BasePricer::price(results, storage, valDate, spec("ROAD_FAILING"), marketData, parameters,
                                       request);
              }),
              "road pricing failed");
    EXPECT_EQ(folder.dir().files(), (std::vector<std::string>{"TestRoadPricer_INS1_20240315T000000.json"}));
    EXPECT_NE(log.text().find("Pricing not successfully finished."), std::string::npos);
    // What the pricer wrote before failing stays, with the instrument's identity.
    EXPECT_EQ(results.get(F::PricingResults::DELTA, "UDL", ""), 0.5);
    EXPECT_EQ(results.getInsId(), "INS1");
}

}  // namespace

}  // namespace PricingRoadTestUnit
}  // namespace
