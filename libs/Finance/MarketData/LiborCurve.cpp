#include "Finance/MarketData/LiborCurve.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Utils/ScheduleGenerator.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::gregorian::date;
using boost::posix_time::ptime;

LiborCurve::LiborCurve() = default;

LiborCurve::LiborCurve(const std::string& objId, const ptime& refDate, const std::shared_ptr<const DiscountCurve>& curve,
                       const std::shared_ptr<const LiborIndex>& liborIndex)
    : MarketDataObject(objId, refDate), liborIndex_(liborIndex), curve_(curve) {
    ZUR_REQUIRE(curve_, "LiborCurve " << objId_ << ": the discount curve must not be empty");
    ZUR_REQUIRE(liborIndex_, "LiborCurve " << objId_ << ": the Libor index must not be empty");
}

LiborCurve::~LiborCurve() = default;

std::string LiborCurve::getClassName() const { return "LiborCurve"; }

Utilities::ObjectType::Enum LiborCurve::getObjectType() const { return Utilities::ObjectType::LIBOR_CURVE; }

const DiscountCurve& LiborCurve::curve() const {
    if (!curve_) ZUR_THROW("LiborCurve " << objId_ << " has no discount curve");
    return *curve_;
}

const LiborIndex& LiborCurve::index() const {
    if (!liborIndex_) ZUR_THROW("LiborCurve " << objId_ << " has no Libor index");
    return *liborIndex_;
}

double LiborCurve::getLiborRate(const ptime& calcDate, const date& startDate, const date& endDate,
                                const DayCounter& dayCounter) const {
    const ptime start(startDate), end(endDate);
    const double yf = dayCounter.yf(start, end);
    const double forwardFactor = curve().valueFwd(calcDate, start, end);
    if (yf == 0.0)
        ZUR_THROW("Libor period from " << boost::gregorian::to_iso_string(startDate) << " to "
                                       << boost::gregorian::to_iso_string(endDate) << " has a year fraction of 0");
    return (1.0 / forwardFactor - 1.0) / yf;
}

date LiborCurve::getLiborEndDate(const date& startDate) const {
    const LiborIndex& idx = index();
    date end = idx.period_.calcBoostEndDate(startDate);
    ScheduleGenerator::rollDate(end, idx.holidays_, idx.roll_, startDate);
    return end;
}

double LiborCurve::getLiborRate(const ptime& calcDate, const date& fixingDate) const {
    const LiborIndex& idx = index();
    if (!idx.dc_) ZUR_THROW("LiborIndex " << idx.getObjectId() << " has no day counter");
    return getLiborRate(calcDate, fixingDate, getLiborEndDate(fixingDate), *idx.dc_);
}

}  // namespace Finance
}  // namespace Zureduzad
