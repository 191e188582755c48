#include "Finance/MarketData/RBFBucket.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zureduzad {
namespace Finance {

namespace {

// Share of node k among the Gaussians exp(-scale (node - a)^2) of all nodes,
// with every exponent taken relative to the largest one: the sum is then at
// least 1 and nothing underflows to 0 / 0.
double axisShare(const std::vector<double>& nodes, std::size_t k, double a, double scale) {
    double top = -std::numeric_limits<double>::infinity();
    for (double node : nodes) top = std::max(top, -scale * (node - a) * (node - a));
    double sum = 0.0;
    for (double node : nodes) sum += std::exp(-scale * (node - a) * (node - a) - top);
    return std::exp(-scale * (nodes[k] - a) * (nodes[k] - a) - top) / sum;
}

}  // namespace

RBFBucket::RBFBucket(const std::vector<double>& xBuckets, const std::vector<double>& tBuckets, double shiftSize,
                     double xScale, double tScale)
    : BaseBucket(xBuckets, tBuckets, shiftSize), xScale_(xScale), tScale_(tScale) {
    checkScale(xScale, "xScale");
    checkScale(tScale, "tScale");
}

// The kernel is a product of an x and a t factor, so its sum over the grid is
// the product of the two axis sums.
double RBFBucket::eval_(double x, double t) const {
    return axisShare(xGrid_.getGridPoints(), i_, x, xScale_) * axisShare(tGrid_.getGridPoints(), j_, t, tScale_);
}

}  // namespace Finance
}  // namespace Zureduzad
