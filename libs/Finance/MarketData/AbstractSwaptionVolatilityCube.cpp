#include "Finance/MarketData/AbstractSwaptionVolatilityCube.h"

#include "Finance/MarketData/SwapCurve.h"
#include "Finance/MarketData/RatesVolatilityMembers.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

AbstractSwaptionVolatilityCube::AbstractSwaptionVolatilityCube() = default;

AbstractSwaptionVolatilityCube::AbstractSwaptionVolatilityCube(const std::string& objId, const ptime& refDate)
    : MarketDataObject(objId, refDate) {}

AbstractSwaptionVolatilityCube::~AbstractSwaptionVolatilityCube() = default;

std::string AbstractSwaptionVolatilityCube::getClassName() const { return "AbstractSwaptionVolatilityCube"; }

Utilities::ObjectType::Enum AbstractSwaptionVolatilityCube::getObjectType() const {
    return Utilities::ObjectType::SWAPTION_VOLATILITY;
}

double AbstractSwaptionVolatilityCube::calcImpliedVol(const ptime& calcDate, const ptime& expiry,
                                                      const ptime& startDate, const ptime& endDate,
                                                      double strike) const {
    const DayCounter& dc = RatesVolatilityMembers::present(*this, getDayCounter(), "day counter");
    const double ttm = dc.yf(calcDate, expiry);
    const double tenor = dc.yf(startDate, endDate);
    const double forward = RatesVolatilityMembers::present(*this, getSwapCurve(), "swap curve")
                               .getSwapRateAndAnnuity(calcDate, startDate.date(), endDate.date())
                               .first;
    return calcImpliedVol(ttm, tenor, strike, forward);
}

double AbstractSwaptionVolatilityCube::calcImpliedVol(const ptime& calcDate, const ptime& expiry,
                                                      const Utilities::Period& tenor, double strike) const {
    const DayCounter& dc = RatesVolatilityMembers::present(*this, getDayCounter(), "day counter");
    const double ttm = dc.yf(calcDate, expiry);
    const double tenorYf = dc.yf(expiry, tenor.calcBoostEndDate(expiry));
    const double forward = RatesVolatilityMembers::present(*this, getSwapCurve(), "swap curve")
                               .getSwapRateAndAnnuity(calcDate, expiry.date(), tenor)
                               .first;
    return calcImpliedVol(ttm, tenorYf, strike, forward);
}

}  // namespace Finance
}  // namespace Zureduzad
