#include <gtest/gtest.h>

#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/CurveTestSupport.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DatedCurveTestUnit {

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::hours;
using boost::posix_time::microseconds;
using boost::posix_time::ptime;
using Zureduzad::Numerics::Grid::Grid1D;
namespace Interp = Zureduzad::Numerics::Interpolation;
namespace Extrap = Zureduzad::Numerics::Extrapolation;

using TessrinTest::day;
using TessrinTest::dayCounter;

namespace {

const ptime kRef(date(2020, 1, 1));

// Nodes at the reference date plus 365, 730 and 1095 days.
DatedCurve threeNodes(DayCounter::Type type = DayCounter::Act365Fixed) {
    return DatedCurve("REC", kRef, {kRef + hours(24 * 365), kRef + hours(24 * 730), kRef + hours(24 * 1095)},
                      {0.4, 0.5, 0.7}, dayCounter(type), Interp::LINEAR, Extrap::NONE);
}

}  // namespace

TEST(DatedCurve, LinearValuesBetweenNodes) {
    const DatedCurve c = threeNodes();
    EXPECT_EQ(c.getClassName(), "DatedCurve");
    EXPECT_EQ(c.getObjectType(), Zureduzad::Utilities::ObjectType::RECOVERY_CURVE);
    EXPECT_EQ(c.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::MARKET_DATA);
    // Half-way in year-fraction terms between the first two nodes.
    EXPECT_DOUBLE_EQ(c.value(kRef, kRef + hours(24 * 365 + 12 * 365)), 0.45);
    EXPECT_DOUBLE_EQ(c.value(kRef, kRef + hours(24 * 1095)), 0.7);
    EXPECT_EQ(c.getNodeValues(), (std::vector<double>{0.4, 0.5, 0.7}));
    EXPECT_EQ(c.getDayCounterType(), "Act365Fixed");
    EXPECT_EQ(c.getDayCounter()->getType(), DayCounter::Act365Fixed);
    EXPECT_EQ(c.getInterpolationType(), Interp::LINEAR);
    EXPECT_EQ(c.getExtrapolationType(), Extrap::NONE);
    EXPECT_RAISES_STARTING(c.value(kRef, kRef), "Exception Error: Extrapolation::NONE: x value 0");
}

TEST(DatedCurve, EveryFormChecksTheCalculationDate) {
    const DatedCurve c = threeNodes();
    const ptime later = kRef + microseconds(1);
    std::vector<double> out{9.0};
    EXPECT_RAISES(c.value(later, kRef + hours(24 * 400)), "Assertion failed REC: given calcdate must equal refdate of curve");
    // The vector form used to evaluate at any calculation date as if it were the reference date.
    EXPECT_RAISES(c.value(out, later, {kRef + hours(24 * 400)}),
                  "Assertion failed REC: given calcdate must equal refdate of curve");
    EXPECT_RAISES(c.value(later, dayCounter(DayCounter::Act365Fixed), 1.5),
                  "Assertion failed REC: given refdate must equal refdate of curve");
    EXPECT_RAISES(c.value(out, later, dayCounter(DayCounter::Act365Fixed), Grid1D(std::vector<double>{1.5})),
                  "Assertion failed REC: given refdate must equal refdate of curve");
}

TEST(DatedCurve, VectorFormsMatchTheScalarForms) {
    const DatedCurve c = threeNodes();
    const std::vector<ptime> dates{kRef + hours(24 * 400), kRef + hours(24 * 800), kRef + hours(24 * 1000)};
    std::vector<double> out{1.0, 2.0, 3.0, 4.0};
    c.value(out, kRef, dates);
    ASSERT_EQ(out.size(), 3u);
    for (std::size_t i = 0; i < dates.size(); ++i) EXPECT_DOUBLE_EQ(out[i], c.value(kRef, dates[i]));
    c.value(out, kRef, std::vector<ptime>{});
    EXPECT_TRUE(out.empty());
    EXPECT_RAISES_STARTING(c.value(out, kRef, {dates[1], dates[0]}),
                           "Exception Error: gridpoints are not monotonically increasing");
    EXPECT_RAISES_STARTING(c.value(out, kRef, {dates[0], dates[0]}),
                           "Exception Error: gridpoints are not monotonically increasing");
    const Grid1D grid(std::vector<double>{1.2, 2.5});
    c.value(out, kRef, dayCounter(DayCounter::Act365Fixed), grid);
    EXPECT_DOUBLE_EQ(out[0], 0.42);
    EXPECT_DOUBLE_EQ(out[1], 0.6);
}

TEST(DatedCurve, YearFractionsUnderOtherDayCounters) {
    // A second day counter object of the curve's own type: no date conversion.
    const DatedCurve c365 = threeNodes();
    EXPECT_DOUBLE_EQ(c365.value(kRef, dayCounter(DayCounter::Act365Fixed), 1.5), 0.45);
    // ActAct t = 1.5 from 2020-01-01: 2021-01-01 and half of 2021's 365 days,
    // half way through 2 July.
    EXPECT_DOUBLE_EQ(c365.value(kRef, dayCounter(DayCounter::ActAct), 1.5),
                     c365.value(kRef, ptime(date(2021, 7, 2), hours(12))));
    // Act360 curve read with Act/365 Fixed t = 1: the date 365 days on, at 365/360.
    const DatedCurve c360 = threeNodes(DayCounter::Act360);
    const double x = 365.0 / 360.0, x1 = 365.0 / 360.0, x2 = 730.0 / 360.0;
    EXPECT_DOUBLE_EQ(c360.value(kRef, dayCounter(DayCounter::Act365Fixed), 1.0), 0.4 + (x - x1) / (x2 - x1) * 0.1);
    std::vector<double> out;
    c360.value(out, kRef, dayCounter(DayCounter::Act365Fixed), Grid1D(std::vector<double>{1.0, 2.0}));
    EXPECT_DOUBLE_EQ(out[0], c360.value(kRef, kRef + hours(24 * 365)));
    EXPECT_DOUBLE_EQ(out[1], c360.value(kRef, kRef + hours(24 * 730)));
    EXPECT_RAISES(c365.value(kRef, nullptr, 1.0), "Exception DatedCurve REC: the day counter must not be empty");
}

TEST(DatedCurve, NodesBeforeTheReferenceDate) {
    const DatedCurve c("REC", kRef, {kRef - hours(24 * 730), kRef - hours(24 * 365), kRef + hours(24 * 365)},
                       {0.1, 0.3, 0.5}, dayCounter(DayCounter::Act365Fixed), Interp::LINEAR, Extrap::NONE);
    EXPECT_DOUBLE_EQ(c.value(kRef, kRef - hours(24 * 547) - hours(12)), 0.2);
    EXPECT_DOUBLE_EQ(c.value(kRef, kRef), 0.4);
}

TEST(DatedCurve, ConstructionErrors) {
    const std::vector<double> three{0.1, 0.2, 0.3};
    const ptime d1 = kRef + hours(24), d2 = kRef + hours(48), d3 = kRef + hours(72), d4 = kRef + hours(96);
    EXPECT_RAISES(DatedCurve("R", kRef, {d1, d2, d3, d4}, three, dayCounter(DayCounter::Act365Fixed), Interp::LINEAR,
                             Extrap::NONE),
                  "Exception Number of dates and number of values must be the same. DatedCurve R has 4 node dates and 3 "
                  "values: give one value per node date, in the same order");
    EXPECT_RAISES_STARTING(DatedCurve("R", kRef, {d3, d2, d1}, three, dayCounter(DayCounter::Act365Fixed), Interp::LINEAR,
                                      Extrap::NONE),
                           "Exception Error: gridpoints are not monotonically increasing");
    EXPECT_RAISES(DatedCurve("R", kRef, {d1, d2, d3}, three, nullptr, Interp::LINEAR, Extrap::NONE),
                  "Exception DatedCurve R: the day counter must not be empty");
    EXPECT_RAISES(DatedCurve("R", kRef, {d1, d2, d3}, three, dayCounter(DayCounter::Act365Fixed), Interp::CONSTANT,
                             Extrap::LINEAR),
                  "Exception Only Extrapolation::NONE or Extrapolation::CONSTANT allowed in InterpolationConstant1D");
    // No nodes passes the size check; evaluation is the interpolation's on an empty grid.
    const std::string empty = TessrinTest::quietErrorOf([&] {
        DatedCurve c("R", kRef, {}, {}, dayCounter(DayCounter::Act365Fixed), Interp::LINEAR, Extrap::NONE);
        c.value(kRef, d1);
    });
    EXPECT_NE(empty, "");
    // A single node without extrapolation has a value at that date only; with
    // an extrapolation it is flat.
    EXPECT_RAISES(DatedCurve("R", kRef, {d1}, {0.4}, dayCounter(DayCounter::Act365Fixed), Interp::LINEAR, Extrap::NONE),
                  "Exception DatedCurve R has a single node, at 2020-Jan-02 00:00:00, and extrapolation NONE: it gives "
                  "no value at any other date; add a node or choose an extrapolation");
    const DatedCurve flat("R", kRef, {d1}, {0.4}, dayCounter(DayCounter::Act365Fixed), Interp::LINEAR,
                          Extrap::CONSTANT);
    EXPECT_EQ(flat.value(kRef, d4), 0.4);
    // A curve that was never initialised raises instead of reading nothing.
    EXPECT_RAISES(DatedCurve().value(ptime(), d1), "Exception DatedCurve  is empty: it was never initialised");
}

TEST(DatedCurve, PersistedFormAndRoundTrips) {
    auto c = std::make_shared<DatedCurve>("REC", kRef, std::vector<ptime>{kRef + hours(24), kRef + hours(48)},
                                          std::vector<double>{0.25, 0.5}, dayCounter(DayCounter::Act360),
                                          Interp::fromString("linear"), Extrap::NONE);
    const std::string text = TessrinTest::jsonText(std::shared_ptr<const BaseDatedCurve>(c));
    const std::string expected = R"({
    "v": {
        "polymorphic_id": 2147483649,
        "polymorphic_name": "Finance::DatedCurve",
        "ptr_wrapper": {
            "id": 2147483649,
            "data": {
                "cereal_class_version": 0,
)" + TessrinTest::baseDatedCurveNode("REC", c->getUID(), "20200101T000000") + R"(                "data_": {
                    "cereal_class_version": 0,
                    "dates": [
                        {
                            "Date": "20200102T000000"
                        },
                        {
                            "Date": "20200103T000000"
                        }
                    ],
                    "values": [
                        0.25,
                        0.5
                    ],
                    "dayCounter": "Act360",
                    "interpolation": "LINEAR",
                    "extrapolation": "NONE"
                }
            }
        }
    }
})";
    EXPECT_EQ(text, expected);
    const auto back = TessrinTest::fromJsonText<std::shared_ptr<BaseDatedCurve>>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getClassName(), "DatedCurve");
    EXPECT_EQ(back->getUID(), c->getUID());
    const ptime mid = kRef + hours(36);
    EXPECT_DOUBLE_EQ(back->value(kRef, mid), c->value(kRef, mid));
    EXPECT_DOUBLE_EQ(back->value(kRef, dayCounter(DayCounter::Act360), 1.5 / 360.0), 0.375);
    const auto copy = Zureduzad::Utilities::Clonable::cloneObject<DatedCurve>(c);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getNodeDates(), c->getNodeDates());
    EXPECT_DOUBLE_EQ(copy->value(kRef, mid), 0.375);
    EXPECT_NE(copy->getDayCounter(), c->getDayCounter()) << "the copy builds its own day counter";
}

}  // namespace DatedCurveTestUnit
}  // namespace
