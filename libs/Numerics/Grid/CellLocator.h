// Finds the cell of a point among the nodes of a grid in a fixed number of
// steps. Equal buckets span the grid; a point's bucket, one product away,
// names the first cell the point can lie in, and a count over the same number
// of nodes for every point (the most one bucket needs) ends at its cell. No
// step branches on the point, and the cell is the one of Grid1D::search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Numerics {
namespace Grid {

class CellLocator {
public:
    // Locates nothing: for an empty or one-node grid, or to be assigned.
    CellLocator() = default;
    // For the nodes of a grid (strictly increasing, finite).
    explicit CellLocator(const std::vector<double>& nodes);

    // The last index i < n - 1 with nodes[i] <= x, for nodes[0] <= x <
    // nodes[n - 1]: nodes are those the locator was built on, n their count.
    std::size_t cell(const double* nodes, double x) const {
        const std::size_t first = first_[bucket(x)];
        if (span_ > kLongestCount) return Grid1D::search(nodes, x, first, first + span_);
        std::size_t i = first;
        for (std::size_t j = first + 1; j < first + span_; ++j) i += nodes[j] <= x;
        return i;
    }

private:
    // Spans up to this many nodes are counted, longer ones searched.
    static constexpr std::size_t kLongestCount = 8;

    // Never decreases as x increases: a node's bucket and a point's are
    // ordered as the two are.
    std::size_t bucket(double x) const { return static_cast<std::size_t>((x - origin_) * scale_); }

    double origin_ = 0.0;
    double scale_ = 0.0;
    // The number of cells the points of one bucket can lie in, the most of
    // any bucket: cells first to first + span_ - 1.
    std::size_t span_ = 0;
    // Per bucket, a cell at or below the first of its points, so placed that
    // the nodes read (up to first + span_ - 1) are the grid's.
    std::vector<std::uint32_t> first_{0};
};

}  // namespace Grid
}  // namespace Numerics
}  // namespace Zureduzad
