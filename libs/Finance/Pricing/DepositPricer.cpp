#include "Finance/Pricing/DepositPricer.h"

#include <cmath>

#include "Finance/Definition/DayCounter.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

double DepositPricer::impliedSimplyCompoundedRate(const boost::posix_time::ptime& valDate,
                                                  std::shared_ptr<const DiscountCurve> curve,
                                                  std::shared_ptr<const DiscountCurve> secondCurve,
                                                  std::shared_ptr<const DepositSpecification> spec) {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(curve, "curve must not be null!");
    const auto& start = spec->getStartDate();
    const auto& end = spec->getExpiry();
    ZUR_ASSERT(!(start < valDate), "valDate <= startDate required!");
    const double d1 = curve->valueFwd(valDate, start, end);
    const double d2 = secondCurve ? secondCurve->valueFwd(valDate, start, end) : 1.0;
    const double tau = DayCounter(spec->getDayCounter()).yf(start, end);
    if (!(std::fabs(tau) > 1e-10)) ZUR_THROW("Yearfraction between start date and endDate date too small");
    return (1.0 / (d1 * d2) - 1.0) / tau;
}

}  // namespace Finance
}  // namespace Zureduzad
