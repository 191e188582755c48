#include "Finance/Definition/FixingMap.h"

#include <limits>

namespace Zureduzad {
namespace Finance {

double FixingMap::getFixing(const std::string& id, const boost::posix_time::ptime& date) const {
    const auto entry = fixings_.find(id);
    if (entry == fixings_.end()) return std::numeric_limits<double>::quiet_NaN();
    const auto& dates = entry->second.first;
    const auto& values = entry->second.second;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        // A date beyond the stored values (possible only in a read archive) has no fixing.
        if (dates[i] == date) return i < values.size() ? values[i] : std::numeric_limits<double>::quiet_NaN();
    }
    return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace Finance
}  // namespace Zureduzad
