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

}  // namespace

DividendJumpModifier::DividendJumpModifier(double absoluteDividend, double proportionalDividend)
    : absoluteDividend_(absoluteDividend),
      proportionalDividend_(proportionalDividend),
      logShift_(std::log(1.0 - proportionalDividend)) {}

// The slice at y in log spot: the cubic through four nodes around y, of the
// three stencils holding y's cell the one whose third divided difference is
// smallest (so that a kink of the slice, at a barrier say, is not read across
// where a stencil on one side of it exists), held between the values of the
// two nodes that bracket y (no overshoot). Beyond an end of the grid, the
// line in the spot through the two end nodes, as the boundaries take the
// slice there (a put's value grows as the spot falls: read as the end value,
// every node whose image fell below the grid lost the dividend times the
// put's delta); beyond an inner end of the range (a barrier level), the end
// value.
double DividendJumpModifier::read(const std::vector<double>& v, const std::vector<double>& x, double y,
                                  std::size_t& cell, std::size_t first, std::size_t last) {
    auto line = [&](std::size_t a) {
        const double sa = std::exp(x[a]), sb = std::exp(x[a + 1]);
        return v[a] + (v[a + 1] - v[a]) * (std::exp(y) - sa) / (sb - sa);
    };
    if (!(y > x[first])) return first == 0 && last > first ? line(first) : v[first];
    if (!(y < x[last])) return last + 1 == x.size() && last > first ? line(last - 1) : v[last];
    cell = std::min(std::max(cell, first), last - 1);
    while (cell + 2 <= last && x[cell + 1] <= y) ++cell;
    while (cell > first && x[cell] > y) --cell;
    const double lo = std::min(v[cell], v[cell + 1]), hi = std::max(v[cell], v[cell + 1]);
    if (last - first < 3) return v[cell] + (v[cell + 1] - v[cell]) * (y - x[cell]) / (x[cell + 1] - x[cell]);
    std::size_t start = last + 1;
    double smallest = 0.0;
    for (std::size_t back = 0; back < 3; ++back) {
        if (cell < first + back || cell - back + 3 > last) continue;
        const double third = std::fabs(dividendJumpThirdDifference(v, x, cell - back));
        if (start > last || third < smallest) {
            start = cell - back;
            smallest = third;
        }
    }
    double value = 0.0;
    for (std::size_t a = start; a < start + 4; ++a) {
        double weight = 1.0;
        for (std::size_t b = start; b < start + 4; ++b)
            if (b != a) weight *= (y - x[b]) / (x[a] - x[b]);
        value += weight * v[a];
    }
    return std::min(hi, std::max(lo, value));
}

double DividendJumpModifier::image(double x) const {
    if (std::fabs(absoluteDividend_) < kDividendJumpAbsoluteTolerance) return x + logShift_;
    return std::log(std::max((1.0 - proportionalDividend_) * std::exp(x) - absoluteDividend_, kDividendJumpSpotFloor));
}

double DividendJumpModifier::preimage(double y) const {
    if (std::fabs(absoluteDividend_) < kDividendJumpAbsoluteTolerance) return y - logShift_;
    return std::log((std::exp(y) + absoluteDividend_) / (1.0 - proportionalDividend_));
}

void DividendJumpModifier::modify(std::vector<double>& values, const Grid::Grid1D& xGrid, const Grid::Grid1D&,
                                  const Grid::Grid1D&) const {
    const std::vector<double>& x = xGrid.getGridPoints();
    const std::size_t n = values.size();
    if (n == 0 || x.size() != n) return;
    // Read from the slice as it is on entry, before any value is replaced.
    const std::vector<double> before(values);
    std::size_t cell = 0;
    for (std::size_t i = 0; i < n; ++i) values[i] = read(before, x, image(x[i]), cell, 0, n - 1);
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
