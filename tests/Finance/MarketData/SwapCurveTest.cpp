// Swap curves: consistency of their members, annuities and par swap rates
// against sums computed here, and the persisted form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>

#include "Finance/MarketData/SwapCurve.h"
#include "Finance/Specification/ConstNotionalStructure.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "Finance/MarketData/RatesCurvesFixture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SwapCurveTestUnit {

using namespace RatesCurvesTest;
using namespace Zureduzad::Finance;
using TessrinTest::compactJson;
typedef std::vector<ptime> Dates;

namespace {

struct Curves {
    std::shared_ptr<const LiborIndex> index;
    std::shared_ptr<const DiscountCurve> curve;
    std::shared_ptr<const LiborCurve> libor;
    std::shared_ptr<const SwapCurve> swap;

    explicit Curves(const std::shared_ptr<const HolidayCalendar>& calendar = weekends(),
                    RollConvention::Type fixRoll = RollConvention::ModifiedFollowing,
                    RollConvention::Type floatRoll = RollConvention::ModifiedFollowing)
        : index(liborIndex(Period(0, 6, 0), RollConvention::ModifiedFollowing, calendar)),
          curve(discountCurve()),
          libor(std::make_shared<LiborCurve>("LiborCurve:EUR6M", refDate(), curve, index)),
          swap(std::make_shared<SwapCurve>("SwapCurve:EUR", refDate(), libor, curve,
                                           swapIndex(index, calendar, fixRoll, floatRoll))) {}
};

// Forward schedule from start: start + k steps of `months`, rolled, up to end;
// end itself unrolled when the last date is before it.
std::vector<date> schedule(const date& start, const date& end, int months, const std::function<date(date)>& roll) {
    std::vector<date> dates{start};
    for (int k = 1;; ++k) {
        const date d = roll(start + boost::gregorian::months(k * months));
        if (d > end) break;
        dates.push_back(d);
    }
    if (dates.back() < end) dates.push_back(end);
    return dates;
}

// Annual 30/360 fixed periods, discounted at their ends.
double expectedAnnuity(const std::vector<date>& fixed) {
    double a = 0.0;
    for (std::size_t i = 1; i < fixed.size(); ++i) a += thirty360(fixed[i - 1], fixed[i]) * expectedDf(ptime(fixed[i]));
    return a;
}

// Semi-annual Act/360 floating periods paying the 6M rate from their start.
double expectedFloatingLeg(const std::vector<date>& floating, const std::function<date(date)>& roll) {
    double pv = 0.0;
    for (std::size_t i = 1; i < floating.size(); ++i) {
        const date s = floating[i - 1], e = roll(s + boost::gregorian::months(6));
        const double rate = (expectedDf(ptime(s)) / expectedDf(ptime(e)) - 1.0) / act360(s, e);
        pv += rate * act360(s, floating[i]) * expectedDf(ptime(floating[i]));
    }
    return pv;
}

}  // namespace

TEST(SwapCurveTest, MembersMustBeThereAndShareTheLiborIndex) {
    const Curves c;
    EXPECT_EQ(c.swap->getClassName(), "SwapCurve");
    EXPECT_EQ(c.swap->getObjectType(), Zureduzad::Utilities::ObjectType::SWAP_CURVE);
    EXPECT_TRUE(c.swap->isValid(refDate()));
    EXPECT_EQ(c.swap->getLiborCurve(), c.libor);
    EXPECT_EQ(c.swap->getDiscountCurve(), c.curve);
    EXPECT_NO_THROW(c.swap->validate());

    // An equal but separately built index is not the same index.
    const auto twin = liborIndex();
    EXPECT_RAISES(SwapCurve("S", refDate(), c.libor, c.curve, swapIndex(twin)), "Exception Inconsistent swap curve");
    EXPECT_RAISES(SwapCurve("S", refDate(), c.libor, c.curve, swapIndex(nullptr)), "Exception Inconsistent swap curve");
    EXPECT_RAISES(SwapCurve("S", refDate(), nullptr, c.curve, swapIndex(c.index)),
                  "Exception SwapCurve S: the Libor curve must not be empty");
    EXPECT_RAISES(SwapCurve("S", refDate(), c.libor, nullptr, swapIndex(c.index)),
                  "Exception SwapCurve S: the discount curve must not be empty");
    EXPECT_RAISES(SwapCurve("S", refDate(), c.libor, c.curve, nullptr),
                  "Exception SwapCurve S: the swap index must not be empty");
}

// Annuities and par rates on the index conventions against sums written out
// here: annual fixed periods (two terms over two years), semi-annual floating
// periods (four), each rate over the Libor index's own period.
TEST(SwapCurveTest, IndexConventionsAgainstIndependentSums) {
    const Curves c;
    const struct {
        date start, end;
        std::size_t fixedTerms, floatTerms;
    } swaps[] = {{date(2024, 1, 17), date(2029, 1, 17), 5, 10},
                 {date(2024, 1, 17), date(2026, 1, 16), 2, 4},
                 {date(2025, 3, 31), date(2027, 3, 31), 2, 4},
                 {date(2024, 7, 1), date(2033, 11, 15), 10, 19}};
    for (const auto& s : swaps) {
        SCOPED_TRACE(boost::gregorian::to_iso_string(s.start) + "-" + boost::gregorian::to_iso_string(s.end));
        const auto fixed = schedule(s.start, s.end, 12, modifiedFollowing);
        const auto floating = schedule(s.start, s.end, 6, modifiedFollowing);
        ASSERT_EQ(fixed.size() - 1, s.fixedTerms);
        ASSERT_EQ(floating.size() - 1, s.floatTerms);
        const double a = expectedAnnuity(fixed);
        const double rate = expectedFloatingLeg(floating, modifiedFollowing) / a;
        EXPECT_NEAR(c.swap->getAnnuity(refDate(), s.start, s.end), a, 1e-14 * a);
        const auto result = c.swap->getSwapRateAndAnnuity(refDate(), s.start, s.end);
        EXPECT_NEAR(result.first, rate, 1e-14 * rate);
        EXPECT_NEAR(result.second, a, 1e-14 * a);
    }
}

// One curve for projection and discounting, floating periods that end where
// the Libor tenor ends and the Libor day counter: the floating leg is worth
// P(start) - P(end).
TEST(SwapCurveTest, SingleCurveFloatingLegTelescopes) {
    const Curves c(nullptr);
    for (const auto& period : {std::make_pair(date(2024, 1, 17), date(2029, 1, 17)),
                               std::make_pair(date(2026, 5, 4), date(2033, 5, 4))}) {
        const auto pair = c.swap->getSwapRateAndAnnuity(refDate(), period.first, period.second);
        const double expected = expectedDf(ptime(period.first)) - expectedDf(ptime(period.second));
        EXPECT_NEAR(pair.first * pair.second, expected, 1e-15);
        EXPECT_NEAR(pair.first, expected / pair.second, 1e-15);
    }
}

// A swap given by its legs: payment date-times with their time of day, rates
// over the calendar dates of the rate periods.
TEST(SwapCurveTest, LegsAgainstIndependentSums) {
    const Curves c;
    const auto notional = std::make_shared<ConstNotionalStructure>(1.0);
    const Dates fixStarts{at(2024, 1, 17), at(2025, 1, 17)}, fixEnds{at(2025, 1, 17), at(2026, 1, 19)};
    const Dates fixPays{at(2025, 1, 21, 12), at(2026, 1, 21, 12)};
    const auto fixedLeg = std::make_shared<IrFixedLegSpecification>(0.025, notional, fixStarts, fixEnds, fixPays,
                                                                    Currency::EUR, DayCounter::ThirtyU360);
    const Dates starts{at(2024, 1, 17), at(2024, 7, 17), at(2025, 1, 17), at(2025, 7, 17)};
    const Dates ends{at(2024, 7, 17), at(2025, 1, 17), at(2025, 7, 17), at(2026, 1, 19)};
    Dates rateStarts, rateEnds, pays;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        rateStarts.push_back(starts[k] + boost::posix_time::hours(15));
        rateEnds.push_back(ends[k] + boost::posix_time::hours(15));
        pays.push_back(ends[k] + boost::posix_time::hours(60));
    }
    const auto floatLeg = std::make_shared<IrFloatLegSpecification>(notional, starts, starts, ends, rateStarts,
                                                                    rateEnds, pays, Currency::EUR, "EURIBOR6M", "",
                                                                    DayCounter::Act360, DayCounter::Act365Fixed, 0.01);
    double a = 0.0;
    for (std::size_t i = 0; i < fixStarts.size(); ++i)
        a += thirty360(fixStarts[i].date(), fixEnds[i].date()) * expectedDf(fixPays[i]);
    double pv = 0.0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const date s = starts[k].date(), e = ends[k].date();
        const double rate = (expectedDf(ptime(s)) / expectedDf(ptime(e)) - 1.0) / act360(s, e);
        pv += rate * act360(s, e) * expectedDf(pays[k]);
    }
    EXPECT_NEAR(c.swap->getAnnuity(refDate(), fixedLeg), a, 1e-14 * a);
    const auto result = c.swap->getSwapRateAndAnnuity(refDate(), fixedLeg, floatLeg);
    EXPECT_NEAR(result.second, a, 1e-14 * a);
    EXPECT_NEAR(result.first, pv / a, 1e-14 * pv / a);

    EXPECT_RAISES(c.swap->getAnnuity(refDate(), nullptr), "Exception SwapCurve SwapCurve:EUR: the fixed leg must not be empty");
    EXPECT_RAISES(c.swap->getSwapRateAndAnnuity(refDate(), fixedLeg, nullptr),
                  "Exception SwapCurve SwapCurve:EUR: the floating leg must not be empty");
}

// A tenor ends each leg by its own roll convention: 17 January 2026 is a
// Saturday, so the fixed leg ends on Monday, the floating leg on Friday.
TEST(SwapCurveTest, TenorEndsFollowEachLegsRollConvention) {
    const Curves c(weekends(), RollConvention::Following, RollConvention::Preceding);
    const date start(2024, 1, 17);
    const auto byTenor = c.swap->getSwapRateAndAnnuity(refDate(), start, Period(2, 0, 0));
    EXPECT_EQ(c.swap->getAnnuity(refDate(), start, Period(2, 0, 0)), byTenor.second);
    EXPECT_EQ(byTenor.second, c.swap->getAnnuity(refDate(), start, date(2026, 1, 19)));
    const auto floatingToFriday = c.swap->getSwapRateAndAnnuity(refDate(), start, date(2026, 1, 16));
    EXPECT_DOUBLE_EQ(byTenor.first * byTenor.second, floatingToFriday.first * floatingToFriday.second);
    EXPECT_NE(byTenor.second, floatingToFriday.second);

    // The rate of a start date-time is that of its calendar date.
    EXPECT_EQ(c.swap->getSwapRate(refDate(), ptime(start, boost::posix_time::hours(15)), Period(2, 0, 0)), byTenor.first);
    EXPECT_EQ(c.swap->getSwapRate(refDate(), ptime(start), Period(2, 0, 0)), byTenor.first);
}

TEST(SwapCurveTest, SwapsWithoutPeriodsAndEarlyCalculationDatesRaise) {
    const Curves c;
    const date d(2025, 1, 15);
    EXPECT_RAISES(c.swap->getSwapRateAndAnnuity(refDate(), d, d),
                  "Exception SwapCurve SwapCurve:EUR: the swap from 20250115 to 20250115 has no period");
    EXPECT_RAISES(c.swap->getAnnuity(refDate(), d, d),
                  "Exception SwapCurve SwapCurve:EUR: the swap from 20250115 to 20250115 has no period");
    EXPECT_RAISES(c.swap->getSwapRateAndAnnuity(refDate(), date(2026, 1, 15), d),
                  "Exception SwapCurve SwapCurve:EUR: the swap from 20260115 to 20250115 has no period");
    EXPECT_RAISES(c.swap->getSwapRate(refDate(), ptime(boost::posix_time::not_a_date_time), Period(1, 0, 0)),
                  "Exception SwapCurve SwapCurve:EUR: the swap start not-a-date-time is not a date");
    EXPECT_RAISES_STARTING(c.swap->getAnnuity(at(2024, 1, 14), d, date(2027, 1, 15)),
                  "Exception calcDate (20240114T000000) < refDate (20240115T000000) not possible! DiscountCurve '");
    EXPECT_RAISES(c.swap->calculateRate(refDate(), 0.0, {}, {}, {}),
                  "Exception SwapCurve SwapCurve:EUR: the annuity of the swap is 0");
    EXPECT_RAISES(c.swap->calculateAnnuity(refDate(), {at(2025, 1, 15)}, {}),
                  "Exception payDates and yearFractions must be vectors of same length");
    EXPECT_EQ(c.swap->calculateAnnuity(refDate(), {}, {}), 0.0);
}

TEST(SwapCurveTest, RoundTripsKeepTheSharedIndex) {
    const Curves c;
    const std::string text = TessrinTest::jsonText(c.swap);
    const std::string compact = compactJson(text);
    std::size_t last = 0;
    for (const char* key : {"\"MarketDataObject\":{\"cereal_class_version\":1,", "\"liborCurve_\":", "\"discountCurve_\":",
                            "\"swapIndex_\":"}) {
        const std::size_t at = compact.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_EQ(compact.find("\"fixingLag_\""), compact.rfind("\"fixingLag_\"")) << "the Libor index is written once";
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<const SwapCurve>>(text),
                             TessrinTest::binaryRoundTrip(c.swap)}) {
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getSwapIndex()->liborIndex_, back->getLiborCurve()->getLiborIndex());
        EXPECT_EQ(back->getLiborCurve()->getDiscountCurve(), back->getDiscountCurve());
        EXPECT_EQ(back->getSwapRate(refDate(), at(2024, 3, 5), Period(7, 0, 0)),
                  c.swap->getSwapRate(refDate(), at(2024, 3, 5), Period(7, 0, 0)));
    }

    // A file whose swap index holds no Libor index fails to load.
    std::string broken = text;
    const std::string key = "\"liborIndex_\": {";
    const std::size_t from = broken.rfind(key);
    ASSERT_NE(from, std::string::npos);
    std::size_t depth = 0, to = from + key.size() - 1;
    do {
        if (broken[to] == '{') ++depth;
        if (broken[to] == '}') --depth;
        ++to;
    } while (depth > 0);
    broken.replace(from, to - from, "\"liborIndex_\": {\"polymorphic_id\": 0}");
    EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<const SwapCurve>>(broken),
                  "Exception Inconsistent swap curve");

    // Without a registered name it cannot be written behind a base pointer.
    const std::shared_ptr<const MarketDataObject> asBase = c.swap;
    EXPECT_ANY_THROW(TessrinTest::jsonText(asBase));
}

}  // namespace SwapCurveTestUnit
}  // namespace
