// Shifted discount curves: the product of the own nodes and a shift curve in
// every evaluation form, the four constructors, shifts of shifted curves and
// the persisted form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/MarketData/DiscountCurveShifted.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "Finance/MarketData/RatesCurvesFixture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DiscountCurveShiftedTestUnit {

using namespace RatesCurvesTest;
using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;
namespace Interpolation = Zureduzad::Numerics::Interpolation;
namespace Extrapolation = Zureduzad::Numerics::Extrapolation;
using TessrinTest::compactJson;
typedef std::shared_ptr<const DiscountCurve> CurvePtr;

namespace {

// Dates inside the nodes, some between midnights.
std::vector<ptime> evaluationDates() {
    return {refDate(),         at(2024, 1, 16),     at(2024, 6, 30, 13), at(2025, 1, 15),
            at(2026, 2, 28),   at(2029, 7, 4, 6),   at(2031, 12, 31),    at(2034, 1, 15)};
}

std::shared_ptr<const DiscountCurveShifted> flatShift(const CurvePtr& base, double s, const std::string& id = "S") {
    return std::make_shared<DiscountCurveShifted>(id, base, s);
}

}  // namespace

TEST(DiscountCurveShiftedTest, FlatShiftAddsToTheZeroRate) {
    const auto base = discountCurve();
    const auto none = flatShift(base, 0.0);
    const auto shifted = flatShift(base, 0.01);
    EXPECT_EQ(shifted->getObjectId(), "S");
    EXPECT_EQ(shifted->getClassName(), "DiscountCurveShifted");
    EXPECT_EQ(shifted->getObjectType(), Zureduzad::Utilities::ObjectType::DISCOUNT_CURVE);
    EXPECT_EQ(shifted->getShiftCurve()->getObjectId(), "S_shiftCurve");
    EXPECT_EQ(shifted->getRefDate(), refDate());
    EXPECT_EQ(shifted->getNodeDates(), base->getNodeDates());
    EXPECT_EQ(shifted->getNodeValues(), base->getNodeValues());
    EXPECT_TRUE(shifted->isValid(at(2090, 1, 1)));
    EXPECT_FALSE(shifted->isValid(at(2024, 1, 14)));
    for (const ptime& d : evaluationDates()) {
        SCOPED_TRACE(d);
        const double t = act365(refDate(), d);
        EXPECT_NEAR(none->value(refDate(), d), expectedDf(d), 1e-15);
        EXPECT_NEAR(shifted->value(refDate(), d), expectedDf(d) * std::exp(-0.01 * t), 1e-15);
        if (t > 0.0) {
            EXPECT_NEAR(shifted->zeroRate(refDate(), d), base->zeroRate(refDate(), d) + 0.01, 1e-13);
            EXPECT_NEAR(shifted->zeroRateSpread(refDate(), d), 0.01, 1e-13);
        }
    }
}

// Every form multiplies the shift in once: vector, year-fraction and grid
// forms agree with the date form, also for a caller's day counter of another
// convention than the curve's.
TEST(DiscountCurveShiftedTest, EveryFormAgreesWithTheDateForm) {
    const auto base360 = std::make_shared<DiscountCurve>("B360", refDate(), nodeDates(), nodeFactors(),
                                                         DayCounter::Act360, Interpolation::LINEARLOG,
                                                         Extrapolation::NONE);
    const auto act365dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const auto act360dc = std::make_shared<const DayCounter>(DayCounter::Act360);
    for (const auto& curve : {flatShift(discountCurve(), 0.0125), flatShift(base360, 0.0125)}) {
        SCOPED_TRACE(curve->getDayCounterType());
        const std::vector<ptime> dates = evaluationDates();
        std::vector<double> byVector;
        curve->value(byVector, refDate(), dates);
        ASSERT_EQ(byVector.size(), dates.size());
        std::vector<double> times;
        for (const ptime& d : dates) times.push_back(act365(refDate(), d));
        std::vector<double> byGrid;
        curve->value(byGrid, refDate(), act365dc, Grid1D(times));
        ASSERT_EQ(byGrid.size(), dates.size());
        for (std::size_t i = 0; i < dates.size(); ++i) {
            const double byDate = curve->value(refDate(), dates[i]);
            EXPECT_NEAR(byVector[i], byDate, 1e-15);
            EXPECT_NEAR(curve->value(refDate(), act365dc, times[i]), byDate, 1e-15);
            EXPECT_NEAR(byGrid[i], byDate, 1e-15);
        }
        // The curve's own convention: P(t) on both factors.
        const double t = 3.25;
        const double own = curve->value(refDate(), curve->getDayCounter(), t);
        EXPECT_NEAR(own, curve->value(refDate(), curve->getDayCounter()->getType() == DayCounter::Act360
                                                     ? act360dc
                                                     : act365dc,
                                      t),
                    1e-15);
    }
    // On the Act/360 curve with the flat shift in Act/360 time as well.
    const auto shifted360 = flatShift(base360, 0.0125);
    const ptime d = at(2027, 9, 1);
    const double t360 = static_cast<double>((d - refDate()).hours()) / 24.0 / 360.0;
    EXPECT_NEAR(shifted360->value(refDate(), d), base360->value(refDate(), d) * std::exp(-0.0125 * t360), 1e-15);
}

TEST(DiscountCurveShiftedTest, BucketShifts) {
    const auto base = discountCurve();
    const std::vector<Period> periods{Period(0, 6, 0), Period(2, 0, 0), Period(7, 0, 0)};
    const std::vector<double> shifts{0.001, 0.003, -0.002};
    const DiscountCurveShifted shifted("BUMP", base, periods, shifts, Interpolation::LINEARLOG,
                                       Extrapolation::LINEARLOG);
    EXPECT_EQ(shifted.getObjectId(), "EUR-OIS_shifted");
    EXPECT_EQ(shifted.getShiftCurve()->getObjectId(), "BUMP_shiftCurve");
    const std::vector<ptime> buckets{at(2024, 7, 15), at(2026, 1, 15), at(2031, 1, 15)};
    EXPECT_EQ(shifted.getShiftCurve()->getNodeDates(), buckets);
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        const double t = act365(refDate(), buckets[i]);
        EXPECT_NEAR(shifted.value(refDate(), buckets[i]), expectedDf(buckets[i]) * std::exp(-shifts[i] * t), 1e-15);
        EXPECT_NEAR(shifted.zeroRateSpread(refDate(), buckets[i]), shifts[i], 1e-13);
    }
    // Before the first bucket the shift factor runs log-linearly from 1.
    const ptime early = at(2024, 4, 14);
    const double tEarly = act365(refDate(), early), t0 = act365(refDate(), buckets[0]);
    EXPECT_NEAR(shifted.value(refDate(), early), expectedDf(early) * std::exp(-shifts[0] * t0 * tEarly / t0), 1e-15);

    // A month from 31 January ends on the last day of February, at the reference time of day.
    const auto lateJanuary = std::make_shared<DiscountCurve>("JAN", at(2024, 1, 31, 10), 0.02, DayCounter::Act365Fixed);
    const DiscountCurveShifted february("X", lateJanuary, {Period(0, 1, 0)}, {0.01}, Interpolation::LINEARLOG,
                                       Extrapolation::LINEARLOG);
    EXPECT_EQ(february.getShiftCurve()->getNodeDates(), (std::vector<ptime>{at(2024, 2, 29, 10)}));
    EXPECT_EQ(february.getObjectId(), "JAN_shifted");
}

TEST(DiscountCurveShiftedTest, ConstructorErrors) {
    const auto base = discountCurve();
    EXPECT_RAISES(DiscountCurveShifted("S", base, CurvePtr()), "Exception shift curve must be different from NULL");
    EXPECT_RAISES(DiscountCurveShifted("S", CurvePtr(), CurvePtr()), "Exception shift curve must be different from NULL");
    EXPECT_RAISES(DiscountCurveShifted("S", CurvePtr(), 0.01),
                  "Exception in this constructor baseCurve must not be NULL - use a different constructor");
    const auto periods = [](std::vector<Period> p, std::vector<double> s, const CurvePtr& b) {
        DiscountCurveShifted("S", b, p, s, Interpolation::LINEARLOG, Extrapolation::LINEARLOG);
    };
    EXPECT_RAISES(periods({Period(1, 0, 0)}, {0.01}, nullptr), "Exception base curve must not be NULL");
    EXPECT_RAISES(periods({Period(1, 0, 0), Period(2, 0, 0)}, {0.01, 0.02, 0.03}, base),
                  "Assertion failed periods and shifts must have the same size");
    EXPECT_RAISES_STARTING(periods({}, {}, base), "Exception Dates must not be empty");
    EXPECT_RAISES_STARTING(periods({Period(2, 0, 0), Period(1, 0, 0)}, {0.01, 0.02}, base),
                           "Exception Dates must be sorted: ");
}

// Without a base the curve is the shift curve, on its reference date, whatever
// its day counter.
TEST(DiscountCurveShiftedTest, ShiftCurveAloneWithoutABase) {
    const auto shift = std::make_shared<DiscountCurve>("SPREAD", at(2024, 3, 1), nodeDates(), nodeFactors(),
                                                       DayCounter::Act360, Interpolation::LINEARLOG,
                                                       Extrapolation::NONE);
    const DiscountCurveShifted alone("A", CurvePtr(), shift);
    EXPECT_EQ(alone.getRefDate(), at(2024, 3, 1));
    EXPECT_EQ(alone.getShiftCurve(), shift);
    for (const ptime& d : {at(2024, 3, 1), at(2025, 1, 15), at(2030, 10, 10, 12), at(2034, 1, 15)})
        EXPECT_NEAR(alone.value(at(2024, 3, 1), d), shift->value(at(2024, 3, 1), d), 1e-15) << d;
}

// A shifted curve built on a shifted curve keeps the inner shift: the two
// shifts multiply, in every constructor.
TEST(DiscountCurveShiftedTest, ShiftsOfShiftedCurvesMultiply) {
    const auto base = discountCurve();
    const auto once = flatShift(base, 0.01, "ONCE");
    const auto twice = flatShift(once, 0.005, "TWICE");
    const auto thrice = flatShift(twice, -0.002, "THRICE");
    const auto given = std::make_shared<DiscountCurve>("GIVEN", refDate(), 0.003, DayCounter::Act365Fixed);
    const DiscountCurveShifted withGiven("G", once, given);
    const DiscountCurveShifted withBuckets("B", once, {Period(1, 0, 0), Period(10, 0, 0)}, {0.002, 0.002},
                                          Interpolation::LINEARLOG, Extrapolation::LINEARLOG);
    EXPECT_EQ(twice->getNodeValues(), base->getNodeValues());
    for (const ptime& d : evaluationDates()) {
        SCOPED_TRACE(d);
        const double t = act365(refDate(), d);
        EXPECT_NEAR(twice->value(refDate(), d), expectedDf(d) * std::exp(-0.015 * t), 1e-15);
        EXPECT_NEAR(thrice->value(refDate(), d), expectedDf(d) * std::exp(-0.013 * t), 1e-15);
        EXPECT_NEAR(withGiven.value(refDate(), d), expectedDf(d) * std::exp(-0.013 * t), 1e-15);
        EXPECT_NEAR(withBuckets.value(refDate(), d), expectedDf(d) * std::exp(-0.012 * t), 1e-15);
        if (t > 0.0) {
            EXPECT_NEAR(twice->zeroRateSpread(refDate(), d), 0.015, 1e-13);
        }
    }
    // Seen from a later date the product moves as a whole.
    const ptime calc = at(2024, 6, 3), d = at(2030, 2, 1);
    const double expected =
        expectedDf(d) * std::exp(-0.015 * act365(refDate(), d)) / (expectedDf(calc) * std::exp(-0.015 * act365(refDate(), calc)));
    EXPECT_NEAR(twice->value(calc, d), expected, 1e-15);
}

TEST(DiscountCurveShiftedTest, ForwardShortRateOfTheProduct) {
    const auto base = discountCurve();
    const auto twice = flatShift(flatShift(base, 0.01), 0.005);
    const DiscountCurveShifted& asCurve = *twice;
    for (const ptime& d : {at(2024, 8, 1), at(2027, 3, 15, 12), at(2033, 5, 5)}) {
        SCOPED_TRACE(d);
        EXPECT_NEAR(asCurve.forwardShortRate(refDate(), d), base->forwardShortRate(refDate(), d) + 0.015, 1e-13);
        // The derivative of the product against a central difference in Act/365 time.
        const double h = 1e-5;
        const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
        const double t = act365(refDate(), d);
        const double slope = (twice->value(refDate(), dc, t + h) - twice->value(refDate(), dc, t - h)) / (2 * h);
        EXPECT_NEAR(asCurve.valueDerivative(refDate(), d), slope, 1e-9);
        // Held as a plain discount curve (as pricers and Python hold it), the shift still counts.
        const DiscountCurve& asBase = *twice;
        EXPECT_NEAR(asBase.valueDerivative(refDate(), d), slope, 1e-9);
        EXPECT_NEAR(asBase.forwardShortRate(refDate(), d), base->forwardShortRate(refDate(), d) + 0.015, 1e-13);
    }
}

TEST(DiscountCurveShiftedTest, PersistedFormMatchesTheSample) {
    const CurvePtr curve = std::make_shared<DiscountCurveShifted>(
        "S", refDate(), std::vector<ptime>{at(2025, 1, 15)}, std::vector<double>{0.97},
        std::vector<ptime>{at(2025, 1, 15)}, std::vector<double>{0.99}, DayCounter::Act365Fixed,
        Interpolation::LINEARLOG, Extrapolation::NONE);
    const auto shifted = std::static_pointer_cast<const DiscountCurveShifted>(curve);
    std::string expected =
        R"({"v":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::DiscountCurveShifted",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("DiscountCurve":{"cereal_class_version":0,"BaseDatedCurve":{"cereal_class_version":0,)"
        R"("BaseObject":{"cereal_class_version":0,"Clonable":{"cereal_class_version":0},"objId_":"S","UID_":"UID1"},)"
        R"("validFrom_":{"Date":"20240115T000000"},"validTo_":{"Date":"99991231T235959.999999"}},)"
        R"("data_":{"data":{"cereal_class_version":0,"Clonable":{},"columns_":[)"
        R"({"cereal_class_version":0,"name":"DATE","DataType":"DATE","dateV":[{"Date":"20250115T000000"}]},)"
        R"({"name":"DF","DataType":"DOUBLE","dV":[0.97]}]},)"
        R"("dcType":"Act365Fixed","intType":"LINEARLOG","exType":"NONE"}},)"
        R"("ShiftCurve":{"polymorphic_id":1073741824,"ptr_wrapper":{"id":2147483650,"data":{)"
        R"("BaseDatedCurve":{"BaseObject":{"Clonable":{},"objId_":"S_shiftCurve","UID_":"UID2"},)"
        R"("validFrom_":{"Date":"20240115T000000"},"validTo_":{"Date":"99991231T235959.999999"}},)"
        R"("data_":{"data":{"Clonable":{},"columns_":[)"
        R"({"name":"DATE","DataType":"DATE","dateV":[{"Date":"20250115T000000"}]},)"
        R"({"name":"DF","DataType":"DOUBLE","dV":[0.99]}]},)"
        R"("dcType":"Act365Fixed","intType":"LINEARLOG","exType":"NONE"}}}}}}}})";
    expected.replace(expected.find("UID1"), 4, shifted->getUID());
    expected.replace(expected.find("UID2"), 4, shifted->getShiftCurve()->getUID());
    const std::string text = TessrinTest::jsonText(curve);
    EXPECT_EQ(compactJson(text), expected);

    const auto back = TessrinTest::fromJsonText<CurvePtr>(text);
    ASSERT_TRUE(std::dynamic_pointer_cast<const DiscountCurveShifted>(back));
    EXPECT_NEAR(back->value(refDate(), at(2025, 1, 15)), 0.97 * 0.99, 1e-16);
}

// Behind a market-data pointer, with shifted shift curves, in both archives.
TEST(DiscountCurveShiftedTest, RoundTripsKeepEveryLevel) {
    const auto base = discountCurve();
    const auto nested = flatShift(flatShift(base, 0.01, "ONCE"), 0.005, "TWICE");
    const std::shared_ptr<const MarketDataObject> asMarketData = nested;
    const std::string text = TessrinTest::jsonText(asMarketData);
    EXPECT_NE(compactJson(text).find(R"("polymorphic_name":"Finance::DiscountCurveShifted")"), std::string::npos);
    const auto fromJson = std::dynamic_pointer_cast<const DiscountCurveShifted>(
        TessrinTest::fromJsonText<std::shared_ptr<const MarketDataObject>>(text));
    const auto fromBinary = std::dynamic_pointer_cast<const DiscountCurveShifted>(
        TessrinTest::binaryRoundTrip(asMarketData));
    const auto cloned = std::dynamic_pointer_cast<const DiscountCurveShifted>(
        Zureduzad::Utilities::Clonable::clone(asMarketData));
    for (const auto& back : {fromJson, fromBinary, cloned}) {
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getObjectId(), "TWICE");
        EXPECT_EQ(back->getUID(), nested->getUID());
        ASSERT_TRUE(std::dynamic_pointer_cast<const DiscountCurveShifted>(back->getShiftCurve()));
        EXPECT_EQ(back->getNodeValues(), nested->getNodeValues());
        for (const ptime& d : evaluationDates()) EXPECT_EQ(back->value(refDate(), d), nested->value(refDate(), d)) << d;
    }
}

}  // namespace DiscountCurveShiftedTestUnit
}  // namespace
