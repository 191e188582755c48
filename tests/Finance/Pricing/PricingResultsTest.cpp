#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Pricing/PricingResults.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace PricingResultsTestUnit {

using Zureduzad::Finance::PricingResults;
using Zureduzad::Finance::SimulationData;
using Zureduzad::Finance::BaseLifecycleEvent;
using R = PricingResults;
using VE = PricingResults::ValueError;

namespace {

std::shared_ptr<const R::SplineResults> spline(std::vector<double> x, std::vector<double> y) {
    auto s = std::make_shared<R::SplineResults>();
    s->x = std::move(x);
    s->y = std::move(y);
    return s;
}

R record(const std::string& curr) {
    R r;
    r.curr_ = curr;
    return r;
}

}  // namespace

TEST(PricingResults, NewRecord) {
    const R r;
    EXPECT_TRUE(r.results_.empty());
    EXPECT_EQ(r.curr_, "UNDEFINED");
    EXPECT_EQ(r.fxRate_, 0.0);
    EXPECT_TRUE(r.insId_.empty());
    EXPECT_TRUE(r.getObjectId().empty());
    EXPECT_TRUE(r.message_.empty());
    EXPECT_TRUE(r.calcDate_.is_not_a_date_time());
    EXPECT_TRUE(r.volCalibDate_.is_not_a_date_time());
    EXPECT_FALSE(r.splineResults_ || r.getPricingData() || r.simulationData_ || r.getCashflowSlices());
    EXPECT_EQ(r.getClassName(), "PricingResults");
    EXPECT_EQ(r.getObjectType(), Zureduzad::Utilities::ObjectType::PRICING_RESULT);
}

TEST(PricingResults, TypeNamesAndKeys) {
    const char* names[] = {"PRICE",         "CLEAN_PRICE",     "DELTA",        "GAMMA",           "VEGA",
                           "VOLGA",         "VANNA",           "RHO",          "THETA",           "SPOT",
                           "FORWARD",       "DIV_RATE",        "BORROW_RATE",  "FUNDING_RATE",    "DISCOUNT_FACTOR",
                           "IMPLIED_VOL",   "N_SPOT_POINTS",   "N_TIME_POINTS", "TRAILING_MIN_BID", "TRAILING_MAX_ASK",
                           "MACAULAY_DURATION", "YTM",         "CONVEXITY"};
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(R::toString(static_cast<R::ResultType>(i)), names[i]);
        EXPECT_EQ(R::fromString(names[i]), i);
    }
    EXPECT_EQ(R::fromString("vanna"), R::VANNA);
    EXPECT_EQ(R::fromString("Delta"), R::DELTA);
    EXPECT_RAISES(R::fromString("foo"), "Exception Cannot interpret FOO as ResultType; accepted values (in any letter case): PRICE, CLEAN_PRICE, DELTA, GAMMA, VEGA, VOLGA, VANNA, RHO, THETA, SPOT, "
                  "FORWARD, DIV_RATE, BORROW_RATE, FUNDING_RATE, DISCOUNT_FACTOR, IMPLIED_VOL, N_SPOT_POINTS, N_TIME_POINTS, "
                  "TRAILING_MIN_BID, TRAILING_MAX_ASK, MACAULAY_DURATION, YTM, CONVEXITY");
    EXPECT_RAISES(R::toString(static_cast<R::ResultType>(23)), "Exception Unknown ResultType");
    EXPECT_EQ(R::makeKey(R::PRICE, "", ""), "PRICE____");
    EXPECT_EQ(R::makeKey(R::DELTA, "UDL1", ""), "DELTA__UDL1__");

    const struct {
        std::string key;
        R::ResultType type;
        std::string f1, f2;
    } keys[] = {
        {"GAMMA__UDL1__UDL1", R::GAMMA, "UDL1", "UDL1"},
        {"PRICE____", R::PRICE, "", ""},
        {"DELTA__A__B__C", R::DELTA, "A", "B__C"},
        {"DELTA__A", R::DELTA, "A", ""},
        {"RHO", R::RHO, "", ""},
    };
    for (const auto& k : keys) {
        const R::ResultKey key(k.key);
        EXPECT_EQ(key.type, k.type) << k.key;
        EXPECT_EQ(key.factor1, k.f1) << k.key;
        EXPECT_EQ(key.factor2, k.f2) << k.key;
    }
    EXPECT_RAISES_STARTING(R::ResultKey("FOO__A__B"), "Exception Cannot interpret FOO as ResultType; accepted values");
}

TEST(PricingResults, SettersAndGetters) {
    R r;
    r.setPrice(5);
    EXPECT_EQ(r.getPrice(), 5);
    EXPECT_EQ(r.getCleanPrice(), 5);
    EXPECT_EQ(r.getPriceStdError(), 0);
    r.setCleanPrice(4);
    EXPECT_EQ(r.getPrice(), 5);
    EXPECT_EQ(r.getCleanPrice(), 4);

    r.setRho("EUR", 1);
    r.setRho("EUR", 2);
    EXPECT_EQ(r.getRho("EUR"), 3);
    r.setDelta("UDL1", 1);
    r.setDelta("UDL1", 2);
    EXPECT_EQ(r.get(R::DELTA, "UDL1", ""), 2);
    EXPECT_EQ(r.results_.count("DELTA__UDL1__"), 1u);

    r.set(R::RHO, "C", "", VE(2, 0.25));
    r.set(R::RHO, "C", "", VE(1, -0.5));
    EXPECT_EQ(r.getFull(R::RHO, "C", ""), VE(3, 0.75));
    r.set(R::VEGA, "U", "", VE(2, 0.25));
    r.set(R::VEGA, "U", "", VE(1, -0.5));
    EXPECT_EQ(r.getFull(R::VEGA, "U", ""), VE(1, -0.5));

    r.setNSpotPoints(201);
    EXPECT_EQ(r.results_.at("N_SPOT_POINTS____"), VE(201.0, 0.0));
    r.setForward("U", 101);
    EXPECT_EQ(r.getForward("U"), 101);
    r.set(R::SPOT, "", "", std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(r.getSpot()));

    EXPECT_RAISES(R().getPrice(), "Exception No result of type PRICE found.");
    EXPECT_RAISES(r.getSpot("X"), "Exception No result of type SPOT for X found.");
    EXPECT_EQ(record("eur").getCurrency().toString(), "EUR");
}

// The reason a record has no entry (a failed pricing's cause, an expired
// instrument) comes first: it once followed "No result of type PRICE
// found.", so that every failure of the full road began with those words.
TEST(PricingResults, MissingEntriesNameTheMessageOfThePricing) {
    struct Case {
        const char* insId;
        const char* message;
        const char* why;    // whyMissing()
        const char* price;  // the error of getPrice()
        const char* forward;  // the error of getForward("V")
    };
    const Case cases[] = {
        {"", "", "", "No result of type PRICE found.", "No result of type FORWARD for V found."},
        {"OPT1", "", "", "No result of type PRICE found.", "No result of type FORWARD for V found."},
        {"OPT1", "Valuation Date after the instrument expiry!", " OPT1: Valuation Date after the instrument expiry!",
         "OPT1: Valuation Date after the instrument expiry! So there is no result of type PRICE.",
         "OPT1: Valuation Date after the instrument expiry! So there is no result of type FORWARD for V."},
        {"", "Pricing of OPT1 failed: Exception No pricer for pricer type X defined.",
         " Pricing of OPT1 failed: Exception No pricer for pricer type X defined.",
         "Pricing of OPT1 failed: Exception No pricer for pricer type X defined. So there is no result of type PRICE.",
         "Pricing of OPT1 failed: Exception No pricer for pricer type X defined. So there is no result of type "
         "FORWARD for V."},
    };
    for (const auto& c : cases) {
        R r;
        r.insId_ = c.insId;
        r.message_ = c.message;
        r.setForward("U", 1.0);
        EXPECT_EQ(r.whyMissing(), c.why);
        EXPECT_RAISES(r.getPrice(), std::string("Exception ") + c.price);
        EXPECT_RAISES(r.getForward("V"), std::string("Exception ") + c.forward);
        EXPECT_EQ(r.getForward("U"), 1.0);  // present entries do not look at the message
    }
}

// The text of a missing entry names only the factors it has: an empty one
// once left "PRICE for ,  found." and "RHO for EUR-OIS, .".
TEST(PricingResults, MissingEntriesNameOnlyTheirGivenFactors) {
    const struct {
        const char* factor1;
        const char* factor2;
        const char* named;  // what follows the type
    } cases[] = {
        {"", "", ""}, {"EUR-OIS", "", " for EUR-OIS"}, {"", "1Y", " for 1Y"}, {"U", "V", " for U, V"}};
    for (const auto& c : cases) {
        R r;
        EXPECT_RAISES(r.get(R::VANNA, c.factor1, c.factor2),
                      std::string("Exception No result of type VANNA") + c.named + " found.");
        r.message_ = "No vanna here.";
        EXPECT_RAISES(r.get(R::VANNA, c.factor1, c.factor2),
                      std::string("Exception No vanna here. So there is no result of type VANNA") + c.named + ".");
    }
}

TEST(PricingResults, MultiplyAndAddFollowTheTypeRanges) {
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    // type, entry, factor -> scaled entry
    const struct {
        R::ResultType type;
        VE expected;
    } scaled[] = {{R::DELTA, VE(-20, 2)}, {R::SPOT, VE(10, 1)}, {R::N_SPOT_POINTS, VE(10, 1)},
                  {R::TRAILING_MAX_ASK, VE(10, 1)}, {R::YTM, VE(10, 1)}};
    for (const auto& c : scaled) {
        VE e(10, 1);
        R::multiply(e, -2, c.type);
        EXPECT_EQ(e, c.expected) << R::toString(c.type);
    }
    EXPECT_NE(log.text().find("PricingResults::multiplyFactor: Unknown result type: 21"), std::string::npos);

    // Market quantities: the common value, -1 on disagreement, a zero target takes the source.
    const struct {
        double target, source, expected;
    } quantities[] = {{100, 100, 100}, {100, 101, -1}, {0, 5, 5}, {100, 100 + 1e-11, 100}};
    for (const auto& q : quantities) {
        VE t(q.target, 3);
        R::add(t, VE(q.source, 7), 3.0, R::SPOT);
        EXPECT_EQ(t, VE(q.expected, 0));
    }
    VE grid(5, 5);
    R::add(grid, VE(7, 7), 1, R::N_TIME_POINTS);
    EXPECT_EQ(grid, VE(-1, 0));
    VE duration(0, 0);
    R::add(duration, VE(7, 7), 1, R::MACAULAY_DURATION);
    EXPECT_EQ(duration, VE(0, 0));
    EXPECT_NE(log.text().find("PricingResults::add: Unknown result type: 20"), std::string::npos);
}

TEST(PricingResults, ShareRatioScalesACopyOfTheSpline) {
    R r;
    r.set(R::DELTA, "U", "", VE(10, 1));
    r.set(R::SPOT, "U", "", VE(100, 0));
    r.setImpliedVol(0.2);
    const auto shared = spline({1, 2, 3}, {4, 5, 6});
    r.splineResults_ = shared;
    R other;
    other.splineResults_ = shared;
    r.applyShareRatio(-2);
    EXPECT_EQ(r.getFull(R::DELTA, "U", ""), VE(-20, 2));
    EXPECT_EQ(r.getSpot("U"), 100);
    EXPECT_EQ(r.results_.at("IMPLIED_VOL____").first, 0.2);
    EXPECT_EQ(r.splineResults_->y, (std::vector<double>{-8, -10, -12}));
    EXPECT_EQ(r.splineResults_->x, (std::vector<double>{1, 2, 3}));
    // The record that shared the spline keeps its prices.
    EXPECT_EQ(other.splineResults_->y, (std::vector<double>{4, 5, 6}));
}

TEST(PricingResults, AggregationSumsByType) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    R a = record("EUR"), b = record("eur");
    a.set(R::PRICE, "", "", VE(10, 1));
    b.set(R::PRICE, "", "", VE(20, 2));
    a.set(R::SPOT, "U", "", VE(100, 0));
    b.set(R::SPOT, "U", "", VE(101, 0));
    a.set(R::FORWARD, "U", "", VE(0, 0));
    b.set(R::FORWARD, "U", "", VE(5, 0));
    a.setNSpotPoints(100);
    a.setMacaulayDuration(3);
    b.volCalibDate_ = boost::posix_time::time_from_string("2026-01-02 00:00:00");
    R total = record("EUR");
    total.aggregateResults({1, -2}, {a, b});
    EXPECT_EQ(total.getFull(R::PRICE, "", ""), VE(-30, 5));
    EXPECT_EQ(total.getSpot("U"), -1);
    EXPECT_EQ(total.getForward("U"), 5);
    EXPECT_EQ(total.results_.at("N_SPOT_POINTS____"), VE(-1, 0));
    EXPECT_EQ(total.results_.at("MACAULAY_DURATION____"), VE(0, 0));
    EXPECT_EQ(total.volCalibDate_, b.volCalibDate_);
    EXPECT_FALSE(total.splineResults_);

    R same = record("EUR");
    b.set(R::SPOT, "U", "", VE(100, 0));
    same.aggregateResults({1, 3}, {a, b});
    EXPECT_EQ(same.getSpot("U"), 100);

    R unchanged = record("EUR");
    unchanged.aggregateResults({}, {});
    EXPECT_TRUE(unchanged.results_.empty());
}

TEST(PricingResults, AggregationChecksEverythingBeforeAdding) {
    R a = record("USD"), b = record("usd"), c = record("EUR");
    a.setPrice(1);
    b.setPrice(2);
    c.setPrice(3);
    R total = record("USD");
    EXPECT_RAISES(total.aggregateResults({1, 1, 1}, {a, b, c}),
                  "Assertion failed PricingResults::aggregateResults(): Equal currencies are required!");
    EXPECT_TRUE(total.results_.empty());
    EXPECT_RAISES_STARTING(total.aggregateResults({1}, {a, b}), "Assertion failed PricingResults::aggregateResults(): 2 results need as many weights, got 1");
    EXPECT_TRUE(total.results_.empty());

    // A record without spline and price beside one with a spline.
    R withSpline = record("USD"), bare = record("USD");
    withSpline.setPrice(1);
    withSpline.splineResults_ = spline({80, 90, 100}, {1, 2, 3});
    bare.setDelta("U", 1);
    EXPECT_RAISES(total.aggregateResults({1, 1}, {withSpline, bare}),
                  "Exception No result of type PRICE found.");
    EXPECT_TRUE(total.results_.empty());
    total.aggregateResults({1, 1}, {a, b});
    EXPECT_EQ(total.getPrice(), 3);
}

TEST(PricingResults, AggregatedSplineOverTheCommonRange) {
    R a = record("EUR"), b = record("EUR"), c = record("EUR");
    // Linear prices: the monotone spline reproduces them exactly.
    a.splineResults_ = spline({80, 90, 100, 110, 120}, {8, 9, 10, 11, 12});
    b.splineResults_ = spline({90, 110, 130}, {18, 22, 26});
    c.setPrice(7);
    R total = record("EUR");
    total.aggregateResults({1, 2, -1}, {a, b, c});
    ASSERT_TRUE(total.splineResults_);
    const auto& s = *total.splineResults_;
    ASSERT_EQ(s.x.size(), 3u);
    EXPECT_DOUBLE_EQ(s.x.front(), 90 + 1e-10);
    EXPECT_DOUBLE_EQ(s.x.back(), 120 - 1e-10);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(s.y[k], s.x[k] / 10 + 2 * s.x[k] / 5 - 7, 1e-9) << k;
}

TEST(PricingResults, FirstAndSecondOrderCollections) {
    R r;
    r.setDelta("A", 1);
    r.set(R::DELTA, "B", "", VE(2, 0.5));
    r.set(R::GAMMA, "A", "B", 3);
    r.set(R::GAMMA, "A", "A", 4);
    std::map<std::string, double> deltas{{"stale", 9}};
    r.get1stD(deltas, R::DELTA);
    EXPECT_EQ(deltas, (std::map<std::string, double>{{"A", 1}, {"B", 2}}));
    std::map<std::string, VE> full;
    r.get1stD(full, R::DELTA);
    EXPECT_EQ(full.at("B"), VE(2, 0.5));
    std::map<std::pair<std::string, std::string>, double> gammas;
    r.get2ndD(gammas, R::GAMMA);
    EXPECT_EQ(gammas.size(), 2u);
    EXPECT_EQ(gammas.at({"A", "A"}), 4);
    std::map<std::pair<std::string, std::string>, VE> none;
    r.get2ndD(none, R::VANNA);
    EXPECT_TRUE(none.empty());
}

TEST(PricingResults, ResultTableExport) {
    R r;
    r.insId_ = "ISIN1";
    r.curr_ = "EUR";
    r.fxRate_ = 1.5;
    r.message_ = "m";
    r.setDelta("U", 0.5);
    auto t = r.getResultData("req");
    ASSERT_EQ(t->nColumns(), 10u);
    EXPECT_EQ(t->getHeaderInformations(10, ","),
              "listentry_id,request_id,val_date,currency,isin,result_type,factor1,factor2,val,message");
    ASSERT_EQ(t->nRows(), 2u);
    EXPECT_EQ((*t)["result_type"].sV, (std::vector<std::string>{"DELTA", "FX_SPOT"}));
    EXPECT_EQ((*t)["factor1"].sV, (std::vector<std::string>{"U", "NULL"}));
    EXPECT_EQ((*t)["factor2"].sV, (std::vector<std::string>{"", "NULL"}));
    EXPECT_EQ((*t)["val"].dV, (std::vector<double>{0.5, 1.5}));
    EXPECT_EQ((*t)["request_id"].sV, (std::vector<std::string>{"req", "req"}));

    auto empty = R().getResultData("req");
    ASSERT_EQ(empty->nRows(), 1u);
    EXPECT_EQ((*empty)["result_type"].sV.front(), "NULL");
    EXPECT_EQ((*empty)["val"].dV.front(), std::numeric_limits<double>::max());
}

TEST(PricingResults, SplineTableExport) {
    R r;
    r.insId_ = "ISIN1";
    auto none = r.getSplineResultData("req");
    EXPECT_EQ(none->nColumns(), 6u);
    EXPECT_EQ(none->nRows(), 0u);

    r.splineResults_ = spline({1, 2, 3}, {4, 5, 6});
    auto t = r.getSplineResultData("req");
    ASSERT_EQ(t->nRows(), 1u);
    const std::string csv = (*t)["file_content"].sV.front();
    EXPECT_EQ(csv,
              "ISIN1;not-a-date-time;0.00000000;3.00000000;1.00000000;2.00000000;3.00000000;4.00000000;5.00000000;"
              "6.00000000");

    r.set(R::SPOT, "U", "", 100);
    EXPECT_EQ((*r.getSplineResultData("req"))["file_content"].sV.front().substr(0, 28), "ISIN1;not-a-date-time;-101.0");
    r.setForward("U", 104);
    EXPECT_EQ((*r.getSplineResultData("req"))["file_content"].sV.front().substr(0, 26), "ISIN1;not-a-date-time;4.00");

    r.splineResults_ = spline({1, 2, 3}, {4, 5});
    EXPECT_RAISES_STARTING(r.getSplineResultData("req"), "Assertion failed PricingResults: the price spline has 3");
}

TEST(PricingResults, PersistedFormAndRoundTrips) {
    auto r = std::make_shared<R>();
    r->insId_ = "ISIN1";
    r->setPrice(std::numeric_limits<double>::quiet_NaN());
    r->set(R::DELTA, "U", "", VE(std::numeric_limits<double>::infinity(), 0.5));
    r->fxRate_ = 1.25;
    r->message_ = "msg";
    r->volCalibDate_ = boost::posix_time::time_from_string("2026-01-02 00:00:00");
    r->splineResults_ = spline({1}, {2});
    const std::string text = TessrinTest::jsonText(*r);
    std::size_t last = 0;
    for (const char* k : {"cereal_class_version", "BaseObject", "insId_", "results_", "calcDate_", "curr_", "fxRate_",
                          "message_", "simulationData_"}) {
        const auto at = text.find(std::string("\"") + k + "\"", last);
        ASSERT_NE(at, std::string::npos) << k;
        last = at;
    }
    EXPECT_NE(text.find("\"key\": \"CLEAN_PRICE____\""), std::string::npos);
    EXPECT_NE(text.find("\"polymorphic_id\": 0"), std::string::npos);
    EXPECT_NE(text.find("not_a_date_time"), std::string::npos);

    // A file (JSON) holding results that are no finite numbers is refused,
    // naming the result; a deep copy (binary) keeps them as they are.
    EXPECT_RAISES(TessrinTest::fromJsonText<R>(text),
                  "Exception PricingResults " + r->getObjectId() + ": the result CLEAN_PRICE____ holds nan (standard "
                  "error 0); a result must be a finite number");
    for (const R& back : {TessrinTest::binaryRoundTrip(*r)}) {
        EXPECT_EQ(back.getUID(), r->getUID());
        EXPECT_EQ(back.insId_, "ISIN1");
        EXPECT_TRUE(std::isnan(back.getPrice()));
        EXPECT_TRUE(std::isinf(back.get(R::DELTA, "U", "")));
        EXPECT_EQ(back.curr_, "UNDEFINED");
        EXPECT_EQ(back.fxRate_, 1.25);
        EXPECT_EQ(back.message_, "msg");
        EXPECT_FALSE(back.splineResults_);
        EXPECT_TRUE(back.volCalibDate_.is_not_a_date_time());
        EXPECT_FALSE(back.simulationData_);
    }
    const auto copy = Zureduzad::Utilities::Clonable::cloneObject<R>(r);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->message_, "msg");
    EXPECT_FALSE(copy->splineResults_);
}

// The finite-result rule of every road: what is not a finite number is
// taken out, and the error names the price first, else the first such
// result, and how many more there were. Finite results pass unchanged.
TEST(PricingResults, ResultsThatAreNoFiniteNumbersAreTakenOutAndRefused) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    R r;
    r.set(R::DELTA, "A", "", VE(std::numeric_limits<double>::infinity(), 0.0));
    r.set(R::GAMMA, "A", "A", 2.0);
    r.setPrice(std::numeric_limits<double>::quiet_NaN());
    EXPECT_RAISES(r.requireFinite("P: the pricing of X"),
                  "Exception P: the pricing of X gave results that are not finite numbers: PRICE____ = nan (standard "
                  "error 0) and 2 more; an input of extreme magnitude leaves the pricing without meaning, and no such "
                  "result is returned.");
    EXPECT_EQ(r.results_.size(), 1u);
    EXPECT_EQ(r.get(R::GAMMA, "A", "A"), 2.0);
    EXPECT_NO_THROW(r.requireFinite("P"));
    R json;
    json.fxRate_ = std::numeric_limits<double>::infinity();
    EXPECT_RAISES(TessrinTest::fromJsonText<R>(TessrinTest::jsonText(json)),
                  "Exception PricingResults " + json.getObjectId() + ": fxRate_ holds inf; it must be a finite number");
}

TEST(PricingResults, HandWrittenBodies) {
    const std::string body = R"({"v": {"cereal_class_version": 0, "message_": "x", "extra": 1,
        "BaseObject": {"cereal_class_version": 0, "Clonable": {"cereal_class_version": 0}, "objId_": "id", "UID_": "u"},
        "insId_": "I", "calcDate_": {"Date": "20260102T000000"}, "curr_": "EUR", "fxRate_": 1,
        "results_": [{"key": "PRICE____", "value": {"first": 1, "second": 0}},
                     {"key": "PRICE____", "value": {"first": 2, "second": 0}}],
        "simulationData_": {"polymorphic_id": 0}}})";
    const R r = TessrinTest::fromJsonText<R>(body);
    EXPECT_EQ(r.getObjectId(), "id");
    EXPECT_EQ(r.getPrice(), 1);  // the first of a repeated key
    EXPECT_EQ(r.fxRate_, 1.0);
    EXPECT_EQ(r.calcDate_, boost::posix_time::time_from_string("2026-01-02 00:00:00"));
    std::string noMessage = body;
    noMessage.replace(noMessage.find("\"message_\""), 10, "\"messageX\"");
    EXPECT_TRUE(TessrinTest::raisesStarting(TessrinTest::quietErrorOf([&] { TessrinTest::fromJsonText<R>(noMessage); }),
                                            "JSON Parsing failed - provided NVP (message_) not found"));
    // A key that names no result type is refused at load.
    std::string badKey = body;
    badKey.replace(badKey.find("\"PRICE____\""), 11, "\"FOO__A__B\"");
    EXPECT_RAISES_STARTING(TessrinTest::fromJsonText<R>(badKey),
                           "Exception Cannot interpret FOO as ResultType; accepted values");
}

TEST(PricingResults, SimulationDataSharesRepeatedEvents) {
    auto r = std::make_shared<R>();
    r->simulationData_ = std::make_shared<SimulationData>();
    r->simulationData_->lastSimDate = boost::posix_time::time_from_string("2027-03-01 00:00:00");
    auto event = std::make_shared<BaseLifecycleEvent>(3, boost::posix_time::time_from_string("2026-06-01 00:00:00"));
    r->simulationData_->lifecycleEvents = {event, event};
    const std::string text = TessrinTest::jsonText(*r);
    EXPECT_EQ(text.find("eventType_"), text.rfind("eventType_"));  // one body for the shared event
    for (const R& back : {TessrinTest::fromJsonText<R>(text), TessrinTest::binaryRoundTrip(*r)}) {
        ASSERT_TRUE(back.simulationData_);
        EXPECT_EQ(back.simulationData_->getClassName(), "SimulationData");
        EXPECT_EQ(back.simulationData_->lastSimDate, r->simulationData_->lastSimDate);
        ASSERT_EQ(back.simulationData_->lifecycleEvents.size(), 2u);
        EXPECT_EQ(back.simulationData_->lifecycleEvents[0], back.simulationData_->lifecycleEvents[1]);
        EXPECT_EQ(back.simulationData_->lifecycleEvents[0]->getEventType(), 3);
    }
    r->simulationData_->lifecycleEvents.clear();
    EXPECT_NE(TessrinTest::jsonText(*r).find("\"lifecycleEvents\": []"), std::string::npos);
}

}  // namespace PricingResultsTestUnit
}  // namespace
