#include "Finance/Definition/FixingMap.h"

#include <cmath>
#include <iomanip>
#include <limits>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/ValuationDateRule.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

double FixingMap::getFixing(const std::string& id, const boost::posix_time::ptime& date) const {
    double found = std::numeric_limits<double>::quiet_NaN();
    const auto entry = fixings_.find(id);
    if (entry == fixings_.end()) return found;
    const auto& dates = entry->second.first;
    const auto& values = entry->second.second;
    std::size_t foundAt = 0;
    // A date beyond the stored values (possible only in a read archive) has no fixing.
    for (std::size_t i = 0; i < dates.size() && i < values.size(); ++i) {
        if (std::isnan(values[i]) || !ValuationDateRule::isSameDay(dates[i], date)) continue;
        if (std::isnan(found)) {
            found = values[i];
            foundAt = i;
        } else if (values[i] != found) {
            ZUR_THROW("Two different fixings of " << id << " on " << boost::gregorian::to_iso_extended_string(date.date())
                                                  << ": " << std::setprecision(15) << found << " at "
                                                  << boost::posix_time::to_simple_string(dates[foundAt].time_of_day())
                                                  << " and " << values[i] << " at "
                                                  << boost::posix_time::to_simple_string(dates[i].time_of_day())
                                                  << "; a rate fixes once a day, keep one row of that day");
        }
    }
    return found;
}

}  // namespace Finance
}  // namespace Zureduzad
