#include "Finance/Definition/Period.h"

#include <cstdint>
#include <locale>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/lexical_cast.hpp>

#include "Utilities/DateArithmetic.h"
#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Utilities {

Period::Period(Enum frequency) {
    switch (frequency) {
        case Annual: years_ = 1; break;
        case SemiAnnual: months_ = 6; break;
        case Quarterly: months_ = 3; break;
        case Monthly: months_ = 1; break;
        case Daily: days_ = 1; break;
        default: ZUR_THROW("Error: unknown frequency " << static_cast<std::int32_t>(frequency));
    }
}

Period::Enum Period::fromString(const std::string& text) {
    const std::string upper = boost::algorithm::to_upper_copy(text, std::locale());
    if (upper == "A") return Annual;
    if (upper == "SA") return SemiAnnual;
    if (upper == "Q") return Quarterly;
    if (upper == "M") return Monthly;
    if (upper == "D") return Daily;
    ZUR_THROW("Conversion to Frequency was not possible for \"" << text << "\"" << acceptedValues({"A", "SA", "Q", "M", "D"}, true));
}

Period Period::buildFromString(const std::string& text) {
    if (text.size() < 2) ZUR_THROW("Error: unknown period " << text);
    // A number part that is no 32-bit integer fails with the conversion's own error.
    const std::int32_t n = boost::lexical_cast<std::int32_t>(text.substr(0, text.size() - 1));
    switch (text.back()) {
        case 'Y': case 'y': return Period(n, 0, 0);
        case 'M': case 'm': return Period(0, n, 0);
        case 'W': case 'w':
            // Seven days per week must still fit the day count.
            if (n > INT32_MAX / 7 || n < INT32_MIN / 7) ZUR_THROW("Error: unknown period " << text);
            return Period(0, 0, 7 * n);
        case 'D': case 'd': return Period(0, 0, n);
        default: ZUR_THROW("Error: unknown period " << text);
    }
}

boost::gregorian::date Period::calcBoostEndDate(const boost::gregorian::date& start) const {
    // Counts in 64 bits, checked against the calendar before boost adds them.
    const boost::gregorian::date afterYears = DateArithmetic::addMonths(start, 12 * static_cast<std::int64_t>(years_));
    const boost::gregorian::date afterMonths = DateArithmetic::addMonths(afterYears, months_);
    return DateArithmetic::addDays(afterMonths, days_);
}

boost::posix_time::ptime Period::calcBoostEndDate(const boost::posix_time::ptime& start) const {
    return boost::posix_time::ptime(calcBoostEndDate(start.date()), start.time_of_day());
}

}  // namespace Utilities
}  // namespace Zureduzad
