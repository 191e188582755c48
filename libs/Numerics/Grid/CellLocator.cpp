#include "Numerics/Grid/CellLocator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Grid {

CellLocator::CellLocator(const std::vector<double>& nodes) {
    const std::size_t n = nodes.size();
    if (n < 2) return;
    ZUR_REQUIRE(n <= std::numeric_limits<std::uint32_t>::max(),
                "Error: a grid of " << n << " nodes is too large to locate in");
    const std::size_t cells = n - 1;
    const double range = nodes[n - 1] - nodes[0];
    // As many buckets as cells of the narrowest width fill the grid (a bucket
    // then holds a node or two), at most four per cell. A range that
    // overflows gets one bucket and a search over all cells.
    double narrowest = range;
    for (std::size_t i = 0; i < cells; ++i) narrowest = std::min(narrowest, nodes[i + 1] - nodes[i]);
    const double wanted = std::ceil(range / narrowest), most = 4.0 * static_cast<double>(cells);
    if (std::isfinite(range)) {
        origin_ = nodes[0];
        scale_ = (wanted < most ? wanted : most) / range;
    }
    // Every point inside the grid falls in a bucket up to the last node's.
    const std::size_t buckets = bucket(nodes[n - 1]) + 1;
    std::vector<std::size_t> inner(buckets, 0);
    for (std::size_t j = 1; j < cells; ++j) ++inner[bucket(nodes[j])];
    // The points of bucket b lie at or beyond every inner node of the buckets
    // below and before those of the buckets above: in the cells from the
    // count below on, one more than the bucket's own inner nodes.
    span_ = 1 + *std::max_element(inner.begin(), inner.end());
    first_.resize(buckets);
    std::size_t below = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        first_[b] = static_cast<std::uint32_t>(std::min(below, n - span_));
        below += inner[b];
    }
}

}  // namespace Grid
}  // namespace Numerics
}  // namespace Zureduzad
