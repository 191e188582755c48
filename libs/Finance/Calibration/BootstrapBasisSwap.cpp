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

void BootstrapBasisSwap::getQuoteForm(const boost::posix_time::ptime& calcDate, const Curves& curves,
                                      const std::string& curveId, BootstrapQuoteForm& form) const {
    form.reset(calcDate);
    const auto spec = specAs<InterestRateBasisSwapSpecification>("InterestRateBasisSwapSpecification");
    const DiscountCurve* discount = formCurve(CRV_DISCOUNT, curves, curveId);
    const DiscountCurve* receive = formCurve(CRV_FORWARD_RECEIVE, curves, curveId);
    const DiscountCurve* pay = formCurve(CRV_FORWARD_PAY, curves, curveId);
    if (!spec->getReceiveLeg() || !spec->getPayLeg() || !spec->getSpreadLeg()) return form.refuse();
    // (receive leg - pay leg) over the spread leg's value at rate 1.
    form.addLeg(*spec->getReceiveLeg(), discount, receive, 1.0);
    form.addLeg(*spec->getPayLeg(), discount, pay, -1.0);
    form.addAnnuity(*spec->getSpreadLeg(), discount);
}

}  // namespace Finance
}  // namespace Zureduzad
