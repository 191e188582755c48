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

void BootstrapSwap::getQuoteForm(const boost::posix_time::ptime& calcDate, const Curves& curves,
                                 const std::string& curveId, BootstrapQuoteForm& form) const {
    form.reset(calcDate);
    const auto spec = specAs<InterestRateSwapSpecification>("InterestRateSwapSpecification");
    const DiscountCurve* discount = formCurve(CRV_DISCOUNT, curves, curveId);
    const DiscountCurve* forward = formCurve(CRV_FORWARD, curves, curveId);
    const auto floatLeg = spec->getFloatLeg();
    const auto fixedLeg = spec->getFixedLeg();
    if (!floatLeg || !fixedLeg) return form.refuse();
    // The floating leg's value over the fixed leg's value at rate 1.
    form.addLeg(*floatLeg, discount, forward, 1.0);
    form.addAnnuity(*fixedLeg, discount);
}

}  // namespace Finance
}  // namespace Zureduzad
