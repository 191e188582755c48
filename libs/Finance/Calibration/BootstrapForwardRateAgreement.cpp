#include "Finance/Calibration/BootstrapForwardRateAgreement.h"

#include "Finance/Pricing/ForwardRateAgreementPricer.h"
#include "Finance/Specification/ForwardRateAgreementSpecification.h"

namespace Zureduzad {
namespace Finance {

const std::string BootstrapForwardRateAgreement::CRV_FORWARD = "forward";

double BootstrapForwardRateAgreement::getQuote(const boost::posix_time::ptime& calcDate, Curves curves) const {
    const auto spec = specAs<ForwardRateAgreementSpecification>("ForwardRateAgreementSpecification");
    return ForwardRateAgreementPricer::computeFairRate(calcDate, spec, findCurve(curveIdOf(CRV_FORWARD), curves));
}

}  // namespace Finance
}  // namespace Zureduzad
