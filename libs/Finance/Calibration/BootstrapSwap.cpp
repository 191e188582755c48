#include "Finance/Calibration/BootstrapSwap.h"

#include "Finance/Pricing/InterestRateSwapPricer.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"

namespace Zureduzad {
namespace Finance {

const std::string BootstrapSwap::CRV_DISCOUNT = "discount";
const std::string BootstrapSwap::CRV_FORWARD = "forward";

double BootstrapSwap::getQuote(const boost::posix_time::ptime& calcDate, Curves curves) const {
    const auto spec = specAs<InterestRateSwapSpecification>("InterestRateSwapSpecification");
    const CurvesById curvesById = byId(curves);
    return InterestRateSwapPricer::computeSwapRate(calcDate, getCurve(CRV_DISCOUNT, curvesById),
                                                   getCurve(CRV_FORWARD, curvesById), spec->getFloatLeg(),
                                                   spec->getFixedLeg(), noFixings(), defaultSwapParameter());
}

}  // namespace Finance
}  // namespace Zureduzad
