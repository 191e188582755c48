#include "Finance/Calibration/BootstrapDeposit.h"

#include "Finance/Pricing/DepositPricer.h"
#include "Finance/Specification/DepositSpecification.h"

namespace Zureduzad {
namespace Finance {

const std::string BootstrapDeposit::CRV_DISCOUNT = "discount";

double BootstrapDeposit::getQuote(const boost::posix_time::ptime& calcDate, Curves curves) const {
    const auto spec = specAs<DepositSpecification>("DepositSpecification");
    const CurvesById curvesById = byId(curves);
    return DepositPricer::impliedSimplyCompoundedRate(calcDate, getCurve(CRV_DISCOUNT, curvesById), nullptr, spec);
}

}  // namespace Finance
}  // namespace Zureduzad
