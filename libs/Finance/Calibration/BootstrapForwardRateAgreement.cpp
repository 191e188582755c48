#include "Finance/Calibration/BootstrapForwardRateAgreement.h"

#include <cmath>

#include "Finance/Pricing/ForwardRateAgreementPricer.h"
#include "Finance/Specification/ForwardRateAgreementSpecification.h"

namespace Zureduzad {
namespace Finance {

const std::string BootstrapForwardRateAgreement::CRV_FORWARD = "forward";

double BootstrapForwardRateAgreement::getQuote(const boost::posix_time::ptime& calcDate, Curves curves) const {
    const auto spec = specAs<ForwardRateAgreementSpecification>("ForwardRateAgreementSpecification");
    return ForwardRateAgreementPricer::computeFairRate(calcDate, spec, findCurve(curveIdOf(CRV_FORWARD), curves));
}

void BootstrapForwardRateAgreement::getQuoteForm(const boost::posix_time::ptime& calcDate, const Curves& curves,
                                                 const std::string& curveId, BootstrapQuoteForm& form) const {
    form.reset(calcDate);
    const auto spec = specAs<ForwardRateAgreementSpecification>("ForwardRateAgreementSpecification");
    const DiscountCurve* forward = formCurve(CRV_FORWARD, curves, curveId);
    const auto& start = spec->getRateStartDate();
    const auto& end = spec->getRateEndDate();
    if (!spec->getDayCounter() || start < calcDate || end < start) return form.refuse();
    const double tau = spec->getDayCounter()->yf(start, end);
    if (!(std::fabs(tau) > 0.0)) return form.refuse();
    form.addSimpleRate(forward, start, end, tau);
}

}  // namespace Finance
}  // namespace Zureduzad
