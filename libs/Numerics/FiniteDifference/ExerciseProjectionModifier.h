// The rights of exercise at one time point applied to a slice: raised to the
// holder's values (a floor), lowered to the issuer's (a cap), the floor
// last: V = max(floor, min(V, cap)), so that the holder exercises where the
// issuer would call. Either may be empty (no such right). Where a step's
// solve already projects onto one of them, the other as a projection after
// it is no singularity of the solution and needs no damping steps.
//
// A right exercised at a single time (just before a dividend goes ex, say)
// leaves the slice with a kink where the value and the exercise value cross,
// between two nodes. Sampled at the nodes it enters the solution by an error
// that depends on the kink's place relative to them, and a gamma from solves
// on grids moved with the spot sees that error change. With cellMeans the
// node whose cell (from the midpoint to either neighbour, in the grid's
// coordinate) holds the crossing takes the projection's mean over the cell,
// the difference of value and bound taken linear between the nodes, less
// the offset of a linear function's mean from its node value (a cell of a
// stretched grid is not centred on its node), the value's and the bound's
// offsets weighted by their shares of the cell: the node's value then
// changes continuously as the crossing passes a node or a cell's end. Nodes
// whose cells the crossing misses are projected as they are.
#pragma once

#include <vector>

#include "Numerics/FiniteDifference/ExplicitSliceModifier.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class ExerciseProjectionModifier : public ExplicitSliceModifier {
public:
    ExerciseProjectionModifier(std::vector<double> floor, std::vector<double> cap, bool singular,
                               bool cellMeans = false);

    void modify(std::vector<double>& values, const Grid::Grid1D& xGrid, const Grid::Grid1D& staggeredGrid,
                const Grid::Grid1D& spotGrid) const override;
    bool singular() const override { return singular_; }

private:
    std::vector<double> floor_, cap_;
    bool singular_;
    bool cellMeans_;
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
