#include "Finance/MarketData/EquityForwardCurve.h"

#include "Finance/MarketData/EquityForwardCurveDescription.h"

namespace Zureduzad {
namespace Finance {

EquityForwardCurve::EquityForwardCurve() = default;

EquityForwardCurve::EquityForwardCurve(const std::string& objId, const boost::posix_time::ptime& refDate, double spot,
                                       std::shared_ptr<const DiscountCurve> ir,
                                       std::shared_ptr<const DiscountCurve> bc,
                                       std::shared_ptr<const DividendTable> div,
                                       std::shared_ptr<const DiscountCurve> sc, bool skipFutureDividendCheck)
    : ForwardCurve(objId, refDate, checkedSpot(spot, "an EquityForwardCurve"), std::move(ir), std::move(bc),
                   std::move(div), std::move(sc), skipFutureDividendCheck) {}

EquityForwardCurve::EquityForwardCurve(const boost::posix_time::ptime& refDate, double spot,
                                       std::shared_ptr<const DiscountCurve> ir,
                                       std::shared_ptr<const DiscountCurve> bc,
                                       std::shared_ptr<const DividendTable> div,
                                       std::shared_ptr<const DiscountCurve> sc, bool skipFutureDividendCheck)
    : EquityForwardCurve(std::string(), refDate, spot, std::move(ir), std::move(bc), std::move(div), std::move(sc),
                         skipFutureDividendCheck) {}

EquityForwardCurve::~EquityForwardCurve() = default;

std::string EquityForwardCurve::getClassName() const { return "EquityForwardCurve"; }

std::shared_ptr<ForwardCurveDescription> EquityForwardCurve::getForwardCurveDescription() const {
    return std::make_shared<EquityForwardCurveDescription>(validFrom_, refSpot_, uidOf(ir_), uidOf(bc_), uidOf(div_),
                                                           uidOf(hr_));
}

}  // namespace Finance
}  // namespace Zureduzad
