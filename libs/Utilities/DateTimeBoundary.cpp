#include "Utilities/DateTimeBoundary.h"

#include <cstdlib>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/DateArithmetic.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;

namespace {
constexpr long long kMicrosPerSecond = 1000000LL;
constexpr int kCalendarFirstYear = 1400;
constexpr int kCalendarLastYear = 9999;

long long signedSum(long long h, long long m, long long s, long long micros) {
    const bool negative = h < 0 || m < 0 || s < 0 || micros < 0;
    const long long total = (std::llabs(h) * 3600 + std::llabs(m) * 60 + std::llabs(s)) * kMicrosPerSecond +
                            std::llabs(micros);
    return negative ? -total : total;
}

// The calendar fields of a special value mean nothing: `field` names the one asked for.
void requireOrdinary(const ptime& value, const char* field) {
    if (value.is_special())
        ZUR_THROW("The date-time " << DateTimeBoundary::toString(value) << " has no " << field);
}

// The calendar day, or an error that names the fields and the one out of range.
boost::gregorian::date checkedDate(int year, int month, int day) {
    const auto fail = [&](const std::string& why) {
        ZUR_THROW("Invalid date: year " << year << ", month " << month << ", day " << day << ": " << why);
    };
    if (year < kCalendarFirstYear || year > kCalendarLastYear)
        fail("the year must be from " + std::to_string(kCalendarFirstYear) + " to " + std::to_string(kCalendarLastYear));
    if (month < 1 || month > 12) fail("the month must be from 1 to 12");
    const int last = boost::gregorian::gregorian_calendar::end_of_month_day(static_cast<unsigned short>(year),
                                                                            static_cast<unsigned short>(month));
    if (day < 1 || day > last) fail("the day must be from 1 to " + std::to_string(last) + " in that month");
    return boost::gregorian::date(year, month, day);
}
}  // namespace

ptime DateTimeBoundary::makePtime(int year, int month, int day, int hour, int minute, int second) {
    const boost::gregorian::date d = checkedDate(year, month, day);
    // The time of day is checked like the day: a field out of its range is a
    // typo, not a move to another day.
    const auto fail = [&](const char* why) {
        ZUR_THROW("Invalid time of day: hour " << hour << ", minute " << minute << ", second " << second << ": "
                                               << why);
    };
    if (hour < 0 || hour > 23) fail("the hour must be from 0 to 23");
    if (minute < 0 || minute > 59) fail("the minute must be from 0 to 59");
    if (second < 0 || second > 59) fail("the second must be from 0 to 59");
    return ptime(d, time_duration(hour, minute, second));
}

time_duration DateTimeBoundary::makeDuration(int hours, int minutes, int seconds, int micros) {
    return boost::posix_time::microseconds(signedSum(hours, minutes, seconds, micros));
}

std::string DateTimeBoundary::toString(const ptime& value) {
    if (value.is_not_a_date_time()) return "not-a-date-time";
    if (value.is_pos_infinity()) return "+infinity";
    if (value.is_neg_infinity()) return "-infinity";
    return boost::posix_time::to_iso_string(value);
}

ptime DateTimeBoundary::addDays(const ptime& value, int days) {
    return DateArithmetic::addDays(value, days);
}

int DateTimeBoundary::year(const ptime& value) {
    requireOrdinary(value, "year");
    return value.date().year();
}
int DateTimeBoundary::month(const ptime& value) {
    requireOrdinary(value, "month");
    return value.date().month();
}
int DateTimeBoundary::day(const ptime& value) {
    requireOrdinary(value, "day");
    return value.date().day();
}
int DateTimeBoundary::hours(const ptime& value) { return static_cast<int>(value.time_of_day().hours()); }
int DateTimeBoundary::minutes(const ptime& value) { return static_cast<int>(value.time_of_day().minutes()); }
int DateTimeBoundary::seconds(const ptime& value) { return static_cast<int>(value.time_of_day().seconds()); }

}  // namespace Utilities
}  // namespace Zureduzad
