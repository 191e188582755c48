#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/MarketData/CurveTestSupport.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SurvivalCurveTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::hours;
using boost::posix_time::ptime;
using TessrinTest::day;
using TessrinTest::dayCounter;
using TessrinTest::quietErrorOf;
using TessrinTest::raisesStarting;
using TessrinTest::raisesWith;

namespace {

typedef std::vector<double> Doubles;
typedef std::vector<ptime> Dates;

const ptime kRef = day(2024, 1, 2);

ptime plusDays(const ptime& t, long days) { return t + boost::posix_time::hours(24 * days); }

// An independent hazard-rate curve: rate r[i] on (node i-1, node i], the last
// rate continuing; time in days / 365 from the reference date.
struct HazardCurve {
    ptime ref;
    Dates nodes;
    Doubles rates;

    double cumulated(const ptime& d) const {
        const double t = (d - ref).total_seconds() / (365.0 * 86400.0);
        double h = 0.0, previous = 0.0;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const double ti = (nodes[i] - ref).total_seconds() / (365.0 * 86400.0);
            const double end = std::min(t, ti);
            if (end > previous) h += rates[i] * (end - previous);
            previous = std::max(previous, ti);
            if (t <= ti) return h;
        }
        return h + rates.back() * (t - previous);
    }
    double survival(const ptime& d) const { return std::exp(-cumulated(d)); }
};

}  // namespace

TEST(SurvivalCurve, AgreesWithAnIndependentHazardCurveAtRandomDates) {
    const Dates nodes{plusDays(kRef, 90), plusDays(kRef, 400), plusDays(kRef, 1500), plusDays(kRef, 3700)};
    const Doubles rates{0.01, 0.025, 0.04, 0.03};
    const SurvivalCurve curve("SC", kRef, nodes, rates);
    const HazardCurve reference{kRef, nodes, rates};
    std::mt19937 rng(13);
    std::uniform_int_distribution<long> minutes(0, 49L * 365 * 1440);
    for (int k = 0; k < 500; ++k) {
        const ptime d = kRef + boost::posix_time::minutes(minutes(rng));
        const ptime c = kRef + boost::posix_time::minutes(minutes(rng) / 7);
        const ptime from = c < d ? c : d;
        const ptime to = c < d ? d : c;
        SCOPED_TRACE(boost::posix_time::to_simple_string(d));
        EXPECT_NEAR(curve.value(kRef, d), reference.survival(d), 1e-13);
        // Seen from a later calculation date: survival conditioned on reaching it.
        EXPECT_NEAR(curve.value(from, to), reference.survival(to) / reference.survival(from), 1e-12);
        const double t = (d - kRef).total_seconds() / (365.0 * 86400.0);
        EXPECT_NEAR(curve.value(kRef, dayCounter(DayCounter::Act365Fixed), t), reference.survival(d), 1e-13);
    }
}

TEST(SurvivalCurve, SingleNodeRateRunsToFiftyYears) {
    const SurvivalCurve curve("SC", kRef, {plusDays(kRef, 365)}, {0.02});
    EXPECT_EQ(curve.getClassName(), "SurvivalCurve");
    EXPECT_EQ(curve.getObjectType(), Zureduzad::Utilities::ObjectType::SURVIVAL_CURVE);
    EXPECT_EQ(curve.getDayCounterType(), "Act365Fixed");
    EXPECT_EQ(curve.getDayCounter()->getType(), DayCounter::Act365Fixed);
    const auto dc = dayCounter(DayCounter::Act365Fixed);
    const struct {
        double t;
        double expected;
    } cases[] = {{0.0, 1.0}, {1.0, std::exp(-0.02)}, {10.0, std::exp(-0.2)}, {50.0, std::exp(-1.0)}};
    for (const auto& c : cases) EXPECT_NEAR(curve.value(kRef, dc, c.t), c.expected, 1e-15) << c.t;
    EXPECT_NE(quietErrorOf([&] { curve.value(kRef, dc, 51.0); }), "") << "no extrapolation beyond 50 years";
    Doubles out;
    curve.value(out, kRef, dc, Zureduzad::Numerics::Grid::Grid1D(Doubles{1.0, 10.0}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[1], std::exp(-0.2), 1e-15);
    curve.value(out, kRef, Dates{plusDays(kRef, 365), plusDays(kRef, 730)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[1], std::exp(-0.04), 1e-15);
}

TEST(SurvivalCurve, NodesAtTheReferenceDateAndBeyondFiftyYears) {
    // The first node's rate covers an empty interval.
    const SurvivalCurve atRef("SC", kRef, {kRef, plusDays(kRef, 365)}, {5.0, 0.03});
    EXPECT_DOUBLE_EQ(atRef.value(kRef, kRef), 1.0);
    EXPECT_NEAR(atRef.value(kRef, plusDays(kRef, 730)), std::exp(-0.06), 1e-15);
    // A last node after 50 years ends the domain there.
    const SurvivalCurve longCurve("SC", kRef, {plusDays(kRef, 365 * 60)}, {0.01});
    EXPECT_NEAR(longCurve.value(kRef, plusDays(kRef, 365 * 60)), std::exp(-0.6), 1e-14);
    EXPECT_NE(quietErrorOf([&] { longCurve.value(kRef, plusDays(kRef, 365 * 61)); }), "");
}

TEST(SurvivalCurve, DefaultProbabilitiesBecomeHazardRates) {
    const SurvivalCurve curve("SC", kRef, {plusDays(kRef, 365), plusDays(kRef, 730)}, {0.01, 0.03}, false);
    const Doubles rates = curve.getNodeValues();
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_NEAR(rates[0], -std::log(0.99), 1e-15);
    EXPECT_NEAR(rates[1], -std::log(0.97) + std::log(0.99), 1e-15);
    EXPECT_NEAR(curve.value(kRef, plusDays(kRef, 365)), 0.99, 1e-15);
    EXPECT_NEAR(curve.value(kRef, plusDays(kRef, 730)), 0.97, 1e-15);
    // A default probability of one or more has no finite hazard.
    for (double p : {1.0, 1.5, std::nan("")})
        EXPECT_TRUE(raisesStarting(quietErrorOf([&] {
                                       SurvivalCurve("SC", kRef, {plusDays(kRef, 365), plusDays(kRef, 730)}, {0.01, p},
                                                     false);
                                   }),
                                   "Exception Default probability "))
            << p;
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { SurvivalCurve("SC", kRef, {plusDays(kRef, 365)}, {0.01, 0.02}, false); }),
                           "Exception Number of dates and hazard rates must be the same"));
}

TEST(SurvivalCurve, LaterCalculationDateConditionsOnSurvival) {
    const SurvivalCurve curve("SC", kRef, {plusDays(kRef, 365), plusDays(kRef, 3650)}, {0.02, 0.05});
    const ptime calc = plusDays(kRef, 500);
    const ptime d = plusDays(kRef, 2000);
    EXPECT_DOUBLE_EQ(curve.value(calc, calc), 1.0);
    EXPECT_NEAR(curve.value(calc, d), curve.value(kRef, d) / curve.value(kRef, calc), 1e-15);
    EXPECT_NEAR(curve.value(kRef, calc, d), curve.value(kRef, d) / curve.value(kRef, calc), 1e-15);
}

TEST(SurvivalCurve, EvaluationErrors) {
    const SurvivalCurve curve("SC", kRef, {plusDays(kRef, 365)}, {0.02});
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { curve.value(plusDays(kRef, -1), plusDays(kRef, 10)); }),
                           "Exception Calculation date 20240101T000000 is not equal or after the curves reference "
                           "date 20240102T000000"));
    // A date before the calculation date would give a probability above one.
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { curve.value(plusDays(kRef, 10), plusDays(kRef, 5)); }),
                           "Exception SurvivalCurve SC: date 20240107T000000 is before the calculation date "
                           "20240112T000000"));
    EXPECT_TRUE(raisesStarting(quietErrorOf([&] { curve.value(kRef, plusDays(kRef, -3)); }),
                               "Exception SurvivalCurve SC: date 20231230T000000 is before"));
    for (const auto type : {DayCounter::Act365Fixed, DayCounter::Act360})
        EXPECT_TRUE(raisesWith(quietErrorOf([&] { curve.value(kRef, dayCounter(type), -0.5); }),
                               "Exception SurvivalCurve SC: time -0.5 must not be negative"));
    // Every counter maps times to dates: ActAct's fraction of a date reads that date.
    const ptime later = plusDays(kRef, 300);
    EXPECT_DOUBLE_EQ(curve.value(kRef, dayCounter(DayCounter::ActAct), DayCounter(DayCounter::ActAct).yf(kRef, later)),
                     curve.value(kRef, later));
    EXPECT_NE(quietErrorOf([] { SurvivalCurve().value(kRef, kRef); }), "");
}

TEST(SurvivalCurve, InitChecksInOrder) {
    const ptime a = plusDays(kRef, 100), b = plusDays(kRef, 200);
    const struct {
        Dates dates;
        Doubles values;
        const char* expected;
    } cases[] = {
        {{}, {}, "Exception Dates must not be empty"},
        {{a, b}, {0.01}, "Exception Number of dates and hazard rates must be the same"},
        {{plusDays(kRef, -1), a}, {0.01, 0.02}, "Exception First date must be >= refdate: 2024-Jan-01 00:00:00 < 2024-Jan-02 00:00:00"},
        {{b, a}, {0.01, 0.02}, "Exception Dates must be sorted: 2024-Jul-20 00:00:00 >= 2024-Apr-11 00:00:00"},
        {{a, a}, {0.01, 0.02}, "Exception Dates must be sorted: 2024-Apr-11 00:00:00 >= 2024-Apr-11 00:00:00"},
        {{a, b}, {0.01, std::nan("")},
         "Exception Error initializing SurvivalCurve from given data: Exception Hazard rates must be finite numbers"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(raisesStarting(quietErrorOf([&] { SurvivalCurve("SC", kRef, c.dates, c.values); }), c.expected));
}

// Each of these would give survival probabilities that rise in time or exceed one.
TEST(SurvivalCurve, RisingSurvivalIsRefused) {
    const ptime a = plusDays(kRef, 365), b = plusDays(kRef, 730);
    const struct {
        const char* what;
        Doubles values;
        bool isHazard;
        const char* expected;
    } cases[] = {
        {"a negative hazard rate", {0.02, -0.01}, true,
         "Exception Error initializing SurvivalCurve from given data: Exception Hazard rate -0.01 at 20260101T000000 "
         "must not be negative"},
        {"a negative first hazard rate", {-0.02, 0.01}, true,
         "Exception Error initializing SurvivalCurve from given data: Exception Hazard rate -0.02 at 20250101T000000 "
         "must not be negative"},
        {"default probabilities that fall", {0.03, 0.01}, false,
         "Exception Default probability 0.01 at 20260101T000000 must not be below the one before, 0.03 at "
         "20250101T000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(raisesStarting(quietErrorOf([&] { SurvivalCurve("SC", kRef, {a, b}, c.values, c.isHazard); }),
                                   c.expected));
    }
    // A level probability of default is a hazard rate of 0: survival stays level.
    const SurvivalCurve level("SC", kRef, {a, b}, {0.02, 0.02}, false);
    EXPECT_EQ(level.getNodeValues()[1], 0.0);
    EXPECT_NEAR(level.value(kRef, b), 0.98, 1e-15);
    // A zero hazard rate is accepted too.
    EXPECT_DOUBLE_EQ(SurvivalCurve("SC", kRef, {a, b}, {0.0, 0.0}).value(kRef, b), 1.0);
}

TEST(SurvivalCurve, ConditionalSurvivalRefusesAnEndBeforeTheStart) {
    const SurvivalCurve curve("SC", kRef, {plusDays(kRef, 365)}, {0.02});
    const ptime start = plusDays(kRef, 200), end = plusDays(kRef, 100);
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { curve.value(kRef, start, end); }),
                           "Exception SurvivalCurve SC: end date 20240411T000000 is before the start date "
                           "20240720T000000"));
    // An end equal to the start survives for sure; a later one by exp(-0.02 * 100 / 365).
    EXPECT_DOUBLE_EQ(curve.value(kRef, start, start), 1.0);
    EXPECT_NEAR(curve.value(kRef, end, start), std::exp(-0.02 * 100.0 / 365.0), 1e-15);
}

TEST(SurvivalCurve, PersistsThroughTheMarketDataBase) {
    const Dates nodes{plusDays(kRef, 365), plusDays(kRef, 1000)};
    const std::shared_ptr<MarketDataObject> curve = std::make_shared<SurvivalCurve>("SC", kRef, nodes, Doubles{0.02, 0.04});
    const std::string text = TessrinTest::jsonText(curve);
    EXPECT_NE(text.find("\"polymorphic_name\": \"Finance::SurvivalCurve\""), std::string::npos);
    const char* keys[] = {"\"BaseDatedCurve\"", "\"data_\"", "\"data\"", "\"columns_\"", "\"dcType\": \"Act365Fixed\""};
    std::size_t at = 0;
    for (const char* key : keys) {
        const auto next = text.find(key, at);
        ASSERT_NE(next, std::string::npos) << key;
        at = next;
    }
    const auto fromJson = std::dynamic_pointer_cast<SurvivalCurve>(
        TessrinTest::fromJsonText<std::shared_ptr<MarketDataObject>>(text));
    const auto fromBinary = std::dynamic_pointer_cast<SurvivalCurve>(TessrinTest::binaryRoundTrip(curve));
    for (const auto& back : {fromJson, fromBinary}) {
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getObjectId(), "SC");
        EXPECT_EQ(back->getUID(), curve->getUID());
        EXPECT_EQ(back->getNodeDates(), nodes);
        EXPECT_EQ(back->getNodeValues(), (Doubles{0.02, 0.04}));
        EXPECT_EQ(back->getDayCounterType(), "Act365Fixed");
        EXPECT_DOUBLE_EQ(back->value(kRef, plusDays(kRef, 2000)),
                         std::dynamic_pointer_cast<SurvivalCurve>(curve)->value(kRef, plusDays(kRef, 2000)));
    }
    // A stored table with fewer rates than dates is refused on load (by the table's own check).
    std::string ragged = text;
    const auto hr = ragged.find("0.04");
    ASSERT_NE(hr, std::string::npos);
    const auto comma = ragged.rfind(',', hr);
    ragged.erase(comma, hr + 4 - comma);
    EXPECT_TRUE(raisesStarting(quietErrorOf([&] { TessrinTest::fromJsonText<std::shared_ptr<MarketDataObject>>(ragged); }),
                               "Exception DataTable columns differ in length: column HR has 1 values, column DATE has 2"));
}

}  // namespace SurvivalCurveTestUnit
}  // namespace
