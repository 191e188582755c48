#include "Finance/MarketData/FxForwardCurve.h"

#include "Finance/MarketData/FxForwardCurveDescription.h"

namespace Zureduzad {
namespace Finance {

FxForwardCurve::FxForwardCurve() = default;

FxForwardCurve::FxForwardCurve(const boost::posix_time::ptime& refDate, double spot,
                               std::shared_ptr<const DiscountCurve> quoteCurrIR,
                               std::shared_ptr<const DiscountCurve> baseCurrIR, std::shared_ptr<const DiscountCurve> sc)
    : ForwardCurve(refDate, checkedSpot(spot, "an FxForwardCurve"), std::move(quoteCurrIR), std::move(baseCurrIR),
                   nullptr, std::move(sc), false) {}

FxForwardCurve::FxForwardCurve(const std::string& objId, const boost::posix_time::ptime& refDate, double spot,
                               std::shared_ptr<const DiscountCurve> quoteCurrIR,
                               std::shared_ptr<const DiscountCurve> baseCurrIR, std::shared_ptr<const DiscountCurve> sc)
    : ForwardCurve(objId, refDate, checkedSpot(spot, "an FxForwardCurve"), std::move(quoteCurrIR),
                   std::move(baseCurrIR), nullptr, std::move(sc), false) {}

FxForwardCurve::~FxForwardCurve() = default;

std::string FxForwardCurve::getClassName() const { return "FxForwardCurve"; }

std::shared_ptr<ForwardCurveDescription> FxForwardCurve::getForwardCurveDescription() const {
    return std::make_shared<FxForwardCurveDescription>(validFrom_, refSpot_, uidOf(ir_), uidOf(bc_), uidOf(hr_));
}

}  // namespace Finance
}  // namespace Zureduzad
