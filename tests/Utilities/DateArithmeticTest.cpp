#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/DateArithmetic.h"
#include "Utilities/DateTimeBoundary.h"
#include "support/ErrorText.h"
#include "support/YearRangeError.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DateArithmeticTestUnit {

using Zureduzad::Utilities::DateArithmetic;
using Zureduzad::Utilities::DateTimeBoundary;
using boost::gregorian::date;
using boost::posix_time::ptime;

namespace {
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// Days that, times the microseconds of a day, wrap a 64-bit count once:
// 2^64 / 86400000000 = 213503982.33...
constexpr std::int64_t kWrappingDays = 213503982;

ptime at(int y, int m, int d, int h = 0) { return ptime(date(y, m, d), boost::posix_time::hours(h)); }
}  // namespace

TEST(DateArithmeticTest, MonthsFollowTheMonthEndRuleWithinTheCalendar) {
    const std::tuple<date, std::int64_t, date> cases[] = {
        {date(2021, 1, 31), 1, date(2021, 2, 28)},          {date(2021, 2, 28), 1, date(2021, 3, 31)},
        {date(2020, 2, 29), 12, date(2021, 2, 28)},         {date(2021, 3, 31), -1, date(2021, 2, 28)},
        {date(2020, 1, 1), -1, date(2019, 12, 1)},          {date(2020, 1, 15), -12 * 620, date(1400, 1, 15)},
        {date(9999, 12, 31), 0, date(9999, 12, 31)},        {date(1400, 1, 1), 12 * 8600 - 1, date(9999, 12, 1)},
        {date(9999, 12, 31), -(12 * 8600 - 1), date(1400, 1, 31)}};
    for (const auto& c : cases) {
        EXPECT_EQ(DateArithmetic::addMonths(std::get<0>(c), std::get<1>(c)), std::get<2>(c))
            << std::get<0>(c) << " + " << std::get<1>(c);
    }
}

TEST(DateArithmeticTest, MonthCountsLeavingTheCalendarRaiseWhateverTheirSize) {
    const std::pair<date, std::int64_t> cases[] = {
        {date(9999, 12, 1), 1},          {date(1400, 1, 31), -1},
        {date(2020, 1, 1), 12 * kInt32Max},  // the 2147483647-year step: wrapped to 2019 in 32 bits
        {date(2020, 1, 1), kInt32Max},   {date(2020, 1, 1), kInt32Min},
        {date(2020, 1, 1), kInt64Max},   {date(2020, 1, 1), kInt64Min},
        {date(2020, 1, 1), 12 * 65536},  // a year count that a 16-bit year field wraps onto 2020
    };
    for (const auto& c : cases) {
        EXPECT_YEAR_RANGE_ERROR(DateArithmetic::addMonths(c.first, c.second)) << c.first << " + " << c.second;
    }
    // boost's month step has no answer for a special date either.
    EXPECT_YEAR_RANGE_ERROR(DateArithmetic::addMonths(date(boost::gregorian::not_a_date_time), 0));
}

TEST(DateArithmeticTest, DaysStayWithinTheCalendarAndKeepSpecialDates) {
    EXPECT_EQ(DateArithmetic::addDays(date(9999, 12, 30), 1), date(9999, 12, 31));
    EXPECT_EQ(DateArithmetic::addDays(date(1400, 1, 2), -1), date(1400, 1, 1));
    EXPECT_EQ(DateArithmetic::addDays(date(1400, 1, 1), 3141084), date(9999, 12, 31));
    EXPECT_EQ(DateArithmetic::addDays(date(2020, 3, 1), -1), date(2020, 2, 29));
    const std::pair<date, std::int64_t> outside[] = {
        {date(9999, 12, 31), 1},           {date(1400, 1, 1), -1},
        {date(1400, 1, 1), 3141085},       {date(2020, 1, 1), kInt32Max},
        {date(2020, 1, 1), kInt32Min},     {date(2020, 1, 1), kInt64Max},
        {date(2020, 1, 1), kInt64Min},
        // Minus the date's own day number: 32-bit day arithmetic lands on -infinity.
        {date(2020, 1, 1), -static_cast<std::int64_t>(date(2020, 1, 1).day_number())},
        {date(2020, 1, 1), kWrappingDays}};
    for (const auto& c : outside) {
        EXPECT_YEAR_RANGE_ERROR(DateArithmetic::addDays(c.first, c.second)) << c.first << " + " << c.second;
    }
    for (const date special : {date(boost::gregorian::not_a_date_time), date(boost::gregorian::pos_infin),
                               date(boost::gregorian::neg_infin)}) {
        EXPECT_EQ(DateArithmetic::addDays(special, kInt64Max), special);
        EXPECT_EQ(DateArithmetic::addDays(special, -5), special);
    }
}

TEST(DateArithmeticTest, DateTimesMoveTheirDateAndKeepTheTimeOfDay) {
    EXPECT_EQ(DateArithmetic::addDays(at(2020, 3, 1, 12), -1), at(2020, 2, 29, 12));
    EXPECT_EQ(DateArithmetic::addDays(at(9999, 12, 30, 23), 1), at(9999, 12, 31, 23));
    EXPECT_YEAR_RANGE_ERROR(DateArithmetic::addDays(at(2020, 1, 1), kWrappingDays));
    const ptime nadt(boost::posix_time::not_a_date_time);
    EXPECT_TRUE(DateArithmetic::addDays(nadt, 5).is_not_a_date_time());
    EXPECT_TRUE(DateArithmetic::addDays(ptime(boost::posix_time::pos_infin), -5).is_pos_infinity());
}

TEST(DateArithmeticTest, ProductsThatLeave64BitsRaise) {
    EXPECT_EQ(DateArithmetic::times(-12, kInt32Max), -12 * kInt32Max);
    EXPECT_EQ(DateArithmetic::times(kInt64Max, 1), kInt64Max);
    EXPECT_YEAR_RANGE_ERROR(DateArithmetic::times(kInt64Max, 2));
    EXPECT_YEAR_RANGE_ERROR(DateArithmetic::times(kInt64Min, -1));
    EXPECT_YEAR_RANGE_ERROR(DateArithmetic::times(kInt32Max * 12, kInt32Max * kInt32Max));
}

TEST(DateTimeBoundaryTest, AddDaysRaisesInsteadOfWrapping) {
    // 2020-01-01 plus 213503982 days used to come back as 2019-12-31 15:58:10.
    EXPECT_YEAR_RANGE_ERROR(DateTimeBoundary::addDays(at(2020, 1, 1), static_cast<int>(kWrappingDays)));
    EXPECT_YEAR_RANGE_ERROR(DateTimeBoundary::addDays(at(2020, 1, 1), -static_cast<int>(kWrappingDays)));
    for (const int days : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 106751992, -106751992,
                           2914635, -226451}) {
        EXPECT_YEAR_RANGE_ERROR(DateTimeBoundary::addDays(at(2020, 1, 1, 6), days)) << days;
    }
    EXPECT_EQ(DateTimeBoundary::addDays(at(2020, 1, 1, 6), 2914634), at(9999, 12, 31, 6));
    EXPECT_EQ(DateTimeBoundary::addDays(at(2020, 1, 1, 6), -226450), at(1400, 1, 1, 6));
    EXPECT_EQ(DateTimeBoundary::toString(DateTimeBoundary::addDays(at(2020, 3, 1, 12), -1)), "20200229T120000");
    EXPECT_EQ(DateTimeBoundary::toString(DateTimeBoundary::addDays(ptime(), std::numeric_limits<int>::max())),
              "not-a-date-time");
}

// Each time field is checked like the day: one out of its range is refused
// with its name and range, not rolled into the next or previous day.
TEST(DateTimeBoundaryTest, TimeFieldsOutOfRangeAreRefused) {
    EXPECT_EQ(DateTimeBoundary::makePtime(2024, 1, 1, 23, 59, 59), at(2024, 1, 1, 23) + boost::posix_time::seconds(3599));
    EXPECT_EQ(DateTimeBoundary::makePtime(9999, 12, 31, 0, 0, 0), at(9999, 12, 31));
    const std::tuple<int, int, int, std::string> cases[] = {
        {25, 0, 0, "hour 25, minute 0, second 0: the hour must be from 0 to 23"},
        {24, 0, 0, "hour 24, minute 0, second 0: the hour must be from 0 to 23"},
        {-5, 0, 0, "hour -5, minute 0, second 0: the hour must be from 0 to 23"},
        {0, 60, 0, "hour 0, minute 60, second 0: the minute must be from 0 to 59"},
        {0, -1, 0, "hour 0, minute -1, second 0: the minute must be from 0 to 59"},
        {0, 0, 60, "hour 0, minute 0, second 60: the second must be from 0 to 59"},
        {0, 0, -1, "hour 0, minute 0, second -1: the second must be from 0 to 59"},
    };
    for (const auto& [h, m, s, why] : cases)
        EXPECT_RAISES(DateTimeBoundary::makePtime(2024, 1, 1, h, m, s), "Exception Invalid time of day: " + why);
}

}  // namespace DateArithmeticTestUnit
}  // namespace
