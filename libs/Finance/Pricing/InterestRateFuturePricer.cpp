#include "Finance/Pricing/InterestRateFuturePricer.h"

#include <cmath>

#include "Finance/Definition/DayCounter.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

double InterestRateFuturePricer::impliedSimplyCompoundedRate(const boost::posix_time::ptime& valDate,
                                                             std::shared_ptr<const DiscountCurve> curve,
                                                             std::shared_ptr<const DiscountCurve> secondCurve,
                                                             std::shared_ptr<const InterestRateFutureSpecification> spec) {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(curve, "curve must not be null!");
    const auto& start = spec->getRateStartDate();
    const auto& end = spec->getRateEndDate();
    const double d1 = curve->valueFwd(valDate, start, end);
    const double d2 = secondCurve ? secondCurve->valueFwd(valDate, start, end) : 1.0;
    const double tau = DayCounter(spec->getDayCounter()).yf(start, end);
    if (!(std::fabs(tau) > 1e-12)) ZUR_THROW("Yearfraction between issue date and expiry date too small");
    return (1.0 / (d1 * d2) - 1.0) / tau;
}

}  // namespace Finance
}  // namespace Zureduzad
