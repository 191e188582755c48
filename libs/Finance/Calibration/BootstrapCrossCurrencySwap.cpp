#include "Finance/Calibration/BootstrapCrossCurrencySwap.h"

#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/Pricing/InterestRateSwapPricer.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

const std::string BootstrapCrossCurrencySwap::CRV_DISCOUNT_FLAT = "discount_flat";
const std::string BootstrapCrossCurrencySwap::CRV_FORWARD_FLAT = "forward_flat";
const std::string BootstrapCrossCurrencySwap::CRV_DISCOUNT_SPREAD = "discount_spread";
const std::string BootstrapCrossCurrencySwap::CRV_FORWARD_SPREAD = "forward_spread";

void BootstrapCrossCurrencySwap::validate() const {
    if (!std::dynamic_pointer_cast<const InterestRateSwapSpecification>(spec_)) ZUR_THROW("Cannot cast to swap spec");
}

double BootstrapCrossCurrencySwap::getQuote(const boost::posix_time::ptime& calcDate, Curves curves) const {
    validate();
    const auto spec = std::static_pointer_cast<const InterestRateSwapSpecification>(spec_);
    const auto discountFlat = findCurve(curveIdOf(CRV_DISCOUNT_FLAT), curves);
    const auto forwardFlat = findCurve(curveIdOf(CRV_FORWARD_FLAT), curves);
    const auto discountSpread = findCurve(curveIdOf(CRV_DISCOUNT_SPREAD), curves);
    const auto forwardSpread = findCurve(curveIdOf(CRV_FORWARD_SPREAD), curves);
    // The spread leg's notional resets at the FX forward (spread currency per
    // flat currency); on a spot of 1 both legs are valued per unit of spot.
    const auto fx = std::make_shared<const FxForwardCurve>(calcDate, 1.0, discountSpread, discountFlat, nullptr);
    return InterestRateSwapPricer::computeSwapSpread(calcDate, discountFlat, forwardFlat, nullptr, discountSpread,
                                                     forwardSpread, fx, spec->getPayLeg(), spec->getReceiveLeg(),
                                                     noFixings(), defaultSwapParameter(), 1.0, 1.0);
}

}  // namespace Finance
}  // namespace Zureduzad
