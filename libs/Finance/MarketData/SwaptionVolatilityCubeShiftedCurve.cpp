#include "Finance/MarketData/SwaptionVolatilityCubeShiftedCurve.h"

#include "Finance/MarketData/RatesVolatilityMembers.h"

namespace Zureduzad {
namespace Finance {

SwaptionVolatilityCubeShiftedCurve::SwaptionVolatilityCubeShiftedCurve() = default;

SwaptionVolatilityCubeShiftedCurve::SwaptionVolatilityCubeShiftedCurve(
    const std::shared_ptr<const AbstractSwaptionVolatilityCube>& baseVolaCube,
    const std::shared_ptr<const SwapCurve>& swapCurve)
    : AbstractSwaptionVolatilityCube(baseVolaCube ? baseVolaCube->getObjectId() : std::string(),
                                     baseVolaCube ? baseVolaCube->getRefDate() : boost::posix_time::ptime()),
      baseVolaCube_(baseVolaCube),
      swapCurve_(swapCurve) {
    checkMembers();
}

SwaptionVolatilityCubeShiftedCurve::~SwaptionVolatilityCubeShiftedCurve() = default;

std::string SwaptionVolatilityCubeShiftedCurve::getClassName() const { return "SwaptionVolatilityCubeShiftedCurve"; }

const AbstractSwaptionVolatilityCube& SwaptionVolatilityCubeShiftedCurve::base() const {
    return RatesVolatilityMembers::present(*this, baseVolaCube_, "base cube");
}

void SwaptionVolatilityCubeShiftedCurve::checkMembers() const {
    base();
    RatesVolatilityMembers::present(*this, swapCurve_, "swap curve");
}

VolatilityType SwaptionVolatilityCubeShiftedCurve::getVolatilityType() const { return base().getVolatilityType(); }

const std::shared_ptr<const DayCounter>& SwaptionVolatilityCubeShiftedCurve::getDayCounter() const {
    return base().getDayCounter();
}

double SwaptionVolatilityCubeShiftedCurve::calcImpliedVol(double ttm, double tenor, double strike,
                                                          double forward) const {
    return base().calcImpliedVol(ttm, tenor, strike, forward);
}

}  // namespace Finance
}  // namespace Zureduzad
