#include "Finance/MarketData/CapletVolatilitySurface.h"

#include "Finance/MarketData/RatesVolatilityMembers.h"

namespace Zureduzad {
namespace Finance {

CapletVolatilitySurface::CapletVolatilitySurface() = default;

CapletVolatilitySurface::CapletVolatilitySurface(
    const std::string& objId, const boost::posix_time::ptime& refDate, VolatilityType volatilityType,
    const std::shared_ptr<const DayCounter>& dc, const std::shared_ptr<const LiborCurve>& liborCurve,
    const std::shared_ptr<const RatesVolatilitySurfaceParametrization>& volParam)
    : AbstractCapletVolatilitySurface(objId, refDate),
      volatilityType_(volatilityType),
      liborCurve_(liborCurve),
      dc_(dc),
      volParam_(volParam) {
    checkMembers();
}

CapletVolatilitySurface::~CapletVolatilitySurface() = default;

std::string CapletVolatilitySurface::getClassName() const { return "CapletVolatilitySurface"; }

void CapletVolatilitySurface::checkMembers() const {
    RatesVolatilityMembers::check(*this, dc_, liborCurve_, "Libor curve", volatilityType_, volParam_);
}

double CapletVolatilitySurface::calcImpliedVol(double ttm, double strike, double forward) const {
    return RatesVolatilityMembers::present(*this, volParam_, "parametrization").calcImpliedVol(ttm, strike, forward);
}

}  // namespace Finance
}  // namespace Zureduzad
