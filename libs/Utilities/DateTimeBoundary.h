// Date and duration operations offered to the Python host.
#pragma once

#include <string>

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/date_time/posix_time/ptime.hpp>

namespace Zureduzad {
namespace Utilities {

class DateTimeBoundary {
public:
    // Calendar day plus a time of day of whole seconds. Both are checked
    // (year 1400 to 9999, month, day of that month; hour 0 to 23, minute and
    // second 0 to 59): an error names the fields and the one out of range.
    static boost::posix_time::ptime makePtime(int year, int month, int day, int hour, int minute, int second);
    // hours:minutes:seconds plus a count of microseconds, negated when any part is negative.
    static boost::posix_time::time_duration makeDuration(int hours, int minutes, int seconds, int micros);
    // ISO basic text; special values as "not-a-date-time", "+infinity", "-infinity".
    static std::string toString(const boost::posix_time::ptime& value);
    // Moves by whole days; special values stay as they are. A result outside
    // the years 1400 to 9999 raises the year-range error.
    static boost::posix_time::ptime addDays(const boost::posix_time::ptime& value, int days);
    // The calendar fields; a special value raises an error naming it.
    static int year(const boost::posix_time::ptime& value);
    static int month(const boost::posix_time::ptime& value);
    static int day(const boost::posix_time::ptime& value);
    static int hours(const boost::posix_time::ptime& value);
    static int minutes(const boost::posix_time::ptime& value);
    static int seconds(const boost::posix_time::ptime& value);
};

}  // namespace Utilities
}  // namespace Zureduzad
