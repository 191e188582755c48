#include "Finance/Definition/HolidayCalendar.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {
// No real calendar has a year without a business day.
const int kMaxConsecutiveHolidays = 366;
}  // namespace

boost::gregorian::date HolidayCalendar::addBusinessDays(const boost::gregorian::date& d, int n) const {
    if (n == 0) return d;
    const boost::gregorian::date_duration step(n > 0 ? 1 : -1);
    const long count = n > 0 ? static_cast<long>(n) : -static_cast<long>(n);
    boost::gregorian::date current = d;
    for (long i = 0; i < count; ++i) {
        current += step;
        int skipped = 0;
        while (isHoliday(current)) {
            if (++skipped > kMaxConsecutiveHolidays) {
                ZUR_THROW("Calendar " << objId_ << " has no business day within " << kMaxConsecutiveHolidays
                                      << " days of " << boost::gregorian::to_iso_extended_string(d));
            }
            current += step;
        }
    }
    return current;
}

}  // namespace Finance
}  // namespace Zureduzad
