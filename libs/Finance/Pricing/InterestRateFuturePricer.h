// The simply compounded rate of an interest-rate future's rate period implied
// by discount curves, unadjusted for convexity: the quote that curve
// bootstrapping compares with the future's quoted rate.
#pragma once

#include <memory>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Specification/InterestRateFutureSpecification.h"

namespace Zureduzad {
namespace Finance {

class InterestRateFuturePricer {
public:
    // (1 / D - 1) / tau over the rate period, D the forward discount factor
    // of the curve (times that of the second curve, when one is given) and
    // tau the year fraction by the future's day counter.
    static double impliedSimplyCompoundedRate(const boost::posix_time::ptime& valDate,
                                              std::shared_ptr<const DiscountCurve> curve,
                                              std::shared_ptr<const DiscountCurve> secondCurve,
                                              std::shared_ptr<const InterestRateFutureSpecification> spec);
};

}  // namespace Finance
}  // namespace Zureduzad
