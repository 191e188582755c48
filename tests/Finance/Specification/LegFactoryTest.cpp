// Convention factories of legs and swaps: dates from a start, a tenor and
// conventions, checked against worked examples and an independent schedule.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/IrOISLegSpecification.h"
#include "Finance/Specification/ResettingNotionalStructure.h"
#include "RatesTestCalendar.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LegFactoryTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::Period;
using boost::gregorian::date;
using boost::posix_time::ptime;
typedef std::vector<ptime> Dates;
typedef std::shared_ptr<const HolidayCalendar> CalendarPtr;
typedef InterestRateSwapSpecification Swap;

using RatesTest::at;
using RatesTest::weekends;

namespace {

const ptime nadt(boost::posix_time::not_a_date_time);

CalendarPtr noHolidays() { return std::make_shared<SimpleHolidayCalendar>("NONE"); }

const RollConvention following(RollConvention::Following);

std::shared_ptr<IrFloatLegSpecification> floatLeg(const date& start, const Period& tenor, const Period& payPeriod,
                                                  const Period& ratePeriod, bool exchange,
                                                  const CalendarPtr& calendar = weekends()) {
    return IrFloatLegSpecification::makeSpecification(start, tenor, 100.0, Currency::EUR, "EURIBOR3M", "FIX",
                                                      calendar, calendar, payPeriod, DayCounter::Act360, following,
                                                      ratePeriod, DayCounter::Act365Fixed, following, 0.002,
                                                      exchange);
}

std::shared_ptr<Swap> swap(const date& trade, int spotLag, IrLegType::Type floatType, int fixingLag, int paymentLag,
                           bool payFixed, const CalendarPtr& calendar = weekends()) {
    return Swap::makeSpecification("S", "", SecuritizationLevel::NONE, Currency::EUR, trade, spotLag, Period(1, 0, 0),
                                   1.0, 0.02, "IDX", "IDX-FIX", calendar, calendar, Period(1, 0, 0),
                                   DayCounter::ThirtyU360, following, floatType, Period(0, 6, 0), DayCounter::Act360,
                                   following, floatType == IrLegType::OIS ? Period(0, 0, 1) : Period(0, 6, 0),
                                   DayCounter::Act360, following, fixingLag, paymentLag, payFixed);
}

std::shared_ptr<Swap> ccs(int fixingLag, bool resetting, bool payFirst) {
    const auto cal = weekends();
    return Swap::makeCCSSpecification("CCS", "", SecuritizationLevel::NONE, Currency::EUR, date(2023, 9, 13), 2,
                                      Period(1, 0, 0), cal, 1.0, Currency::EUR, "EURIBOR3M", cal, Period(0, 3, 0),
                                      DayCounter::Act360, following, Period(0, 3, 0), DayCounter::Act360, following,
                                      fixingLag, Currency::USD, "SOFR3M", cal, 0.001, Period(0, 3, 0),
                                      DayCounter::Act360, following, Period(0, 3, 0), DayCounter::Act360, following,
                                      -fixingLag, resetting, payFirst);
}

// Days since 1 January 1970 of a proleptic Gregorian date, and the weekday
// (0 Sunday) from it: an independent calendar for the schedule check.
long daysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}
struct Ymd {
    int y, m, d;
};
Ymd addMonths(Ymd a, int months) {
    const int total = a.y * 12 + (a.m - 1) + months;
    return {total / 12, total % 12 + 1, a.d};
}
// Moves forward past Saturdays and Sundays; the result as days since the epoch.
long followingDay(const Ymd& a) {
    long days = daysFromCivil(a.y, static_cast<unsigned>(a.m), static_cast<unsigned>(a.d));
    while ((days + 4) % 7 == 0 || (days + 4) % 7 == 6) ++days;
    return days;
}
long epochDays(const ptime& t) { return (t.date() - date(1970, 1, 1)).days(); }

}  // namespace

TEST(LegFactoryTest, FloatingLegWorkedExample) {
    const auto leg = floatLeg(date(2023, 9, 15), Period(1, 0, 0), Period(0, 6, 0), Period(0, 3, 0), false);
    EXPECT_EQ(leg->getStartDates(), (Dates{at(2023, 9, 15), at(2024, 3, 15)}));
    EXPECT_EQ(leg->getEndDates(), (Dates{at(2024, 3, 15), at(2024, 9, 16)}));
    EXPECT_EQ(leg->getPayDates(), leg->getEndDates());
    EXPECT_EQ(leg->getResetDates(), leg->getStartDates());
    EXPECT_EQ(leg->getRateStartDates(), leg->getStartDates());
    EXPECT_EQ(leg->getRateEndDates(), (Dates{at(2023, 12, 15), at(2024, 6, 17)}));
    EXPECT_EQ(leg->getUdlId(), "EURIBOR3M");
    EXPECT_EQ(leg->getFixingId(), "FIX");
    EXPECT_EQ(leg->getSpread(), 0.002);
    EXPECT_EQ(leg->getDayCounter()->getType(), DayCounter::Act360);
    EXPECT_EQ(leg->getRateDayCounter()->getType(), DayCounter::Act365Fixed);
    EXPECT_EQ(leg->getNotionalStructure()->getAmount(1), 100.0);
    EXPECT_TRUE(leg->getNotionalStructure()->getPayDateStart(1).is_not_a_date_time());
    EXPECT_TRUE(leg->getNotionalStructure()->getPayDateEnd(1).is_not_a_date_time());
}

TEST(LegFactoryTest, FloatingLegWithNotionalExchanges) {
    const auto leg = floatLeg(date(2023, 9, 15), Period(1, 0, 0), Period(0, 6, 0), Period(0, 3, 0), true);
    const auto& notional = *leg->getNotionalStructure();
    EXPECT_TRUE(notional.getPayDateStart(0).is_not_a_date_time());
    EXPECT_EQ(notional.getPayDateStart(1), at(2024, 3, 15));
    EXPECT_EQ(notional.getPayDateEnd(0), at(2024, 3, 15));
    EXPECT_EQ(notional.getPayDateEnd(1), at(2024, 9, 16));
    EXPECT_EQ(notional.getAmount(0), 100.0);
    EXPECT_EQ(notional.getAmount(1), 100.0);
}

TEST(LegFactoryTest, ShortLastPeriod) {
    // 1Y in 5M steps on dates that need no rolling: 5M, 5M and a 2M stub.
    const auto fixed = IrFixedLegSpecification::makeSpecification(date(2024, 1, 10), Period(1, 0, 0), 5.0,
                                                                  Currency::USD, 0.04, noHolidays(), Period(0, 5, 0),
                                                                  DayCounter::ThirtyU360, following);
    EXPECT_EQ(fixed->getStartDates(), (Dates{at(2024, 1, 10), at(2024, 6, 10), at(2024, 11, 10)}));
    EXPECT_EQ(fixed->getEndDates(), (Dates{at(2024, 6, 10), at(2024, 11, 10), at(2025, 1, 10)}));
    EXPECT_EQ(fixed->getPayDates(), fixed->getEndDates());
    EXPECT_EQ(fixed->getFixedRate(), 0.04);
    EXPECT_EQ(fixed->getNotionalStructure()->getAmount(7), 5.0);
    EXPECT_EQ(fixed->getCurrency().toString(), "USD");
}

TEST(LegFactoryTest, OvernightLegWorkedExample) {
    const auto cal = weekends();
    const auto leg = IrOISLegSpecification::makeSpecification(
        date(2023, 9, 1), Period(0, 0, 7), 1.0, Currency::EUR, "ESTR", "ESTR-FIX", cal, cal, Period(0, 0, 7),
        DayCounter::Act360, following, Period(0, 0, 1), DayCounter::Act360, following, -1, 2);
    ASSERT_EQ(leg->getNumberOfPeriods(), 1u);
    EXPECT_EQ(leg->getStartDates(), Dates{at(2023, 9, 1)});
    EXPECT_EQ(leg->getEndDates(), Dates{at(2023, 9, 8)});
    EXPECT_EQ(leg->getDailyRateStartDates()[0],
              (Dates{at(2023, 9, 1), at(2023, 9, 4), at(2023, 9, 5), at(2023, 9, 6), at(2023, 9, 7)}));
    EXPECT_EQ(leg->getDailyRateEndDates()[0],
              (Dates{at(2023, 9, 4), at(2023, 9, 5), at(2023, 9, 6), at(2023, 9, 7), at(2023, 9, 8)}));
    EXPECT_EQ(leg->getDailyResetDates()[0],
              (Dates{at(2023, 8, 31), at(2023, 9, 1), at(2023, 9, 4), at(2023, 9, 5), at(2023, 9, 6)}));
    EXPECT_EQ(leg->getPayDates(), Dates{at(2023, 9, 12)});
    EXPECT_EQ(leg->getSpread(), 0.0);
    EXPECT_EQ(leg->getFixingId(), "ESTR-FIX");
}

TEST(LegFactoryTest, ScheduleAgreesWithAnIndependentGenerator) {
    // Start days up to the 28th (no month-end snapping), business-day starts,
    // Following on a weekend calendar.
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> year(2000, 2040), month(1, 12), day(1, 28), years(1, 5);
    const int steps[] = {1, 3, 6, 12};
    for (int trial = 0; trial < 300; ++trial) {
        Ymd start{year(rng), month(rng), day(rng)};
        const long startDays = followingDay(start);
        if (startDays != daysFromCivil(start.y, static_cast<unsigned>(start.m), static_cast<unsigned>(start.d)))
            continue;
        const int step = steps[trial % 4], tenorYears = years(rng);
        SCOPED_TRACE(std::to_string(start.y) + "-" + std::to_string(start.m) + "-" + std::to_string(start.d) +
                     " step " + std::to_string(step) + "M tenor " + std::to_string(tenorYears) + "Y");
        std::vector<long> expected{startDays};
        const long endDays = followingDay(addMonths(start, 12 * tenorYears));
        for (int k = 1;; ++k) {
            const long d = followingDay(addMonths(start, k * step));
            if (d > endDays) break;
            expected.push_back(d);
        }
        if (expected.back() < endDays) expected.push_back(endDays);
        const auto leg = IrFixedLegSpecification::makeSpecification(
            date(start.y, start.m, start.d), Period(tenorYears, 0, 0), 1.0, Currency::EUR, 0.01, weekends(),
            Period(0, step, 0), DayCounter::Act360, following);
        std::vector<long> got{epochDays(leg->getStartDates().front())};
        for (const auto& e : leg->getEndDates()) got.push_back(epochDays(e));
        EXPECT_EQ(got, expected);
    }
}

TEST(LegFactoryTest, CrossCurrencyLegNotional) {
    const auto cal = weekends();
    for (bool exchange : {true, false}) {
        for (bool resetting : {true, false}) {
            const auto leg = IrFloatLegSpecification::makeCrossCurrencySpecification(
                date(2023, 9, 15), Period(1, 0, 0), 10.0, Currency::USD, Currency::EUR, "SOFR3M", "", cal, cal,
                Period(0, 6, 0), DayCounter::Act360, following, Period(0, 6, 0), DayCounter::Act360, following, 0.0,
                exchange, resetting);
            const auto notional =
                std::dynamic_pointer_cast<const ResettingNotionalStructure>(leg->getNotionalStructure());
            ASSERT_TRUE(notional);
            EXPECT_EQ(leg->getCurrency().toString(), "USD");
            EXPECT_EQ(notional->getRefCurrency().toString(), "EUR");
            // Its FX rows are those of the pair it converts, EUR amounts paid in USD.
            EXPECT_EQ(notional->getFxFixingId(), "EURUSD");
            EXPECT_EQ(notional->getAmount(1), 10.0);
            EXPECT_EQ(notional->getFixingDates(),
                      resetting ? leg->getStartDates() : Dates(2, leg->getStartDates().front()));
            EXPECT_EQ(notional->getPayDateStart(0), nadt);
            EXPECT_EQ(notional->getPayDateStart(1), exchange ? at(2024, 3, 15) : nadt);
            EXPECT_EQ(notional->getPayDateEnd(1), exchange ? at(2024, 9, 16) : nadt);
        }
    }
}

TEST(LegFactoryTest, LegsWithoutPeriodsOrCalendars) {
    const auto cal = weekends();
    // A zero tenor leaves the start alone.
    EXPECT_RAISES(floatLeg(date(2023, 9, 15), Period(0, 0, 0), Period(0, 6, 0), Period(0, 3, 0), true),
                  "Exception startDates must contain at least one element");
    // Saturday plus one day rolls back onto Friday under Preceding: the end lies before the start.
    EXPECT_RAISES(IrFixedLegSpecification::makeSpecification(date(2023, 9, 16), Period(0, 0, 1), 1.0, Currency::EUR,
                                                              0.01, cal, Period(0, 0, 1), DayCounter::Act360,
                                                              RollConvention::Preceding),
                  "Exception startDates must contain at least one element");
    EXPECT_RAISES(floatLeg(date(2023, 9, 15), Period(1, 0, 0), Period(0, 6, 0), Period(0, 3, 0), false, nullptr),
                  "Exception Schedule calendar of a swap leg must not be null");
    EXPECT_RAISES(IrFloatLegSpecification::makeSpecification(date(2023, 9, 15), Period(1, 0, 0), 1.0, Currency::EUR,
                                                             "I", "F", cal, nullptr, Period(0, 6, 0),
                                                             DayCounter::Act360, following, Period(0, 3, 0),
                                                             DayCounter::Act360, following, 0.0, false),
                  "Exception Reset calendar of a swap leg must not be null");
    EXPECT_RAISES(swap(date(2023, 9, 13), 2, IrLegType::FLOAT, 0, 0, true, nullptr),
                  "Exception Spot calendar of interest rate swap must not be null");
}

TEST(LegFactoryTest, FixedAgainstFloatingSwap) {
    // Wednesday 13 September 2023, spot two business days later.
    const auto s = swap(date(2023, 9, 13), 2, IrLegType::FLOAT, 0, 0, true);
    EXPECT_EQ(s->getProductType(), "INTEREST_RATE_SWAP");
    EXPECT_EQ(s->getObjectId(), "S");
    EXPECT_EQ(s->getHolidays(), "");
    EXPECT_EQ(s->getExSettle(), 0);
    EXPECT_EQ(s->getTradeSettle(), 0);
    EXPECT_EQ(s->getUdlIds(), (Swap::StringMap{{"IDX", "IDX-FIX"}}));
    EXPECT_EQ(s->getPayLeg(), s->getFixedLeg());
    EXPECT_EQ(s->getFixedLeg()->getStartDates(), Dates{at(2023, 9, 15)});
    EXPECT_EQ(s->getFloatLeg()->getStartDates(), (Dates{at(2023, 9, 15), at(2024, 3, 15)}));
    EXPECT_EQ(s->getExpiry(), at(2024, 9, 16));

    // The lags serve the overnight leg only.
    const auto lagged = swap(date(2023, 9, 13), 2, IrLegType::FLOAT, -3, 5, false);
    EXPECT_EQ(lagged->getReceiveLeg(), lagged->getFixedLeg());
    EXPECT_EQ(lagged->getPayLeg()->getType(), IrLegType::FLOAT);
    EXPECT_EQ(lagged->getFloatLeg()->getPayDates(), s->getFloatLeg()->getPayDates());
    EXPECT_EQ(lagged->getFloatLeg()->getResetDates(), s->getFloatLeg()->getResetDates());

    EXPECT_RAISES(swap(date(2023, 9, 13), 2, IrLegType::FIXED, 0, 0, true), "Exception Invalid float leg type!");
    EXPECT_RAISES(swap(date(2023, 9, 13), 2, static_cast<IrLegType::Type>(7), 0, 0, true),
                  "Exception Invalid float leg type!");
}

TEST(LegFactoryTest, SpotDates) {
    // Lag 0 keeps a Saturday trade date; only later dates are rolled.
    EXPECT_EQ(swap(date(2023, 9, 16), 0, IrLegType::FLOAT, 0, 0, true)->getFixedLeg()->getStartDates().front(),
              at(2023, 9, 16));
    // Two business days before Monday 11 September is Thursday 7 September.
    EXPECT_EQ(swap(date(2023, 9, 11), -2, IrLegType::FLOAT, 0, 0, true)->getFixedLeg()->getStartDates().front(),
              at(2023, 9, 7));
}

TEST(LegFactoryTest, OvernightSwapExpiresAtTheLastPeriodEnd) {
    const auto s = swap(date(2023, 9, 13), 2, IrLegType::OIS, -1, 2, true);
    const auto ois = s->getFloatLeg();
    ASSERT_EQ(ois->getType(), IrLegType::OIS);
    EXPECT_EQ(ois->getEndDates().back(), at(2024, 9, 16));
    EXPECT_EQ(ois->getPayDates().back(), at(2024, 9, 18));
    EXPECT_EQ(s->getExpiry(), at(2024, 9, 16));
    EXPECT_EQ(s->getUdlIds(), (Swap::StringMap{{"IDX", "IDX-FIX"}}));
}

TEST(LegFactoryTest, CrossCurrencySwap) {
    const auto a = ccs(2, true, true), b = ccs(-5, true, true);
    EXPECT_EQ(a->getPayLeg()->getCurrency().toString(), "EUR");
    EXPECT_EQ(a->getReceiveLeg()->getCurrency().toString(), "USD");
    EXPECT_EQ(a->getUdlIds(), (Swap::StringMap{{"EURIBOR3M", ""}, {"SOFR3M", ""}}));
    EXPECT_EQ(a->getExpiry(), at(2024, 9, 16));
    // The first leg exchanges its notional.
    EXPECT_EQ(a->getPayLeg()->getNotionalStructure()->getPayDateEnd(0), at(2023, 12, 15));
    const auto second = std::dynamic_pointer_cast<const IrFloatLegSpecification>(a->getReceiveLeg());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getSpread(), 0.001);
    EXPECT_EQ(second->getFixingId(), "");
    // The fixing lags change nothing.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(a->getLegs()[i].second->getStartDates(), b->getLegs()[i].second->getStartDates());
        EXPECT_EQ(a->getLegs()[i].second->getResetDates(), b->getLegs()[i].second->getResetDates());
        EXPECT_EQ(a->getLegs()[i].second->getPayDates(), b->getLegs()[i].second->getPayDates());
    }
    const auto flipped = ccs(0, false, false);
    EXPECT_EQ(flipped->getPayLeg()->getCurrency().toString(), "USD");
    const auto notional =
        std::dynamic_pointer_cast<const ResettingNotionalStructure>(flipped->getPayLeg()->getNotionalStructure());
    ASSERT_TRUE(notional);
    EXPECT_EQ(notional->getFixingDates(), Dates(4, at(2023, 9, 15)));
}

}  // namespace LegFactoryTestUnit
}  // namespace
