#include "Numerics/FiniteDifference/ObservedDividendJumpModifier.h"

#include <algorithm>
#include <utility>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

ObservedDividendJumpModifier::ObservedDividendJumpModifier(
    std::vector<std::shared_ptr<const ObservationModifier> > observations,
    std::shared_ptr<const DividendJumpModifier> dividend)
    : observations_(std::move(observations)), dividend_(std::move(dividend)) {
    ZUR_REQUIRE(dividend_, "Error: ObservedDividendJumpModifier needs a dividend's jump");
    for (const auto& o : observations_)
        ZUR_REQUIRE(o, "Error: ObservedDividendJumpModifier needs observations, got an empty one");
}

std::size_t ObservedDividendJumpModifier::sideOf(double y, const std::vector<double>& x) const {
    std::size_t side = observations_.size();
    for (std::size_t k = 0; k < observations_.size(); ++k)
        if (observations_[k]->crossed(y, x[observations_[k]->index()])) side = k;
    return side;
}

double ObservedDividendJumpModifier::valueAt(double y, const std::vector<double>& slice,
                                             const std::vector<std::vector<double> >& sides,
                                             const std::vector<double>& x) const {
    const std::size_t k = sideOf(y, x), n = x.size();
    std::size_t cell = 0;
    if (k == observations_.size()) return DividendJumpModifier::read(slice, x, y, cell, 0, n - 1);
    const ObservationModifier& o = *observations_[k];
    // The observation's values from its node outwards (one node alone is
    // its value everywhere beyond it).
    const std::size_t first = o.lowerSide() ? 0 : o.index(), last = o.lowerSide() ? o.index() : n - 1;
    if (first == last) return sides[k][first];
    cell = first;
    return DividendJumpModifier::read(sides[k], x, y, cell, first, last);
}

void ObservedDividendJumpModifier::modify(std::vector<double>& values, const Grid::Grid1D& xGrid,
                                          const Grid::Grid1D& staggeredGrid, const Grid::Grid1D&) const {
    const std::vector<double>& x = xGrid.getGridPoints();
    const std::size_t n = values.size();
    ZUR_REQUIRE(x.size() == n && staggeredGrid.size() == n + 1,
                "Error: ObservedDividendJumpModifier on a slice of " << n << " values and a grid of " << x.size()
                                                                     << " nodes");
    if (n == 0) return;
    const std::vector<double> slice(values);
    // Each observation's values at the nodes beyond its level.
    std::vector<std::vector<double> > sides(observations_.size(), std::vector<double>(n, 0.0));
    std::vector<double> cuts;
    for (std::size_t k = 0; k < observations_.size(); ++k) {
        const ObservationModifier& o = *observations_[k];
        const std::size_t first = o.lowerSide() ? 0 : o.index();
        ZUR_REQUIRE(o.index() < n && o.values().size() == (o.lowerSide() ? o.index() + 1 : n - o.index()),
                    "Error: ObservedDividendJumpModifier: an observation at node " << o.index() << " with "
                                                                                   << o.values().size()
                                                                                   << " values for a slice of " << n);
        std::copy(o.values().begin(), o.values().end(), sides[k].begin() + static_cast<std::ptrdiff_t>(first));
        cuts.push_back(dividend_->preimage(x[o.index()]));
    }
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t i = 0; i < n; ++i) {
        const double lo = staggeredGrid[i], hi = staggeredGrid[i + 1];
        auto inside = std::upper_bound(cuts.begin(), cuts.end(), lo);
        if (inside == cuts.end() || !(*inside < hi) || !(hi > lo)) {
            values[i] = valueAt(dividend_->image(x[i]), slice, sides, x);
            continue;
        }
        // The mean over the cell, each part by its midpoint.
        double sum = 0.0, u = lo;
        while (u < hi) {
            double v = hi;
            if (inside != cuts.end() && *inside < hi) v = *inside++;
            if (v > u) sum += (v - u) * valueAt(dividend_->image(0.5 * (u + v)), slice, sides, x);
            u = v;
        }
        values[i] = sum / (hi - lo);
    }
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
