#include "Finance/MarketData/SwaptionVolatilityCube.h"

#include "Finance/MarketData/RatesVolatilityMembers.h"

namespace Zureduzad {
namespace Finance {

SwaptionVolatilityCube::SwaptionVolatilityCube() = default;

SwaptionVolatilityCube::SwaptionVolatilityCube(
    const std::string& objId, const boost::posix_time::ptime& refDate, VolatilityType volatilityType,
    const std::shared_ptr<const DayCounter>& dc, const std::shared_ptr<const SwapCurve>& swapCurve,
    const std::shared_ptr<const RatesVolatilityCubeParametrization>& volParam)
    : AbstractSwaptionVolatilityCube(objId, refDate),
      volatilityType_(volatilityType),
      swapCurve_(swapCurve),
      dc_(dc),
      volParam_(volParam) {
    checkMembers();
}

SwaptionVolatilityCube::~SwaptionVolatilityCube() = default;

std::string SwaptionVolatilityCube::getClassName() const { return "SwaptionVolatilityCube"; }

void SwaptionVolatilityCube::checkMembers() const {
    RatesVolatilityMembers::check(*this, dc_, swapCurve_, "swap curve", volatilityType_, volParam_);
}

double SwaptionVolatilityCube::calcImpliedVol(double ttm, double tenor, double strike, double forward) const {
    return RatesVolatilityMembers::present(*this, volParam_, "parametrization")
        .calcImpliedVol(ttm, tenor, strike, forward);
}

}  // namespace Finance
}  // namespace Zureduzad
