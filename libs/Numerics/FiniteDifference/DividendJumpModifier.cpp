#include "Numerics/FiniteDifference/DividendJumpModifier.h"

#include <algorithm>
#include <cmath>

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

namespace {
// Below this the absolute part of a dividend is ignored.
const double kDividendJumpAbsoluteTolerance = 1e-4;
// Floor of the spot after the jump.
const double kDividendJumpSpotFloor = 1e-5;

// The third divided difference of the slice over the four nodes from first.
double dividendJumpThirdDifference(const std::vector<double>& v, const std::vector<double>& x, std::size_t first) {
    double d[4];
    for (std::size_t a = 0; a < 4; ++a) d[a] = v[first + a];
    for (std::size_t order = 1; order < 4; ++order)
        for (std::size_t a = 0; a + order < 4; ++a)
            d[a] = (d[a + 1] - d[a]) / (x[first + a + order] - x[first + a]);
    return d[0];
}

// The slice at y in log spot: the cubic through four nodes around y, of the
// three stencils holding y's cell the one whose third divided difference is
// smallest (so that a kink of the slice, at a barrier say, is not read across
// where a stencil on one side of it exists), held between the values of the
// two nodes that bracket y (no overshoot); beyond the grid the line in the
// spot through the two end nodes, as the boundaries take the slice there (a
// put's value grows as the spot falls: read as the end value, every node
// whose image fell below the grid lost the dividend times the put's delta).
// `cell` is the search start and receives the cell of y.
double dividendJumpRead(const std::vector<double>& v, const std::vector<double>& x, double y, std::size_t& cell) {
    const std::size_t n = x.size();
    auto line = [&](std::size_t a) {
        const double sa = std::exp(x[a]), sb = std::exp(x[a + 1]);
        return v[a] + (v[a + 1] - v[a]) * (std::exp(y) - sa) / (sb - sa);
    };
    if (n < 2) return v[0];
    if (!(y > x[0])) return line(0);
    if (!(y < x[n - 1])) return line(n - 2);
    while (cell + 2 < n && x[cell + 1] <= y) ++cell;
    while (cell > 0 && x[cell] > y) --cell;
    const double lo = std::min(v[cell], v[cell + 1]), hi = std::max(v[cell], v[cell + 1]);
    if (n < 4) return v[cell] + (v[cell + 1] - v[cell]) * (y - x[cell]) / (x[cell + 1] - x[cell]);
    std::size_t first = n;
    double smallest = 0.0;
    for (std::size_t back = 0; back < 3; ++back) {
        if (cell < back || cell - back + 3 >= n) continue;
        const double third = std::fabs(dividendJumpThirdDifference(v, x, cell - back));
        if (first == n || third < smallest) {
            first = cell - back;
            smallest = third;
        }
    }
    double value = 0.0;
    for (std::size_t a = first; a < first + 4; ++a) {
        double weight = 1.0;
        for (std::size_t b = first; b < first + 4; ++b)
            if (b != a) weight *= (y - x[b]) / (x[a] - x[b]);
        value += weight * v[a];
    }
    return std::min(hi, std::max(lo, value));
}
}  // namespace

DividendJumpModifier::DividendJumpModifier(double absoluteDividend, double proportionalDividend)
    : absoluteDividend_(absoluteDividend),
      proportionalDividend_(proportionalDividend),
      logShift_(std::log(1.0 - proportionalDividend)) {}

void DividendJumpModifier::modify(std::vector<double>& values, const Grid::Grid1D& xGrid, const Grid::Grid1D&,
                                  const Grid::Grid1D&) const {
    const std::vector<double>& x = xGrid.getGridPoints();
    const std::size_t n = values.size();
    if (n == 0 || x.size() != n) return;
    // Read from the slice as it is on entry, before any value is replaced.
    const std::vector<double> before(values);
    const bool proportionalOnly = std::fabs(absoluteDividend_) < kDividendJumpAbsoluteTolerance;
    const double keep = 1.0 - proportionalDividend_;
    std::size_t cell = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double y = proportionalOnly
                             ? x[i] + logShift_
                             : std::log(std::max(keep * std::exp(x[i]) - absoluteDividend_, kDividendJumpSpotFloor));
        values[i] = dividendJumpRead(before, x, y, cell);
    }
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
