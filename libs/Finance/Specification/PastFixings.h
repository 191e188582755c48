// The index fixings of a bond's floating coupons that fixed on days before
// the valuation day: one rate for every such coupon (a bond's pastFixing, as
// callers have always given it) or one rate per coupon of the schedule, by
// its position (each coupon read from its own row).
#pragma once

#include <cstddef>
#include <vector>

namespace Zureduzad {
namespace Finance {

class PastFixings {
public:
    // Every coupon fixed on an earlier day pays `rate` (NaN: not given).
    PastFixings(double rate);  // NOLINT: a single rate stands for all, as before
    // The coupon at position i pays byCoupon[i]; NaN where a coupon needs no
    // past fixing (a fixed coupon, one paid, or one fixing later). An
    // infinite rate is refused.
    explicit PastFixings(std::vector<double> byCoupon);

    // The fixing of the coupon at position i of its schedule.
    double of(std::size_t i) const;
    // Whether one rate stands for every coupon, and that rate.
    bool isUniform() const { return byCoupon_.empty(); }
    double uniform() const { return rate_; }

private:
    double rate_;
    std::vector<double> byCoupon_;
};

}  // namespace Finance
}  // namespace Zureduzad
