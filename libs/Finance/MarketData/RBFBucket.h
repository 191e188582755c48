// Normalised Gaussian radial basis functions over the whole bucket grid: the
// weight of bucket (i, j) at (x, t) is k(X_i, T_j) / sum over all nodes of
// k(X_a, T_b), with k(X, T) = exp(-xScale (X - x)^2 - tScale (T - t)^2).
#pragma once

#include <vector>

#include "Finance/MarketData/BaseBucket.h"

namespace Zureduzad {
namespace Finance {

class RBFBucket : public BaseBucket {
public:
    RBFBucket(const std::vector<double>& xBuckets, const std::vector<double>& tBuckets, double shiftSize, double xScale,
              double tScale);

    // Evaluated relative to the nearest node on each axis, so that a point far
    // from every node still gets finite weights (all of it to the nearest node
    // in the limit) instead of 0 / 0.
    double eval_(double x, double t) const override;

    double getXScale() const { return xScale_; }
    double getTScale() const { return tScale_; }

private:
    double xScale_;
    double tScale_;
};

}  // namespace Finance
}  // namespace Zureduzad
