#include "Finance/Calibration/BootstrapDeposit.h"

#include <cmath>

#include "Finance/Definition/DayCounter.h"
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

void BootstrapDeposit::getQuoteForm(const boost::posix_time::ptime& calcDate, const Curves& curves,
                                    const std::string& curveId, BootstrapQuoteForm& form) const {
    form.reset(calcDate);
    const auto spec = specAs<DepositSpecification>("DepositSpecification");
    const DiscountCurve* curve = formCurve(CRV_DISCOUNT, curves, curveId);
    const auto& start = spec->getStartDate();
    const auto& end = spec->getExpiry();
    const double tau = DayCounter(spec->getDayCounter()).yf(start, end);
    if (start < calcDate || end < start || !(std::fabs(tau) > 1e-10)) return form.refuse();
    form.addSimpleRate(curve, start, end, tau);
}

}  // namespace Finance
}  // namespace Zureduzad
