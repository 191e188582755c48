// Builders of one-dimensional grids: refined around target points, by a
// hyperbolic-sine map, by integrating a node density, and staggered cells.
#pragma once

#include <memory>
#include <vector>

#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Numerics {
namespace Grid {

// A point around which nodes are concentrated. The relative step it proposes
// at q is base + factor * (|location - q| / width)^exponent, capped at 1.
struct TargetGridPoint {
    double location = 1e10;
    double width = 1.0;
    double base = 1.0;
    double factor = 1.0;
    double exponent = 1.0;
};

// Ordering by location, then by base.
bool operator<(const TargetGridPoint& lhs, const TargetGridPoint& rhs);

class GridGenerator1D {
public:
    // Sides of a target on which it refines (bits).
    // Bits of the sides refined around a target; 0 refines neither.
    enum gridType : int { RIGHT_SIDE = 1, LEFT_SIDE = 2, BOTH_SIDES = 3 };

    // Grid from the first to the last target with a node on every target; n
    // fixes the base step (span / (n - 1)). The targets end sorted and
    // cleared of near-duplicates.
    static void generate(Grid1D& grid, std::vector<TargetGridPoint>& targets, unsigned int n, gridType type);
    // Sorts and drops the earlier of two neighbours closer than the tolerance.
    static void sortAndRemoveDoubleEntries(std::vector<TargetGridPoint>& targets, double tolerance);
    // n + 1 nodes placed by integrating the density of the targets.
    static void computeGridODE(Grid1D& grid, unsigned long n, const std::vector<TargetGridPoint>& targets,
                               double tolerance, unsigned long maxIterations);
    // n nodes from left to right concentrated around centre.
    static void generateSinhGrid(Grid1D& grid, unsigned int n, double left, double centre, double right,
                                 double density);
    // First node, the midpoints of the cells, last node.
    static std::shared_ptr<Grid1D> createStaggeredGrid(const Grid1D& grid);
};

}  // namespace Grid
}  // namespace Numerics
}  // namespace Zureduzad
