#include "Finance/MarketData/CapletVolatilitySurfaceShiftedCurve.h"

#include "Finance/MarketData/RatesVolatilityMembers.h"

namespace Zureduzad {
namespace Finance {

CapletVolatilitySurfaceShiftedCurve::CapletVolatilitySurfaceShiftedCurve() = default;

CapletVolatilitySurfaceShiftedCurve::CapletVolatilitySurfaceShiftedCurve(
    const std::shared_ptr<const AbstractCapletVolatilitySurface>& baseVolaSurface,
    const std::shared_ptr<const LiborCurve>& liborCurve)
    : AbstractCapletVolatilitySurface(baseVolaSurface ? baseVolaSurface->getObjectId() : std::string(),
                                      baseVolaSurface ? baseVolaSurface->getRefDate() : boost::posix_time::ptime()),
      baseVolaSurface_(baseVolaSurface),
      liborCurve_(liborCurve) {
    checkMembers();
}

CapletVolatilitySurfaceShiftedCurve::~CapletVolatilitySurfaceShiftedCurve() = default;

std::string CapletVolatilitySurfaceShiftedCurve::getClassName() const { return "CapletVolatilitySurfaceShiftedCurve"; }

const AbstractCapletVolatilitySurface& CapletVolatilitySurfaceShiftedCurve::base() const {
    return RatesVolatilityMembers::present(*this, baseVolaSurface_, "base surface");
}

void CapletVolatilitySurfaceShiftedCurve::checkMembers() const {
    base();
    RatesVolatilityMembers::present(*this, liborCurve_, "Libor curve");
}

VolatilityType CapletVolatilitySurfaceShiftedCurve::getVolatilityType() const { return base().getVolatilityType(); }

const std::shared_ptr<const DayCounter>& CapletVolatilitySurfaceShiftedCurve::getDayCounter() const {
    return base().getDayCounter();
}

double CapletVolatilitySurfaceShiftedCurve::calcImpliedVol(double ttm, double strike, double forward) const {
    return base().calcImpliedVol(ttm, strike, forward);
}

}  // namespace Finance
}  // namespace Zureduzad
