// The simply compounded rate of a deposit implied by discount curves, the
// quote that curve bootstrapping compares with the quoted deposit rate.
#pragma once

#include <memory>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Specification/DepositSpecification.h"

namespace Zureduzad {
namespace Finance {

class DepositPricer {
public:
    // (1 / D - 1) / tau over the deposit's start date to its expiry, D the
    // forward discount factor of the curve (times that of the second curve,
    // when one is given) and tau the year fraction by the deposit's day
    // counter. A deposit starting before valDate raises.
    static double impliedSimplyCompoundedRate(const boost::posix_time::ptime& valDate,
                                              std::shared_ptr<const DiscountCurve> curve,
                                              std::shared_ptr<const DiscountCurve> secondCurve,
                                              std::shared_ptr<const DepositSpecification> spec);
};

}  // namespace Finance
}  // namespace Zureduzad
