// The value of a slice replaced on one side of a node by given values, as a
// barrier observed on one date replaces the product's value where the spot
// has crossed it: below the node (lower side) or above it (upper side). The
// node itself takes the mean over its cell of the values on either side, the
// share of the cell beyond the node taking the given value, so that the
// jump enters the slice by its mass rather than by its place on the grid.
#pragma once

#include <cstddef>
#include <vector>

#include "Numerics/FiniteDifference/ExplicitSliceModifier.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class ObservationModifier : public ExplicitSliceModifier {
public:
    // values: one per node from 0 to index (lower side) or from index to the
    // last node (upper side). splitAtNode: the level lies on the node (its
    // cell is shared); otherwise every node of the range takes its value.
    ObservationModifier(bool lowerSide, std::size_t index, std::vector<double> values, bool splitAtNode);

    void modify(std::vector<double>& values, const Grid::Grid1D& xGrid, const Grid::Grid1D& staggeredGrid,
                const Grid::Grid1D& spotGrid) const override;

    bool lowerSide() const { return lowerSide_; }
    std::size_t index() const { return index_; }
    // The values of the nodes beyond the level, as given.
    const std::vector<double>& values() const { return values_; }
    // Whether the log spot y has crossed the level at the node x (at or
    // beyond it).
    bool crossed(double y, double x) const { return lowerSide_ ? y <= x : y >= x; }

private:
    bool lowerSide_;
    std::size_t index_;
    std::vector<double> values_;
    bool splitAtNode_;
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
