#include "Finance/MarketData/MarketDataObject.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/DateTimeOrder.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

MarketDataObject::MarketDataObject() : validFrom_(boost::posix_time::not_a_date_time), validTo_(boost::posix_time::not_a_date_time) {}

MarketDataObject::MarketDataObject(const std::string& objId, const ptime& refDate)
    : BaseObject(objId), validFrom_(refDate), validTo_(maxValidTo()) {}

MarketDataObject::~MarketDataObject() = default;

ptime MarketDataObject::maxValidTo() {
    return ptime(boost::gregorian::date(9999, 12, 31),
                 boost::posix_time::hours(24) - boost::posix_time::microseconds(1));
}

bool MarketDataObject::isValid(const ptime& date) const {
    if (!Utilities::earlierByCount(date, validFrom_) && Utilities::earlierByCount(date, validTo_)) return true;
    ZUR_LOG(DEBUG) << "Object has validFrom date " << validFrom_ << " but calcDate is " << date;
    return false;
}

}  // namespace Finance
}  // namespace Zureduzad
