#include "Numerics/FiniteDifference/PdeTimeNodes.h"

#include <algorithm>
#include <cmath>

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

bool PdeTimeNodes::sameTime(double a, double b) { return std::fabs(a - b) < kSameTime; }

bool PdeTimeNodes::after(double a, double b) { return a > b + kSameTime; }

std::size_t PdeTimeNodes::nodeOf(const Grid::Grid1D& grid, double t, std::size_t start) {
    const std::size_t n = grid.size();
    if (n == 0 || !std::isfinite(t)) return kNoNode;
    std::size_t k = grid.getLeftIndex(t, start < n ? start : 0);
    if (k == n) k = grid.getLeftIndex(t, 0);
    if (k == n) return sameTime(grid[0], t) ? 0 : kNoNode;
    // t lies at or above node k and below node k + 1: either may be its node.
    if (sameTime(grid[k], t)) return k;
    if (k + 1 < n && sameTime(grid[k + 1], t)) return k + 1;
    return kNoNode;
}

bool PdeTimeNodes::inForceAt(double start, double end, double t, bool justBefore) {
    const bool started = justBefore ? after(t, start) : !after(start, t);
    return started && !after(t, end);
}

bool PdeTimeNodes::inForceOver(double start, double end, double t) { return !after(start, t) && after(end, t); }

void PdeTimeNodes::addEndNodes(Grid::Grid1D& grid, double first, double last) {
    if (grid.empty()) return;
    const bool before = after(grid.front(), first), beyond = after(last, grid.back());
    if (!before && !beyond) return;
    std::vector<double> nodes = grid.getGridPoints();
    if (before) nodes.insert(nodes.begin(), first);
    if (beyond) nodes.push_back(last);
    grid = Grid::Grid1D(nodes);
}

void PdeTimeNodes::addMissingNodes(Grid::Grid1D& grid, std::vector<double> times) {
    if (grid.empty()) return;
    std::vector<double> nodes = grid.getGridPoints();
    const std::size_t generated = nodes.size();
    std::sort(times.begin(), times.end());
    for (double t : times)
        if (grid.front() < t && t < grid.back() && nodeOf(grid, t) == kNoNode &&
            !(nodes.size() > generated && sameTime(nodes.back(), t)))
            nodes.push_back(t);
    if (nodes.size() == generated) return;
    std::sort(nodes.begin(), nodes.end());
    grid = Grid::Grid1D(nodes);
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
