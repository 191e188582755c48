#include "Utilities/DateArithmetic.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

namespace Zureduzad {
namespace Utilities {

using boost::gregorian::date;

namespace {
constexpr std::int64_t kFirstYear = 1400;
constexpr std::int64_t kLastYear = 9999;

std::int64_t firstDayNumber() {
    static const std::int64_t n = date(1400, 1, 1).day_number();
    return n;
}
std::int64_t lastDayNumber() {
    static const std::int64_t n = date(9999, 12, 31).day_number();
    return n;
}

[[noreturn]] void raiseYearRange() { throw boost::gregorian::bad_year(); }

// Floor division by a positive divisor.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

date DateArithmetic::addMonths(const date& d, std::int64_t n) {
    if (d.is_special()) raiseYearRange();
    // The target year decides; within it the offset fits boost's int count.
    if (n > 12 * (kLastYear - kFirstYear + 1) || n < -12 * (kLastYear - kFirstYear + 1)) raiseYearRange();
    const std::int64_t monthIndex = static_cast<std::int64_t>(d.year()) * 12 + (d.month() - 1) + n;
    const std::int64_t year = floorDiv(monthIndex, 12);
    if (year < kFirstYear || year > kLastYear) raiseYearRange();
    return d + boost::gregorian::months(static_cast<int>(n));
}

date DateArithmetic::addDays(const date& d, std::int64_t n) {
    if (d.is_special()) return d;
    const std::int64_t current = d.day_number();
    // Either bound decides before the sum is formed, so it cannot overflow.
    if (n > lastDayNumber() - current || n < firstDayNumber() - current) raiseYearRange();
    return d + boost::gregorian::days(static_cast<long>(n));
}

boost::posix_time::ptime DateArithmetic::addDays(const boost::posix_time::ptime& t, std::int64_t n) {
    if (t.is_special()) return t;
    return boost::posix_time::ptime(addDays(t.date(), n), t.time_of_day());
}

std::int64_t DateArithmetic::times(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) raiseYearRange();
    return product;
}

}  // namespace Utilities
}  // namespace Zureduzad
