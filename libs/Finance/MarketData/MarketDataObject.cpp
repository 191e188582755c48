#include "Finance/MarketData/MarketDataObject.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

// Place of a date-time in the order of its 64-bit count: -infinity, ordinary
// date-times, not-a-date-time, +infinity.
int specialRank(const ptime& t) {
    if (t.is_neg_infinity()) return 0;
    if (t.is_not_a_date_time()) return 2;
    if (t.is_pos_infinity()) return 3;
    return 1;
}

bool before(const ptime& a, const ptime& b) {
    if (!a.is_special() && !b.is_special()) return a < b;
    const int ra = specialRank(a), rb = specialRank(b);
    return ra != rb ? ra < rb : (ra == 1 && a < b);
}

}  // namespace

MarketDataObject::MarketDataObject() : validFrom_(boost::posix_time::not_a_date_time), validTo_(boost::posix_time::not_a_date_time) {}

MarketDataObject::MarketDataObject(const std::string& objId, const ptime& refDate)
    : BaseObject(objId), validFrom_(refDate), validTo_(maxValidTo()) {}

MarketDataObject::~MarketDataObject() = default;

ptime MarketDataObject::maxValidTo() {
    return ptime(boost::gregorian::date(9999, 12, 31),
                 boost::posix_time::hours(24) - boost::posix_time::microseconds(1));
}

bool MarketDataObject::isValid(const ptime& date) const {
    if (!before(date, validFrom_) && before(date, validTo_)) return true;
    ZUR_LOG(DEBUG) << "Object has validFrom date " << validFrom_ << " but calcDate is " << date;
    return false;
}

}  // namespace Finance
}  // namespace Zureduzad
