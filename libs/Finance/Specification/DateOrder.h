// A total order of date-times for the products: minus infinity, the ordinary
// date-times, not-a-date-time, plus infinity. The date library itself leaves
// not-a-date-time unordered.
#pragma once

#include <cstdint>
#include <limits>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace Zureduzad {
namespace Finance {

inline std::int64_t dateOrderKey(const boost::posix_time::ptime& t) {
    if (t.is_neg_infinity()) return std::numeric_limits<std::int64_t>::min();
    if (t.is_pos_infinity()) return std::numeric_limits<std::int64_t>::max();
    if (t.is_not_a_date_time()) return std::numeric_limits<std::int64_t>::max() - 1;
    static const boost::posix_time::ptime origin(boost::gregorian::date(1400, 1, 1));
    return (t - origin).ticks();
}

inline bool dateBefore(const boost::posix_time::ptime& a, const boost::posix_time::ptime& b) {
    return dateOrderKey(a) < dateOrderKey(b);
}

}  // namespace Finance
}  // namespace Zureduzad
