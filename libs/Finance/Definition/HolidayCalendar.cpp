#include "Finance/Definition/HolidayCalendar.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include "Utilities/DateArithmetic.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {
// No real calendar has a year without a business day.
const int kMaxConsecutiveHolidays = 366;
}  // namespace

boost::gregorian::date HolidayCalendar::addBusinessDays(const boost::gregorian::date& d, int n) const {
    using Utilities::DateArithmetic;
    if (n == 0) return d;
    const auto noBusinessDay = [&] {
        ZUR_THROW("Calendar " << objId_ << " has no business day within " << kMaxConsecutiveHolidays << " days of "
                              << boost::gregorian::to_iso_extended_string(d));
    };
    if (d.is_special()) {
        // Day steps keep a special date; the calendar is still asked, so that
        // its error on such a date comes through.
        if (isHoliday(d)) noBusinessDay();
        return d;
    }
    // n business days lie at least n calendar days away: a target beyond the
    // calendar raises the year error before any step is taken.
    DateArithmetic::addDays(d, n);
    const int step = n > 0 ? 1 : -1;
    const long count = n > 0 ? static_cast<long>(n) : -static_cast<long>(n);
    boost::gregorian::date current = d;
    for (long i = 0; i < count; ++i) {
        current = DateArithmetic::addDays(current, step);
        int skipped = 0;
        while (isHoliday(current)) {
            if (++skipped > kMaxConsecutiveHolidays) noBusinessDay();
            current = DateArithmetic::addDays(current, step);
        }
    }
    return current;
}

}  // namespace Finance
}  // namespace Zureduzad
