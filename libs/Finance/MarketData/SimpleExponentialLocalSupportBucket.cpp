#include "Finance/MarketData/SimpleExponentialLocalSupportBucket.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Numerics::Grid::Grid1D;

namespace {

// The bucket values with one mirrored node before and after them.
std::vector<double> extended(const std::vector<double>& v) {
    std::vector<double> e;
    e.reserve(v.size() + 2);
    if (v.size() == 1) {
        e = {0.0, v[0], 2.0 * v[0]};
    } else {
        e.push_back(2.0 * v[0] - v[1]);
        e.insert(e.end(), v.begin(), v.end());
        e.push_back(2.0 * v[v.size() - 1] - v[v.size() - 2]);
    }
    Grid1D::check(e);
    return e;
}

// ln phi_k(a) on an extended grid, -infinity outside the bump's support and
// for the two end nodes. The caller keeps a inside the grid.
double logBump(std::size_t k, double a, const std::vector<double>& E, double scale) {
    const double none = -std::numeric_limits<double>::infinity();
    if (k == 0 || k + 1 >= E.size()) return none;
    if (a <= E[k - 1] || a >= E[k + 1]) return none;
    const double d = 2.0 * (a - E[k - 1]) / (E[k + 1] - E[k - 1]) - 1.0;
    return -scale / (1.0 - d * d);
}

}  // namespace

SimpleExponentialLocalSupportBucket::SimpleExponentialLocalSupportBucket(const std::vector<double>& xBuckets,
                                                                         const std::vector<double>& tBuckets,
                                                                         double shiftSize, double xScale, double tScale)
    : BaseBucket(xBuckets, tBuckets, shiftSize), xScale_(xScale), tScale_(tScale) {
    checkScale(xScale, "xScale");
    checkScale(tScale, "tScale");
    xGrid_ = Grid1D(extended(xBuckets));
    tGrid_ = Grid1D(extended(tBuckets));
}

double SimpleExponentialLocalSupportBucket::eval1D_(std::size_t k, double a, const Grid1D& grid, double scale) {
    const std::vector<double>& E = grid.getGridPoints();
    if (E.empty() || a < E.front() || a > E.back()) ZUR_THROW("X-values outside of boundary.");
    return std::exp(logBump(k, a, E, scale));
}

double SimpleExponentialLocalSupportBucket::axisShare(std::size_t b, double a, const Grid1D& grid, std::size_t nBuckets,
                                                      double scale) {
    const std::vector<double>& E = grid.getGridPoints();
    // Full weight at and before the first node, at and beyond the last one.
    if ((b == 0 && a <= E[1]) || (b + 1 == nBuckets && a >= E[b + 1])) return 1.0;
    if (!(a > E[b] && a < E[b + 2])) return 0.0;
    // Bumps b, b + 1 and b + 2 are the only ones that can cover a; the share is
    // taken in logarithms so that wide scales, whose bumps underflow, still
    // give their exact share.
    const double l0 = logBump(b, a, E, scale);
    const double l1 = logBump(b + 1, a, E, scale);
    const double l2 = logBump(b + 2, a, E, scale);
    const double top = std::max(l0, std::max(l1, l2));  // l1 is finite: a lies inside bump b + 1
    return std::exp(l1 - top) / (std::exp(l0 - top) + std::exp(l1 - top) + std::exp(l2 - top));
}

double SimpleExponentialLocalSupportBucket::evalBucket_(std::size_t i, std::size_t j, double x, double t) const {
    checkIndices(i, j);
    const double xShare = axisShare(i, x, xGrid_, nx_, xScale_);
    if (xShare == 0.0) return 0.0;
    return xShare * axisShare(j, t, tGrid_, nt_, tScale_);
}

double SimpleExponentialLocalSupportBucket::eval_(double x, double t) const { return evalBucket_(i_, j_, x, t); }

}  // namespace Finance
}  // namespace Zureduzad
