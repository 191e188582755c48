// Libor curves: construction, simple forward rates over explicit and index
// periods, and the persisted form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/MarketData/LiborCurve.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "Finance/MarketData/RatesCurvesFixture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LiborCurveTestUnit {

using namespace RatesCurvesTest;
using namespace Zureduzad::Finance;
using TessrinTest::compactJson;

namespace {

std::shared_ptr<const LiborCurve> liborCurve(const std::shared_ptr<const LiborIndex>& index = liborIndex()) {
    return std::make_shared<LiborCurve>("LiborCurve:EUR6M", refDate(), discountCurve(), index);
}

// (DF(start) / DF(end) - 1) / tau with the factors of the test's own evaluation.
double expectedRate(const date& start, const date& end, double tau) {
    return (expectedDf(ptime(start)) / expectedDf(ptime(end)) - 1.0) / tau;
}

}  // namespace

TEST(LiborCurveTest, RefusesEmptyMembers) {
    const auto curve = discountCurve();
    const auto index = liborIndex();
    EXPECT_RAISES(LiborCurve("L", refDate(), nullptr, index),
                  "Exception LiborCurve L: the discount curve must not be empty");
    EXPECT_RAISES(LiborCurve("L", refDate(), curve, nullptr), "Exception LiborCurve L: the Libor index must not be empty");

    // A reference date other than the curve's is accepted; validity follows it.
    const LiborCurve later("L", at(2024, 2, 1), curve, index);
    EXPECT_EQ(later.getClassName(), "LiborCurve");
    EXPECT_EQ(later.getObjectType(), Zureduzad::Utilities::ObjectType::LIBOR_CURVE);
    EXPECT_EQ(later.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::MARKET_DATA);
    EXPECT_FALSE(later.isValid(refDate()));
    EXPECT_TRUE(later.isValid(at(2030, 1, 1)));
    EXPECT_EQ(later.getLiborIndex(), index);
    EXPECT_EQ(later.getDiscountCurve(), curve);
}

TEST(LiborCurveTest, RateOverAnExplicitPeriod) {
    const auto curve = liborCurve();
    const DayCounter act360dc(DayCounter::Act360);
    const struct {
        date start, end;
    } periods[] = {{date(2024, 1, 15), date(2024, 7, 15)},
                   {date(2025, 3, 3), date(2025, 3, 4)},
                   {date(2026, 5, 20), date(2031, 5, 20)},
                   {date(2024, 1, 15), date(2034, 1, 13)}};
    for (const auto& p : periods) {
        SCOPED_TRACE(boost::gregorian::to_iso_string(p.start));
        // The quotient of two factors carries their rounding into the rate over tau.
        const double tau = act360(p.start, p.end);
        const double expected = expectedRate(p.start, p.end, tau);
        EXPECT_NEAR(curve->getLiborRate(refDate(), p.start, p.end, act360dc), expected,
                    1e-14 * std::fabs(expected) + 4e-16 / tau);
    }
    // The period runs between midnights whatever the time of the calculation.
    const DayCounter act365(DayCounter::Act365Fixed);
    const double tau = act365.yf(at(2025, 1, 15), at(2025, 4, 15));
    EXPECT_NEAR(curve->getLiborRate(refDate(), date(2025, 1, 15), date(2025, 4, 15), act365),
                expectedRate(date(2025, 1, 15), date(2025, 4, 15), tau), 1e-15);
}

TEST(LiborCurveTest, IndexPeriodEnds) {
    const auto cal = weekends();
    const struct {
        const char* what;
        Period tenor;
        RollConvention::Type roll;
        date start, end;
    } cases[] = {
        {"1M from 30 Jan, day clipped", Period(0, 1, 0), RollConvention::ModifiedFollowing, date(2025, 1, 30),
         date(2025, 2, 28)},
        {"1M from 30 Jan of a leap year", Period(0, 1, 0), RollConvention::ModifiedFollowing, date(2028, 1, 30),
         date(2028, 2, 29)},
        {"1M from the last day of February", Period(0, 1, 0), RollConvention::ModifiedFollowing, date(2025, 2, 28),
         date(2025, 3, 31)},
        {"1M from 30 April", Period(0, 1, 0), RollConvention::ModifiedFollowing, date(2024, 4, 30), date(2024, 5, 31)},
        {"1Y into a leap year", Period(1, 0, 0), RollConvention::ModifiedFollowing, date(2027, 2, 28),
         date(2028, 2, 29)},
        {"1Y6M from 31 August", Period(1, 6, 0), RollConvention::ModifiedFollowing, date(2026, 8, 31),
         date(2028, 2, 29)},
        {"days only onto a Saturday, following", Period(0, 0, 5), RollConvention::Following, date(2024, 1, 15),
         date(2024, 1, 22)},
        {"days only onto a Saturday, preceding", Period(0, 0, 5), RollConvention::Preceding, date(2024, 1, 15),
         date(2024, 1, 19)},
        {"start on a Saturday is kept", Period(0, 1, 0), RollConvention::Following, date(2024, 3, 16),
         date(2024, 4, 16)},
        {"month end rolled back into the month", Period(0, 6, 0), RollConvention::ModifiedFollowing,
         date(2024, 2, 29), date(2024, 8, 30)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto curve = liborCurve(liborIndex(k.tenor, k.roll, cal));
        EXPECT_EQ(curve->getLiborEndDate(k.start), k.end);
        const double tau = act360(k.start, k.end);
        const double expected = expectedRate(k.start, k.end, tau);
        EXPECT_NEAR(curve->getLiborRate(refDate(), k.start), expected, 1e-14 * std::fabs(expected) + 4e-16 / tau);
    }
}

TEST(LiborCurveTest, FixingLagDoesNotMoveThePeriod) {
    const date start(2025, 6, 16);
    const double withLag = liborCurve(liborIndex(Period(0, 3, 0), RollConvention::ModifiedFollowing, weekends(), 2))
                               ->getLiborRate(refDate(), start);
    const double withoutLag = liborCurve(liborIndex(Period(0, 3, 0), RollConvention::ModifiedFollowing, weekends(), 0))
                                  ->getLiborRate(refDate(), start);
    EXPECT_EQ(withLag, withoutLag);
    // Without a calendar no date is rolled.
    const auto bare = liborCurve(liborIndex(Period(0, 0, 5), RollConvention::Following, nullptr));
    EXPECT_EQ(bare->getLiborEndDate(date(2024, 1, 15)), date(2024, 1, 20));
}

TEST(LiborCurveTest, PeriodsWithoutLengthAndWrongDatesRaise) {
    const auto curve = liborCurve();
    const DayCounter act360(DayCounter::Act360);
    EXPECT_RAISES(curve->getLiborRate(refDate(), date(2025, 1, 15), date(2025, 1, 15), act360),
                  "Exception Libor period from 20250115 to 20250115 has a year fraction of 0");
    // 30/360 counts nothing from the 30th to the 31st.
    EXPECT_RAISES(curve->getLiborRate(refDate(), date(2025, 1, 30), date(2025, 1, 31), DayCounter(DayCounter::ThirtyU360)),
                  "Exception Libor period from 20250130 to 20250131 has a year fraction of 0");
    EXPECT_RAISES(curve->getLiborRate(refDate(), date(2025, 2, 15), date(2025, 1, 15), act360),
                  "Assertion failed first date 20250215T000000 must be less or equal to the second date "
                  "20250115T000000");
    EXPECT_RAISES_STARTING(curve->getLiborRate(at(2024, 1, 14), date(2025, 1, 15)),
                  "Exception calcDate (20240114T000000) < refDate (20240115T000000) not possible! DiscountCurve '");
}

// With the discount curve's factors seen from a later date, the rate follows
// the discount curve's own rule for it.
TEST(LiborCurveTest, CalculationDateAfterTheReferenceDate) {
    const auto curve = liborCurve();
    const DayCounter act360(DayCounter::Act360);
    const ptime calc = at(2024, 3, 1);
    const date s(2025, 1, 15), e(2025, 7, 15);
    const double f = discountCurve()->valueFwd(calc, ptime(s), ptime(e));
    EXPECT_DOUBLE_EQ(curve->getLiborRate(calc, s, e, act360), (1.0 / f - 1.0) / act360.yf(ptime(s), ptime(e)));
}

TEST(LiborCurveTest, PersistedFormOfAnEmptyCurveMatchesTheSample) {
    std::shared_ptr<const Zureduzad::Finance::MarketDataObject> empty = std::make_shared<LiborCurve>();
    const std::string expected =
        R"({"v":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::LiborCurve",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("MarketDataObject":{"cereal_class_version":1,"BaseObject":{"cereal_class_version":0,)"
        R"("Clonable":{"cereal_class_version":0},"objId_":"","UID_":"UID"},)"
        R"("validFrom_":{"Date":"not_a_date_time"},"validTo_":{"Date":"not_a_date_time"}},)"
        R"("curve_":{"polymorphic_id":0},"liborIndex_":{"polymorphic_id":0}}}}})";
    std::string withUid = expected;
    withUid.replace(withUid.find("UID\"}"), 3, std::static_pointer_cast<const LiborCurve>(empty)->getUID());
    const std::string text = TessrinTest::jsonText(empty);
    EXPECT_EQ(compactJson(text), withUid);

    // It reads back empty, and only a rate asks for the members.
    const auto back = std::dynamic_pointer_cast<const LiborCurve>(
        TessrinTest::fromJsonText<std::shared_ptr<const Zureduzad::Finance::MarketDataObject>>(text));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->getDiscountCurve() || back->getLiborIndex());
    EXPECT_RAISES(back->getLiborRate(refDate(), date(2025, 1, 15), date(2025, 7, 15), DayCounter(DayCounter::Act360)),
                  "Exception LiborCurve  has no discount curve");
    EXPECT_RAISES(back->getLiborRate(refDate(), date(2025, 1, 15)), "Exception LiborCurve  has no Libor index");
}

TEST(LiborCurveTest, RoundTripsKeepRatesAndSharing) {
    const auto index = liborIndex();
    const auto curve = discountCurve();
    const std::vector<std::shared_ptr<const LiborCurve>> curves{
        std::make_shared<LiborCurve>("L1", refDate(), curve, index),
        std::make_shared<LiborCurve>("L2", at(2024, 1, 16), curve, index)};
    const std::string text = TessrinTest::jsonText(curves);
    const std::string compact = compactJson(text);
    EXPECT_LT(compact.find("\"curve_\""), compact.find("\"liborIndex_\""));
    EXPECT_EQ(compact.find("\"MarketDataObject\":{\"cereal_class_version\":1,"),
              compact.rfind("\"MarketDataObject\":{\"cereal_class_version\":1,"));
    EXPECT_EQ(compact.find("\"EUR-OIS\""), compact.rfind("\"EUR-OIS\"")) << "the shared curve is written once";
    for (const auto& back : {TessrinTest::fromJsonText<std::vector<std::shared_ptr<const LiborCurve>>>(text),
                             TessrinTest::binaryRoundTrip(curves)}) {
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0]->getDiscountCurve(), back[1]->getDiscountCurve());
        EXPECT_EQ(back[0]->getLiborIndex(), back[1]->getLiborIndex());
        EXPECT_EQ(back[1]->getObjectId(), "L2");
        EXPECT_EQ(back[1]->getRefDate(), at(2024, 1, 16));
        EXPECT_EQ(back[0]->getUID(), curves[0]->getUID());
        for (const date& start : {date(2024, 1, 15), date(2027, 8, 31), date(2033, 6, 1)})
            EXPECT_EQ(back[0]->getLiborRate(refDate(), start), curves[0]->getLiborRate(refDate(), start));
    }
    // Through the market-data base the class comes back.
    const std::shared_ptr<const Zureduzad::Finance::MarketDataObject> asBase = curves[0];
    const auto copy = Zureduzad::Utilities::Clonable::cloneObject<Zureduzad::Utilities::Clonable>(asBase);
    ASSERT_TRUE(std::dynamic_pointer_cast<LiborCurve>(copy));
}

}  // namespace LiborCurveTestUnit
}  // namespace
