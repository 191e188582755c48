// The order of date-times by their 64-bit count, special values included:
// -infinity < every ordinary date-time < not-a-date-time < +infinity. The date
// library's own comparison does not order not-a-date-time.
#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

namespace Zureduzad {
namespace Utilities {

// Place of a date-time among the four groups above: 0 to 3.
inline int countRank(const boost::posix_time::ptime& t) {
    if (t.is_neg_infinity()) return 0;
    if (t.is_not_a_date_time()) return 2;
    if (t.is_pos_infinity()) return 3;
    return 1;
}

// a before b in the order of the counts.
inline bool earlierByCount(const boost::posix_time::ptime& a, const boost::posix_time::ptime& b) {
    if (!a.is_special() && !b.is_special()) return a < b;
    const int ra = countRank(a), rb = countRank(b);
    return ra != rb ? ra < rb : (ra == 1 && a < b);
}

}  // namespace Utilities
}  // namespace Zureduzad
