#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <functional>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <utility>
#include <random>
#include <sstream>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Definition/DayCounter.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "support/NameTable.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DayCounterTestUnit {

using Zureduzad::Finance::DayCounter;
using boost::gregorian::date;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;

namespace {

// --- an independent calendar, written from the proleptic Gregorian rules ---
bool leap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int monthLength(long y, int m) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : lengths[m - 1];
}
// Days since 1900-01-01 by summing whole years and months.
long dayNumber(long y, int m, int d) {
    long n = 0;
    for (long yy = 1900; yy < y; ++yy) n += leap(yy) ? 366 : 365;
    for (int mm = 1; mm < m; ++mm) n += monthLength(y, mm);
    return n + d - 1;
}
// 1900-01-01 was a Monday; 0 Sunday .. 6 Saturday.
int weekday(long dn) { return static_cast<int>((dn + 1) % 7); }

struct Stamp {
    long y;
    int m, d;
    long long micros;  // time of day
    ptime toPtime() const {
        return ptime(date(static_cast<unsigned short>(y), static_cast<unsigned short>(m), static_cast<unsigned short>(d)),
                     boost::posix_time::microseconds(micros));
    }
    long dn() const { return dayNumber(y, m, d); }
    bool after(const Stamp& o) const { return dn() != o.dn() ? dn() > o.dn() : micros > o.micros; }
};

double refActual(const Stamp& a, const Stamp& b, double basis) {
    const long long wholeSeconds = (b.micros - a.micros) / 1000000;  // toward zero
    return (static_cast<double>(b.dn() - a.dn()) + wholeSeconds / 86400.0) / basis;
}

// Per calendar year, the days of [a, b) that lie in it over the year's length.
double refActAct(const Stamp& a, const Stamp& b) {
    if (a.dn() > b.dn()) return -refActAct(b, a);
    double sum = 0.0;
    for (long y = a.y; y <= b.y; ++y) {
        const long from = std::max(a.dn(), dayNumber(y, 1, 1));
        const long to = std::min(b.dn(), dayNumber(y + 1, 1, 1));
        if (to > from) sum += static_cast<double>(to - from) / (leap(y) ? 366.0 : 365.0);
    }
    return sum;
}

double ref30(const Stamp& a, const Stamp& b, bool european) {
    if (a.after(b)) return -ref30(b, a, european);
    int d1 = a.d, d2 = b.d;
    if (european) {
        if (d2 == 31) d2 = 30;
    } else if (d2 == 31 && (d1 == 30 || d1 == 31)) {
        d2 = 30;
    }
    if (d1 == 31) d1 = 30;
    return (360.0 * (b.y - a.y) + 30.0 * (b.m - a.m) + d2 - d1) / 360.0;
}

// Monday-to-Friday dates in (a, b], counted one by one.
double refAct252(const Stamp& a, const Stamp& b) {
    if (a.after(b)) return -refAct252(b, a);
    int count = 0;
    for (long n = a.dn() + 1; n <= b.dn(); ++n) {
        const int w = weekday(n);
        if (w != 0 && w != 6) ++count;
    }
    return count / 252.0;
}

Stamp randomStamp(std::mt19937_64& rng) {
    std::uniform_int_distribution<long> year(1950, 2080);
    std::uniform_int_distribution<int> month(1, 12);
    std::uniform_int_distribution<long long> micros(0, 86399999999LL);
    Stamp s{year(rng), month(rng), 1, 0};
    // Month ends are where the conventions differ: give them extra weight.
    std::uniform_int_distribution<int> pick(0, 3);
    const int len = monthLength(s.y, s.m);
    s.d = pick(rng) == 0 ? len : std::uniform_int_distribution<int>(1, len)(rng);
    s.micros = pick(rng) == 0 ? 0 : micros(rng);
    return s;
}

ptime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int us = 0) {
    return ptime(date(y, m, d), time_duration(h, mi, s) + boost::posix_time::microseconds(us));
}

}  // namespace

TEST(DayCounterTest, AgreesWithIndependentReferenceOnRandomPairs) {
    std::mt19937_64 rng(20240607);
    const DayCounter act365(DayCounter::Act365Fixed), act360(DayCounter::Act360), actAct(DayCounter::ActAct),
        u360(DayCounter::ThirtyU360), e360(DayCounter::ThirtyE360), act252(DayCounter::Act252);
    // The reference weekday rule is independent of the library: check it once.
    ASSERT_EQ(weekday(dayNumber(2024, 1, 1)), 1);
    ASSERT_EQ(weekday(dayNumber(2000, 2, 29)), 2);
    for (int i = 0; i < 4000; ++i) {
        const Stamp a = randomStamp(rng);
        const Stamp b = i % 10 == 0 ? Stamp{a.y, a.m, a.d, randomStamp(rng).micros} : randomStamp(rng);
        const ptime pa = a.toPtime(), pb = b.toPtime();
        SCOPED_TRACE(boost::posix_time::to_simple_string(pa) + " -> " + boost::posix_time::to_simple_string(pb));
        EXPECT_NEAR(act365.yf(pa, pb), refActual(a, b, 365.0), 1e-13);
        EXPECT_NEAR(DayCounter::yf_Act365Fixed(pa, pb), refActual(a, b, 365.0), 1e-13);
        EXPECT_NEAR(act360.yf(pa, pb), refActual(a, b, 360.0), 1e-13);
        EXPECT_NEAR(actAct.yf(pa, pb), refActAct(a, b), 1e-12);
        EXPECT_NEAR(u360.yf(pa, pb), ref30(a, b, false), 1e-13);
        EXPECT_NEAR(e360.yf(pa, pb), ref30(a, b, true), 1e-13);
        EXPECT_NEAR(act252.yf(pa, pb), refAct252(a, b), 1e-13);
    }
}

TEST(DayCounterTest, WorkedExamples) {
    struct Case {
        DayCounter::Type type;
        ptime d1, d2;
        double expected;
    };
    const Case cases[] = {
        {DayCounter::Act365Fixed, at(2024, 1, 1), at(2024, 1, 2, 12), 1.5 / 365},
        {DayCounter::Act360, at(2024, 1, 1), at(2024, 1, 2, 12), 1.5 / 360},
        {DayCounter::Act365Fixed, at(2024, 1, 2), at(2024, 1, 1, 0, 0, 0, 500000), -1.0 / 365},
        {DayCounter::Act360, at(2024, 1, 1, 23, 59, 59, 900000), at(2024, 1, 2), (1 - 86399.0 / 86400) / 360},
        {DayCounter::ActAct, at(2019, 12, 31), at(2020, 1, 2), 1.0 / 365 + 1.0 / 366},
        {DayCounter::ActAct, at(2020, 1, 1), at(2021, 1, 1), 1.0},
        {DayCounter::ActAct, at(2020, 1, 1, 23), at(2021, 1, 1, 1), 1.0},
        {DayCounter::ThirtyU360, at(2024, 1, 31), at(2024, 3, 31), 60.0 / 360},
        {DayCounter::ThirtyU360, at(2024, 2, 29), at(2024, 3, 31), 32.0 / 360},
        {DayCounter::ThirtyE360, at(2024, 2, 29), at(2024, 3, 31), 31.0 / 360},
        {DayCounter::ThirtyU360, at(2024, 3, 31), at(2024, 1, 30), -60.0 / 360},
        {DayCounter::Act252, at(2024, 1, 5), at(2024, 1, 8), 1.0 / 252},
        {DayCounter::Act252, at(2024, 1, 1), at(2024, 1, 8), 5.0 / 252},
        {DayCounter::Act252, at(2024, 1, 4), at(2024, 1, 9), 3.0 / 252},
        {DayCounter::Act252, at(2024, 1, 9), at(2024, 1, 4), -3.0 / 252},
        // Weekend starts count the Monday-to-Friday dates after them.
        {DayCounter::Act252, at(2024, 1, 6), at(2024, 1, 8), 1.0 / 252},
        {DayCounter::Act252, at(2024, 1, 7), at(2024, 1, 13), 5.0 / 252},
        {DayCounter::Act252, at(2024, 1, 6), at(2024, 1, 12), 5.0 / 252},
        {DayCounter::Act252, at(2024, 1, 7), at(2024, 1, 8), 1.0 / 252},
        // The last year of the calendar: 184 days of 9998 and 364 of 9999, both 365-day years.
        {DayCounter::ActAct, at(9998, 7, 1), at(9999, 12, 31), 548.0 / 365},
        {DayCounter::ActAct, at(9999, 12, 31), at(9999, 1, 1), -364.0 / 365},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DayCounter::toString(c.type) + " " + boost::posix_time::to_simple_string(c.d1) + " -> " +
                     boost::posix_time::to_simple_string(c.d2));
        EXPECT_DOUBLE_EQ(DayCounter(c.type).yf(c.d1, c.d2), c.expected);
    }
    const DayCounter act252(DayCounter::Act252);
    EXPECT_EQ(act252.yf(at(2024, 1, 4, 10), at(2024, 1, 4, 12)), 0.0);
    const double reversed = act252.yf(at(2024, 1, 4, 12), at(2024, 1, 4, 10));
    EXPECT_EQ(reversed, 0.0);
    EXPECT_TRUE(std::signbit(reversed));
}

TEST(DayCounterTest, Act365FixedInverse) {
    const DayCounter dc(DayCounter::Act365Fixed);
    EXPECT_EQ(dc.date(at(2024, 1, 1), 1.0), at(2024, 12, 31));
    EXPECT_EQ(dc.date(at(2024, 1, 1), 0.5), at(2024, 7, 1, 12));
    EXPECT_EQ(dc.date(at(2024, 1, 1), 1.0 / (2 * 31536000.0)), at(2024, 1, 1, 0, 0, 0, 500000));
    EXPECT_EQ(DayCounter::fromYf_Act365Fixed(at(2024, 1, 1), 0.0), at(2024, 1, 1));
    EXPECT_TRUE(DayCounter::fromYf_Act365Fixed(ptime(boost::posix_time::not_a_date_time), 1.0).is_not_a_date_time());
    std::vector<ptime> dates;
    dc.date(dates, at(2024, 1, 1), {0.0, 0.5});
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[1], at(2024, 7, 1, 12));
}

// Both conventions that count actual time have an inverse to the
// millisecond: a year of 365 or 360 days.
TEST(DayCounterTest, ActualTimeInversesRoundTrip) {
    const struct {
        DayCounter::Type type;
        double daysPerYear;
        ptime halfYear, quarter;
    } cases[] = {{DayCounter::Act365Fixed, 365.0, at(2024, 7, 1, 12), at(2024, 4, 1, 6)},
                 {DayCounter::Act360, 360.0, at(2024, 6, 29), at(2024, 3, 31)}};
    for (const auto& c : cases) {
        const DayCounter dc(c.type);
        EXPECT_EQ(dc.date(at(2024, 1, 1), 0.5), c.halfYear) << c.daysPerYear;
        EXPECT_EQ(dc.date(at(2024, 1, 1), 0.25), c.quarter) << c.daysPerYear;
        EXPECT_EQ(dc.date(at(2024, 1, 1), 0.0), at(2024, 1, 1));
        EXPECT_EQ(dc.date(at(2024, 1, 1), 1.0 / (2 * 86400.0 * c.daysPerYear)), at(2024, 1, 1, 0, 0, 0, 500000));
        EXPECT_TRUE(dc.date(ptime(boost::posix_time::not_a_date_time), 1.0).is_not_a_date_time());
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> t(0.0, 40.0);
        for (int i = 0; i < 500; ++i) {
            const double x = t(rng);
            const ptime d = dc.date(at(2001, 3, 4, 5, 6, 7), x);
            EXPECT_NEAR(dc.yf(at(2001, 3, 4, 5, 6, 7), d), x, 1.0 / (c.daysPerYear * 86400.0));
        }
    }
    const DayCounter act360(DayCounter::Act360);
    EXPECT_EQ(act360.date(at(2024, 1, 1), 1.0), at(2024, 12, 26));
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_NE(TessrinTest::errorOf([&] { act360.date(at(2024, 1, 1), -0.01); })
                  .find("DayCounterAct360.date for t<0 with t = -0.01 not yet supported"),
              std::string::npos);
    for (double t : {std::nan(""), 1e10, 8200.0})
        EXPECT_NE(TessrinTest::errorOf([&] { act360.date(at(2024, 1, 1), t); })
                      .find("DayCounterAct360.date: the year fraction"),
                  std::string::npos)
            << t;
}

// The conventions that count whole dates: a year fraction that a date
// reaches from the start gives the first instant that reaches it, the
// midnight of the first of a run of dates that share it (30/360 over a 31st,
// Act252 over a weekend), or the start itself on its own date; a year
// fraction between two dates' gives that share of the way between their
// first instants. Leap years, month ends, 28/29 February, 30/31 of a month
// and year ends, each worked out by hand.
TEST(DayCounterTest, DateCountingInversesWorkedRoundTrips) {
    struct Case {
        DayCounter::Type type;
        ptime start, target;  // the year fraction is the one from start to target
        ptime expected;       // what date gives back for it
    };
    const Case cases[] = {
        // ActAct tells every date apart: the round trip keeps the date.
        {DayCounter::ActAct, at(2024, 1, 15, 10), at(2025, 1, 15, 17), at(2025, 1, 15)},
        {DayCounter::ActAct, at(2023, 12, 31), at(2024, 2, 29), at(2024, 2, 29)},
        {DayCounter::ActAct, at(2023, 12, 31), at(2024, 3, 1, 23, 59), at(2024, 3, 1)},
        {DayCounter::ActAct, at(2024, 2, 29, 12), at(2028, 2, 29), at(2028, 2, 29)},
        {DayCounter::ActAct, at(2024, 12, 31), at(2025, 1, 1), at(2025, 1, 1)},
        {DayCounter::ActAct, at(1999, 12, 31), at(2100, 3, 1), at(2100, 3, 1)},
        // 30/360 US: 31 January counts as 1 February from a 15th ...
        {DayCounter::ThirtyU360, at(2024, 1, 15), at(2024, 2, 1), at(2024, 1, 31)},
        // ... as 30 March from a 31st, and the end of February jumps.
        {DayCounter::ThirtyU360, at(2024, 1, 31), at(2024, 3, 31), at(2024, 3, 30)},
        {DayCounter::ThirtyU360, at(2024, 1, 30), at(2024, 3, 1), at(2024, 3, 1)},
        {DayCounter::ThirtyU360, at(2023, 1, 30), at(2023, 2, 28, 9), at(2023, 2, 28)},
        {DayCounter::ThirtyU360, at(2024, 12, 30, 8), at(2025, 1, 1, 8), at(2025, 1, 1)},
        {DayCounter::ThirtyU360, at(2024, 12, 31), at(2025, 12, 31), at(2025, 12, 30)},
        // 30E/360: every 31st counts as the 30th.
        {DayCounter::ThirtyE360, at(2024, 2, 28), at(2024, 3, 31), at(2024, 3, 30)},
        {DayCounter::ThirtyE360, at(2023, 12, 31), at(2024, 1, 31), at(2024, 1, 30)},
        {DayCounter::ThirtyE360, at(2023, 12, 31), at(2024, 1, 1), at(2024, 1, 1)},
        {DayCounter::ThirtyE360, at(2024, 2, 29), at(2025, 2, 28), at(2025, 2, 28)},
        {DayCounter::ThirtyE360, at(2024, 1, 15), at(2024, 3, 15), at(2024, 3, 15)},
        // Act252: 2024-01-05 is a Friday; a weekend shares the Friday's fraction.
        {DayCounter::Act252, at(2024, 1, 5, 10), at(2024, 1, 8, 7), at(2024, 1, 8)},
        {DayCounter::Act252, at(2024, 1, 5, 10), at(2024, 1, 7, 23), at(2024, 1, 5, 10)},
        {DayCounter::Act252, at(2024, 1, 5, 10), at(2024, 1, 13), at(2024, 1, 12)},
        {DayCounter::Act252, at(2024, 12, 27), at(2025, 1, 2), at(2025, 1, 2)},
        {DayCounter::Act252, at(2024, 2, 28), at(2024, 3, 1), at(2024, 3, 1)},
        // From a Sunday the next Monday is the first business day.
        {DayCounter::Act252, at(2024, 1, 7, 15), at(2024, 1, 8, 9), at(2024, 1, 8)},
    };
    for (const Case& c : cases) {
        const DayCounter dc(c.type);
        SCOPED_TRACE(DayCounter::toString(c.type) + " " + boost::posix_time::to_simple_string(c.start) + " -> " +
                     boost::posix_time::to_simple_string(c.target));
        const double t = dc.yf(c.start, c.target);
        const ptime back = dc.date(c.start, t);
        EXPECT_EQ(back, c.expected);
        EXPECT_EQ(dc.yf(c.start, back), t);
        std::vector<ptime> dates;
        dc.date(dates, c.start, {0.0, t});
        ASSERT_EQ(dates.size(), 2u);
        EXPECT_EQ(dates[0], c.start);
        EXPECT_EQ(dates[1], c.expected);
    }
    // Between two dates' fractions: the share of the way between their first instants.
    const DayCounter u360(DayCounter::ThirtyU360), act252(DayCounter::Act252), actAct(DayCounter::ActAct);
    // 29 February counts 29 days from 30 January, 1 March 31: 30 lies half way.
    EXPECT_EQ(u360.date(at(2024, 1, 30), 30.0 / 360), at(2024, 2, 29, 12));
    // From a Friday at 10:00 half a business day lies half way through Sunday.
    EXPECT_EQ(act252.date(at(2024, 1, 5, 10), 0.5 / 252), at(2024, 1, 7, 12));
    // On the start's own date the way runs from the start to the next midnight.
    EXPECT_EQ(actAct.date(at(2024, 3, 1, 18), 0.5 / 366), at(2024, 3, 1, 21));
    // A quarter of a day in a leap year.
    EXPECT_EQ(actAct.date(at(2024, 3, 1), 0.25 / 366), at(2024, 3, 1, 6));
    // Across the year end from 31 December 2023 (365 days) to 1 January 2024.
    EXPECT_EQ(actAct.date(at(2023, 12, 31), 0.5 / 365), at(2023, 12, 31, 12));
}

// On random starts and targets over a century and a half, against the
// independent calendar above: the round trip gives back the year fraction
// exactly, at the first instant that reaches it (a midnight, or the start);
// a year fraction between two dates' lands half way between their first
// instants for half the way, and the dates never move backwards as the
// fraction grows.
TEST(DayCounterTest, DateCountingInversesOnRandomDates) {
    std::mt19937_64 rng(20261217);
    const struct {
        DayCounter::Type type;
        std::function<double(const Stamp&, const Stamp&)> reference;
    } conventions[] = {{DayCounter::ActAct, refActAct},
                       {DayCounter::ThirtyU360, [](const Stamp& a, const Stamp& b) { return ref30(a, b, false); }},
                       {DayCounter::ThirtyE360, [](const Stamp& a, const Stamp& b) { return ref30(a, b, true); }},
                       {DayCounter::Act252, refAct252}};
    for (const auto& convention : conventions) {
        const DayCounter dc(convention.type);
        SCOPED_TRACE(DayCounter::toString(convention.type));
        for (int i = 0; i < 600; ++i) {
            Stamp a = randomStamp(rng), b = randomStamp(rng);
            if (a.after(b)) std::swap(a, b);
            const ptime pa = a.toPtime();
            const double t = convention.reference(a, b);
            const ptime back = dc.date(pa, t);
            SCOPED_TRACE(boost::posix_time::to_simple_string(pa) + " -> " + boost::posix_time::to_simple_string(b.toPtime()));
            const long n = (back.date() - pa.date()).days();
            // The start itself on its own date, else a midnight.
            if (n == 0) {
                EXPECT_EQ(back, pa);
            } else {
                EXPECT_EQ(back.time_of_day(), time_duration(0, 0, 0));
            }
            // The date k days from the one given back, at midnight.
            const auto shifted = [&](long k) {
                const date d = back.date() + boost::gregorian::days(k);
                return Stamp{d.year(), d.month(), d.day(), 0};
            };
            // The first instant of that date: the start on its own date.
            const auto firstInstant = [&](long k) { return n + k == 0 ? pa : shifted(k).toPtime(); };
            EXPECT_EQ(convention.reference(a, shifted(0)), t);
            EXPECT_LE(shifted(0).dn(), b.dn());
            // The first date that reaches it: the day before falls short.
            if (n > 0) {
                EXPECT_LT(convention.reference(a, shifted(-1)), t);
            }
            // Half way to the next date's fraction that differs.
            long next = 1;
            while (convention.reference(a, shifted(next)) == t) ++next;
            const double y = convention.reference(a, shifted(next));
            const ptime mid = dc.date(pa, 0.5 * (t + y));
            const ptime from = firstInstant(next - 1), to = firstInstant(next);
            // To a few microseconds: a year fraction of 80 years holds the
            // share of a day to about 1e-11 (and half an odd count rounds).
            EXPECT_LE(std::llabs(((mid - from) - (to - mid)).total_microseconds()), 4);
            EXPECT_LE(back, mid);
        }
    }
}

TEST(DayCounterTest, Errors) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const auto message = [](const std::function<void()>& f) { return TessrinTest::errorOf(f); };
    const DayCounter act365(DayCounter::Act365Fixed);
    EXPECT_NE(message([&] { act365.date(at(2024, 1, 1), -0.01); })
                  .find("boost::posix_time::ptime fromYearFraction_Act365 for t<0 with t = -0.01 not yet supported "),
              std::string::npos);
    EXPECT_NE(message([&] { act365.date(at(2024, 1, 1), std::nan("")); }).find("does not lead to a date"),
              std::string::npos);
    EXPECT_NE(message([&] { act365.date(at(2024, 1, 1), 1e10); }).find("does not lead to a date"), std::string::npos);
    EXPECT_NE(message([&] { act365.date(at(2024, 1, 1), INFINITY); }).find("does not lead to a date"),
              std::string::npos);
    // Within 32-bit days but after 9999-12-31: no date either; the last day itself is reached.
    EXPECT_NE(message([&] { act365.date(at(2024, 1, 1), 8000.0); }).find("does not lead to a date"), std::string::npos);
    EXPECT_NE(message([&] { act365.date(at(9999, 1, 1), 1.0); }).find("does not lead to a date"), std::string::npos);
    EXPECT_EQ(act365.date(at(9999, 1, 1), 364.0 / 365), at(9999, 12, 31));
    // The conventions that count whole dates refuse what leads to no date
    // under their own names.
    for (const auto type : {DayCounter::ActAct, DayCounter::ThirtyU360, DayCounter::ThirtyE360, DayCounter::Act252}) {
        const DayCounter dc(type);
        const std::string name = "DayCounter" + DayCounter::toString(type) + ".date";
        SCOPED_TRACE(name);
        EXPECT_EQ(message([&] { dc.date(at(2024, 1, 1), -0.01); })
                      .rfind("Exception boost::posix_time::ptime " + name + " for t<0 with t = -0.01 not yet supported ", 0),
                  0u);
        for (double t : {std::nan(""), std::numeric_limits<double>::infinity(), 1e10, 9000.0})
            EXPECT_EQ(message([&] { dc.date(at(2024, 1, 1), t); })
                          .rfind("Exception " + name + ": the year fraction ", 0),
                      0u)
                << t;
        EXPECT_NE(message([&] { dc.date(at(9999, 1, 1), 1.5); }).find("does not lead to a date"), std::string::npos);
        // The last day's fraction is still reached (30E/360 first on the 30th).
        const double last = dc.yf(at(9999, 1, 1), at(9999, 12, 31));
        const ptime back = dc.date(at(9999, 1, 1, 6), last);
        EXPECT_EQ(dc.yf(at(9999, 1, 1), back), last);
        EXPECT_LE(back, at(9999, 12, 31));
        EXPECT_GE(back, at(9999, 12, 30));
        EXPECT_EQ(dc.date(at(2024, 3, 5, 7), 0.0), at(2024, 3, 5, 7));
        EXPECT_TRUE(dc.date(ptime(boost::posix_time::not_a_date_time), 1.0).is_not_a_date_time());
    }
    EXPECT_NE(message([] { DayCounter(static_cast<DayCounter::Type>(7)); }).find("Unknown daycounter type"),
              std::string::npos);
    EXPECT_NE(message([] { DayCounter(DayCounter::UNDEF); }).find("Unknown daycounter type"), std::string::npos);
    EXPECT_NE(message([] { DayCounter::toString(DayCounter::UNDEF); }).find("Error: unknown Finance::DayCounter type 0"),
              std::string::npos);
    EXPECT_NE(message([] { DayCounter::fromString(" Act252"); }).find("Error: could not parse DayCounter::Type  Act252"),
              std::string::npos);
    EXPECT_NE(message([] { DayCounter::fromString("UNDEF"); }).find("could not parse"), std::string::npos);
    // A failed set keeps the convention in force.
    DayCounter dc(DayCounter::Act360);
    EXPECT_ANY_THROW(dc.set(DayCounter::UNDEF));
    EXPECT_EQ(dc.getType(), DayCounter::Act360);
    // The empty day counter of the archive reader refuses to work or to be written.
    DayCounter empty;
    EXPECT_ANY_THROW(empty.getType());
    EXPECT_ANY_THROW(empty.yf(at(2024, 1, 1), at(2024, 1, 2)));
    std::ostringstream os;
    cereal::JSONOutputArchive ar(os);
    EXPECT_NE(message([&] { ar(cereal::make_nvp("dc", empty)); }).find("Cannot serialize empty daycounter."),
              std::string::npos);
}

TEST(DayCounterTest, SpecialDateTimesRaiseInEveryConvention) {
    // Their day differences are sentinel counts: Act/365F of not-a-date-time
    // came out near 2.5e16 instead of an error.
    const ptime specials[] = {ptime(boost::posix_time::not_a_date_time), ptime(boost::posix_time::pos_infin),
                              ptime(boost::posix_time::neg_infin)};
    const ptime ordinary = at(2024, 1, 1);
    const auto noYearFraction = [](const std::string& what) {
        return TessrinTest::raisesStarting(what, "Exception DayCounter: no year fraction between ");
    };
    for (int t = 1; t <= 6; ++t) {
        const DayCounter dc(static_cast<DayCounter::Type>(t));
        SCOPED_TRACE(DayCounter::toString(dc.getType()));
        for (const ptime& special : specials) {
            SCOPED_TRACE(boost::posix_time::to_simple_string(special));
            EXPECT_TRUE(noYearFraction(TessrinTest::quietErrorOf([&] { dc.yf(special, ordinary); })));
            EXPECT_TRUE(noYearFraction(TessrinTest::quietErrorOf([&] { dc.yf(ordinary, special); })));
            EXPECT_TRUE(noYearFraction(TessrinTest::quietErrorOf([&] { dc.yf(special, special); })));
            // The vector form: the elements before the special one are filled.
            std::vector<double> results;
            EXPECT_TRUE(noYearFraction(TessrinTest::quietErrorOf(
                [&] { dc.yf(results, ordinary, {at(2024, 7, 1), special, at(2025, 1, 1)}); })));
            ASSERT_EQ(results.size(), 3u);
            EXPECT_DOUBLE_EQ(results[0], dc.yf(ordinary, at(2024, 7, 1)));
            EXPECT_TRUE(noYearFraction(TessrinTest::quietErrorOf([&] { dc.yf(results, special, {ordinary}); })));
        }
    }
    for (const ptime& special : specials) {
        EXPECT_TRUE(noYearFraction(TessrinTest::quietErrorOf([&] { DayCounter::yf_Act365Fixed(special, ordinary); })));
        EXPECT_TRUE(noYearFraction(TessrinTest::quietErrorOf([&] { DayCounter::yf_Act365Fixed(ordinary, special); })));
    }
    EXPECT_EQ(DayCounter(DayCounter::Act360).yf(ptime(date(1400, 1, 1)), ptime(date(9999, 12, 31))), 3141084.0 / 360);
}

TEST(DayCounterTest, Act365FixedInverseRaisesInsteadOfWrapping) {
    // 213503982 days are 2^64 microseconds and a few hours: added to the
    // 64-bit count they came back as a date near the start.
    const DayCounter dc(DayCounter::Act365Fixed);
    for (const double t : {213503982.0 / 365, 213503983.0 / 365, 4.0e6, 5.8e6}) {
        EXPECT_TRUE(TessrinTest::raisesStarting(TessrinTest::quietErrorOf([&] { dc.date(at(2024, 1, 1), t); }),
                                                "Exception fromYearFraction_Act365: the year fraction "))
            << t;
    }
    // The last representable day is still reached from the first.
    EXPECT_EQ(DayCounter::fromYf_Act365Fixed(at(1400, 1, 1), 3141084.0 / 365), at(9999, 12, 31));
}

TEST(DayCounterTest, NamesAndVectorForm) {
    const char* names[] = {"ActAct", "Act365Fixed", "Act360", "30U360", "30E360", "Act252"};
    for (int t = 1; t <= 6; ++t) {
        const auto type = static_cast<DayCounter::Type>(t);
        EXPECT_EQ(DayCounter::toString(type), names[t - 1]);
        EXPECT_EQ(DayCounter::fromString(names[t - 1]), type);
        std::string lower(names[t - 1]);
        for (char& c : lower) c = static_cast<char>(std::tolower(c));
        EXPECT_EQ(DayCounter::fromString(lower), type);
        EXPECT_EQ(DayCounter(std::string(names[t - 1])).getType(), type);
    }
    EXPECT_EQ(DayCounter::fromString("ACT252"), DayCounter::Act252);
    const DayCounter dc(DayCounter::Act360);
    std::vector<double> results(5, 9.0);
    dc.yf(results, at(2024, 1, 1), {at(2024, 1, 1), at(2024, 1, 31)});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_DOUBLE_EQ(results[1], 30.0 / 360);
    dc.yf(results, at(2024, 1, 1), {});
    EXPECT_TRUE(results.empty());
}

// The type codes as the table numbers them, and any other 32-bit number a
// caller can pass is refused by name, construction and set alike.
TEST(DayCounterTest, TypeTableAndNumbersOutsideIt) {
    static_assert(std::is_same<std::underlying_type<DayCounter::Type>::type, std::int32_t>::value, "fixed type");
    const std::pair<DayCounter::Type, const char*> table[] = {
        {DayCounter::ActAct, "ActAct"},         {DayCounter::Act365Fixed, "Act365Fixed"},
        {DayCounter::Act360, "Act360"},         {DayCounter::ThirtyU360, "30U360"},
        {DayCounter::ThirtyE360, "30E360"},     {DayCounter::Act252, "Act252"}};
    EXPECT_EQ(static_cast<int>(DayCounter::UNDEF), 0);
    TessrinTest::expectNameTable(table, 1, DayCounter::toString, DayCounter::fromString);
    for (const auto& entry : table) {
        EXPECT_EQ(DayCounter(entry.first).getType(), entry.first);
    }
    for (const std::int32_t n : {-1, 7, 256, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()}) {
        const auto type = static_cast<DayCounter::Type>(n);
        EXPECT_RAISES(DayCounter{type}, "Exception Unknown daycounter type");
        EXPECT_RAISES(DayCounter::toString(type), "Exception Error: unknown Finance::DayCounter type " + std::to_string(n));
        DayCounter dc(DayCounter::Act252);
        EXPECT_RAISES(dc.set(type), "Exception Unknown daycounter type");
        EXPECT_EQ(dc.getType(), DayCounter::Act252);
    }
}

TEST(DayCounterTest, PersistsAsSharedNameOnce) {
    auto dc = std::make_shared<const DayCounter>(DayCounter::ThirtyE360);
    std::stringstream ss;
    {
        cereal::JSONOutputArchive ar(ss);
        ar(cereal::make_nvp("a", dc), cereal::make_nvp("b", dc));
    }
    const std::string json = ss.str();
    EXPECT_NE(json.find("\"polymorphic_id\": 1073741824"), std::string::npos);
    EXPECT_NE(json.find("\"dc\": \"30E360\""), std::string::npos);
    EXPECT_EQ(json.find("\"dc\"", json.find("\"dc\"") + 1), std::string::npos);
    std::shared_ptr<const DayCounter> a, b;
    {
        cereal::JSONInputArchive ar(ss);
        ar(cereal::make_nvp("a", a), cereal::make_nvp("b", b));
    }
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getType(), DayCounter::ThirtyE360);
    EXPECT_EQ(a.get(), b.get());

    EXPECT_EQ(TessrinTest::binaryRoundTrip(dc)->getType(), DayCounter::ThirtyE360);

    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_THROW(TessrinTest::fromJsonText<std::shared_ptr<const DayCounter>>(
                     "{\"v\": {\"polymorphic_id\": 1073741824, \"ptr_wrapper\": {\"id\": 2147483649, \"data\": "
                     "{\"cereal_class_version\": 0, \"dc\": \"Act999\"}}}}"),
                 std::runtime_error);
}

}  // namespace DayCounterTestUnit
}  // namespace
