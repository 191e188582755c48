#include "Finance/MarketData/AbstractCapletVolatilitySurface.h"

#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/RatesVolatilityMembers.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

AbstractCapletVolatilitySurface::AbstractCapletVolatilitySurface() = default;

AbstractCapletVolatilitySurface::AbstractCapletVolatilitySurface(const std::string& objId, const ptime& refDate)
    : MarketDataObject(objId, refDate) {}

AbstractCapletVolatilitySurface::~AbstractCapletVolatilitySurface() = default;

std::string AbstractCapletVolatilitySurface::getClassName() const { return "AbstractCapletVolatilitySurface"; }

Utilities::ObjectType::Enum AbstractCapletVolatilitySurface::getObjectType() const {
    return Utilities::ObjectType::CAPLET_VOLATILITY;
}

double AbstractCapletVolatilitySurface::calcImpliedVol(const ptime& calcDate, const ptime& expiry,
                                                       double strike) const {
    const double ttm = RatesVolatilityMembers::present(*this, getDayCounter(), "day counter").yf(calcDate, expiry);
    const double forward =
        RatesVolatilityMembers::present(*this, getLiborCurve(), "Libor curve").getLiborRate(calcDate, expiry.date());
    return calcImpliedVol(ttm, strike, forward);
}

double AbstractCapletVolatilitySurface::calcImpliedVol(const ptime& calcDate, const ptime& expiry,
                                                       const ptime& startDate, const ptime& endDate,
                                                       std::shared_ptr<const DayCounter> dayCounter,
                                                       double strike) const {
    const double ttm = RatesVolatilityMembers::present(*this, getDayCounter(), "day counter").yf(calcDate, expiry);
    RatesVolatilityMembers::present(*this, dayCounter, "day counter of the Libor period");
    const double forward = RatesVolatilityMembers::present(*this, getLiborCurve(), "Libor curve")
                               .getLiborRate(calcDate, startDate.date(), endDate.date(), *dayCounter);
    return calcImpliedVol(ttm, strike, forward);
}

}  // namespace Finance
}  // namespace Zureduzad
