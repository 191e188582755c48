#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/MarketData/CurveTestSupport.h"
#include "Finance/MarketData/InflationIndexForwardCurve.h"
#include "support/ArchiveRoundTrip.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InflationIndexForwardCurveTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;
using TessrinTest::day;
using TessrinTest::quietErrorOf;
using TessrinTest::raisesStarting;
using TessrinTest::raisesWith;

namespace {

const ptime kRef = day(2023, 1, 1);

InflationIndexForwardCurve example(const std::string& convention = "UNDEFINED", const ptime& ref = kRef) {
    return InflationIndexForwardCurve("CPI", ref, {day(2023, 1, 15), day(2023, 2, 15), day(2023, 3, 15)},
                                      {100.0, 101.0, 102.0}, convention);
}

ptime endOfDay(int y, int m, int d) { return ptime(boost::gregorian::date(y, m, d), time_duration(23, 59, 59)); }

}  // namespace

TEST(InflationIndexForwardCurve, MonthEndNodes) {
    EXPECT_EQ(InflationIndexForwardCurve::getEOM(day(2023, 2, 15) + boost::posix_time::hours(10)), endOfDay(2023, 2, 28));
    EXPECT_EQ(InflationIndexForwardCurve::getEOM(day(2024, 2, 3)), endOfDay(2024, 2, 29));
    EXPECT_EQ(InflationIndexForwardCurve::getEOM(day(2100, 2, 3)), endOfDay(2100, 2, 28));
    EXPECT_EQ(InflationIndexForwardCurve::getEOM(day(2000, 2, 3)), endOfDay(2000, 2, 29));
    const InflationIndexForwardCurve curve = example();
    EXPECT_EQ(curve.getNodeDates(),
              (std::vector<ptime>{endOfDay(2023, 1, 31), endOfDay(2023, 2, 28), endOfDay(2023, 3, 31)}));
    EXPECT_EQ(curve.getClassName(), "InflationIndexForwardCurve");
    EXPECT_EQ(curve.getObjectType(), Zureduzad::Utilities::ObjectType::RECOVERY_CURVE);
    EXPECT_EQ(curve.getInterpolationMethod(), "UNDEFINED");
    EXPECT_NE(quietErrorOf([] {
                  InflationIndexForwardCurve("CPI", kRef, {day(2023, 1, 3), day(2023, 1, 20)}, {100.0, 101.0});
              }),
              "")
        << "two dates in one month";
}

TEST(InflationIndexForwardCurve, ConventionsOnTheWorkedExamples) {
    const InflationIndexForwardCurve curve = example();
    const struct {
        const char* convention;
        ptime date;
        double expected;
    } cases[] = {
        {"CONSTANT", day(2023, 3, 15), 101.0},
        {"GERMAN", day(2023, 3, 15), 101.0 + 14.0 * (102.0 - 101.0) / 31.0},
        {"GERMAN", day(2023, 3, 1), 101.0},
        {"GERMAN", day(2023, 2, 28), 100.0 + 27.0 * (101.0 - 100.0) / 28.0},
        {"JAPAN", day(2023, 3, 10), 101.0},
        {"JAPAN", day(2023, 3, 20), 101.0 + 10.0 * (102.0 - 101.0) / 30.0},
        {"JAPAN", day(2023, 3, 5), 100.0 + (101.0 - 100.0) * 22.0 / 27.0},
        {"JAPAN", day(2023, 3, 31), 101.0 + 21.0 / 30.0},
        {"JAPAN", day(2023, 4, 1), 101.0 + 21.0 / 30.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(curve.value(kRef, c.date, c.convention), c.expected, 1e-12)
            << c.convention << " " << boost::posix_time::to_simple_string(c.date);
}

TEST(InflationIndexForwardCurve, StoredConventionAndErrors) {
    // Without a convention the stored one applies.
    const InflationIndexForwardCurve german = example("GERMAN");
    const BaseDatedCurve& base = german;
    EXPECT_NEAR(base.value(kRef, day(2023, 3, 15)), 101.0 + 14.0 / 31.0, 1e-12);
    const InflationIndexForwardCurve undefined = example();
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { undefined.value(kRef, day(2023, 3, 15)); }),
                           "Exception No interpolation of type UNDEFINED  implemented."));
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { undefined.value(kRef, day(2023, 3, 15), "german"); }),
                           "Exception Error in Fancy Enum; accepted values: UNDEFINED, CONSTANT, GERMAN, JAPAN"));
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { undefined.value(kRef, day(2022, 12, 20), "CONSTANT"); }),
                           "Exception Date 20221220T000000 is before refDate 20230101T000000"));
    // Earlier in the reference month: read at the reference date.
    const InflationIndexForwardCurve midMonth = example("CONSTANT", day(2023, 2, 15));
    EXPECT_EQ(midMonth.value(day(2023, 2, 15), day(2023, 2, 3)), midMonth.value(day(2023, 2, 15), day(2023, 2, 15)));
    EXPECT_TRUE(raisesWith(quietErrorOf([] { InflationInterpolation::toString(static_cast<InflationInterpolation::Enum>(7)); }),
                           "Exception Error in Fancy Enum"));
    const auto japan = InflationIndexInterpolation::create(InflationInterpolation::JAPAN);
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { japan->value(boost::gregorian::date(2023, 3, 20), 1.0, -1000.0, 1.0, nullptr); }),
                           "Exception The index of the next month is needed but not set."));
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { japan->value(boost::gregorian::date(2023, 3, 5), 1.0, 1.0, -1000.0, nullptr); }),
                           "Exception The index of the previous month is needed but not set."));
    EXPECT_EQ(InflationInterpolation::fromString("JAPAN"), InflationInterpolation::JAPAN);
    EXPECT_EQ(InflationInterpolation::toString(InflationInterpolation::GERMAN), "GERMAN");
}

TEST(InflationIndexForwardCurve, UnknownConventionIsRefusedAtConstruction) {
    // Names are exact; UNDEFINED is known (the convention is then named per call).
    for (const char* name : {"german", "LINEAR", "", "GERMAN "}) {
        SCOPED_TRACE(name);
        const std::string expected = std::string("Exception InflationIndexForwardCurve CPI: unknown inflation ") +
                                     "interpolation " + name + ", allowed values: UNDEFINED, CONSTANT, GERMAN, JAPAN";
        EXPECT_TRUE(raisesWith(quietErrorOf([&] { example(name); }), expected));
    }
    for (const char* name : {"UNDEFINED", "CONSTANT", "GERMAN", "JAPAN"})
        EXPECT_EQ(example(name).getInterpolationMethod(), name);
    // A stored curve with an unknown name does not load either.
    const std::shared_ptr<DatedCurve> curve = std::make_shared<InflationIndexForwardCurve>(example("JAPAN"));
    std::string text = TessrinTest::jsonText(curve);
    const std::string stored = "\"inflationInterp_\": \"JAPAN\"";
    ASSERT_NE(text.find(stored), std::string::npos);
    text.replace(text.find(stored), stored.size(), "\"inflationInterp_\": \"japan\"");
    EXPECT_TRUE(raisesStarting(quietErrorOf([&] { TessrinTest::fromJsonText<std::shared_ptr<DatedCurve>>(text); }),
                               "Exception InflationIndexForwardCurve CPI: unknown inflation interpolation japan"));
}

// A price index is positive: a curve of level 0 priced an inflation-linked
// bond at 0.0, one of level -1 at -0.957. Such levels, and levels that are
// not finite, are refused when the curve is made and when it is read.
TEST(InflationIndexForwardCurve, LevelsArePositiveAndFinite) {
    const auto curve = [](double level) {
        return InflationIndexForwardCurve("CPI", kRef, {day(2023, 1, 15), day(2023, 2, 15)}, {100.0, level}, "GERMAN");
    };
    const std::string L = "Exception InflationIndexForwardCurve CPI: index level 1 is ";
    for (const auto& level : {std::make_pair(0.0, "0"), std::make_pair(-1.0, "-1"), std::make_pair(-1e-300, "-1e-300")})
        EXPECT_TRUE(raisesWith(quietErrorOf([&] { curve(level.first); }),
                               L + level.second + ", not a positive finite number"))
            << level.second;
    // Levels that are not finite the curve's interpolation refuses first.
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { curve(HUGE_VAL); }),
                           "Exception Error: interpolation value 1 is not finite: inf"));
    const std::string text = TessrinTest::jsonText(std::shared_ptr<DatedCurve>(
        std::make_shared<InflationIndexForwardCurve>(curve(101.0))));
    for (const auto& stored : {std::make_pair("0.0", "0"), std::make_pair("-1.0", "-1")})
        EXPECT_TRUE(raisesWith(quietErrorOf([&] {
                                   TessrinTest::fromJsonText<std::shared_ptr<DatedCurve>>(
                                       TessrinTest::withFirstNumber(text, "values", stored.first));
                               }),
                               "Exception InflationIndexForwardCurve CPI: index level 0 is " +
                                   std::string(stored.second) + ", not a positive finite number"))
            << stored.first;
}

TEST(InflationIndexForwardCurve, PersistsThroughItsBases) {
    const std::shared_ptr<DatedCurve> curve = std::make_shared<InflationIndexForwardCurve>(example("JAPAN"));
    const std::string text = TessrinTest::jsonText(curve);
    const char* keys[] = {"\"polymorphic_name\": \"Finance::InflationIndexForwardCurve\"", "\"DatedCurve\"",
                          "\"BaseDatedCurve\"", "\"data_\"", "\"dates\"", "\"20230131T235959\"", "\"values\"",
                          "\"inflationInterp_\": \"JAPAN\""};
    std::size_t at = 0;
    for (const char* key : keys) {
        const auto next = text.find(key, at);
        ASSERT_NE(next, std::string::npos) << key;
        at = next;
    }
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<DatedCurve>>(text),
                             TessrinTest::binaryRoundTrip(curve)}) {
        const auto loaded = std::dynamic_pointer_cast<InflationIndexForwardCurve>(back);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->getInterpolationMethod(), "JAPAN");
        EXPECT_EQ(loaded->getNodeDates(), curve->getNodeDates());
        EXPECT_DOUBLE_EQ(loaded->value(kRef, day(2023, 3, 20)), 101.0 + 1.0 / 3.0);
    }
}

}  // namespace InflationIndexForwardCurveTestUnit
}  // namespace
