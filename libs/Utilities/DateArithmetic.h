// Calendar arithmetic that stays within the dates the library represents.
//
// boost date_time keeps day numbers in 32 bits, time counts in 64 bits and
// month offsets in a short year field, and none of them is checked when a
// large count is added: the sum wraps into a wrong ordinary date, or into a
// special value. These operations compute the target in 64 bits first and
// raise boost's year-range error (boost::gregorian::bad_year, "Year is out of
// valid range: 1400..9999") when it leaves the years 1400 to 9999.
#pragma once

#include <cstdint>

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/date_time/posix_time/ptime.hpp>

namespace Zureduzad {
namespace Utilities {

class DateArithmetic {
public:
    DateArithmetic() = delete;

    // d moved by n months with boost's month rule (the day of month kept,
    // lowered to a shorter month's end, and a month end kept at month end).
    // A special date raises the year error, as boost's month step does.
    static boost::gregorian::date addMonths(const boost::gregorian::date& d, std::int64_t n);
    // d moved by n days; special dates stay as they are.
    static boost::gregorian::date addDays(const boost::gregorian::date& d, std::int64_t n);
    // The date part moved by n days, the time of day kept; special values stay.
    static boost::posix_time::ptime addDays(const boost::posix_time::ptime& t, std::int64_t n);

    // a * b, raising the year error when the product leaves 64 bits: a count
    // that large leaves the calendar anyway.
    static std::int64_t times(std::int64_t a, std::int64_t b);
};

}  // namespace Utilities
}  // namespace Zureduzad
