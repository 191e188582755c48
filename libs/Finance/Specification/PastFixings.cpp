#include "Finance/Specification/PastFixings.h"

#include <cmath>
#include <limits>
#include <utility>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

PastFixings::PastFixings(double rate) : rate_(rate) {}

PastFixings::PastFixings(std::vector<double> byCoupon)
    : rate_(std::numeric_limits<double>::quiet_NaN()), byCoupon_(std::move(byCoupon)) {
    for (std::size_t i = 0; i < byCoupon_.size(); ++i)
        if (std::isinf(byCoupon_[i]))
            ZUR_THROW("PastFixings: the fixing of coupon " << i << " is " << byCoupon_[i]
                                                           << "; give a finite rate, or NaN where none is needed");
}

double PastFixings::of(std::size_t i) const {
    if (isUniform()) return rate_;
    ZUR_REQUIRE(i < byCoupon_.size(), "PastFixings: coupon " << i << " asked of the fixings of " << byCoupon_.size()
                                                             << " coupons; build them from the bond's own schedule");
    return byCoupon_[i];
}

}  // namespace Finance
}  // namespace Zureduzad
