// Products of compactly supported bump functions: on each axis the bucket
// grid is extended by one mirrored node at each end, node k carries the bump
// phi_k(a) = exp(-scale / (1 - d^2)) on (E_(k-1), E_(k+1)) with d the point
// mapped onto (-1, 1), and a bucket's weight is its share of the bumps that
// cover the point on the x axis times its share on the t axis. The first
// bucket takes the whole share at and before its node, the last one at and
// beyond its node.
#pragma once

#include <cstddef>
#include <vector>

#include "Finance/MarketData/BaseBucket.h"

namespace Zureduzad {
namespace Finance {

class SimpleExponentialLocalSupportBucket : public BaseBucket {
public:
    // A single bucket X_0 is extended to 0, X_0, 2 X_0 and must be positive.
    SimpleExponentialLocalSupportBucket(const std::vector<double>& xBuckets, const std::vector<double>& tBuckets,
                                        double shiftSize, double xScale, double tScale);

    double eval_(double x, double t) const override;
    // Weight of strike bucket i and maturity bucket j at (x, t).
    double evalBucket_(std::size_t i, std::size_t j, double x, double t) const;

    // The bump of node k of an extended grid at a; the two end nodes carry none.
    static double eval1D_(std::size_t k, double a, const Numerics::Grid::Grid1D& grid, double scale);

    double getXScale() const { return xScale_; }
    double getTScale() const { return tScale_; }

private:
    // Share of bucket b (node b + 1 of the extended grid) among the bumps at a.
    static double axisShare(std::size_t b, double a, const Numerics::Grid::Grid1D& grid, std::size_t nBuckets,
                            double scale);

    double xScale_;
    double tScale_;
};

}  // namespace Finance
}  // namespace Zureduzad
