#include "Finance/Calibration/BootstrapBasisSwap.h"

#include "Finance/Pricing/InterestRateSwapPricer.h"
#include "Finance/Specification/InterestRateBasisSwapSpecification.h"

namespace Zureduzad {
namespace Finance {

const std::string BootstrapBasisSwap::CRV_DISCOUNT = "discount";
const std::string BootstrapBasisSwap::CRV_FORWARD_PAY = "forward_pay";
const std::string BootstrapBasisSwap::CRV_FORWARD_RECEIVE = "forward_receive";

double BootstrapBasisSwap::getQuote(const boost::posix_time::ptime& calcDate, Curves curves) const {
    const auto spec = specAs<InterestRateBasisSwapSpecification>("InterestRateBasisSwapSpecification");
    const CurvesById curvesById = byId(curves);
    return InterestRateSwapPricer::computeBasisSpread(
        calcDate, getCurve(CRV_DISCOUNT, curvesById), getCurve(CRV_FORWARD_RECEIVE, curvesById),
        getCurve(CRV_FORWARD_PAY, curvesById), spec->getReceiveLeg(), spec->getPayLeg(), spec->getSpreadLeg(),
        noFixings(), defaultSwapParameter());
}

}  // namespace Finance
}  // namespace Zureduzad
