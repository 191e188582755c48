// A change applied in place to a value slice at one time point of the backward
// solve (a cash flow, a dividend jump). Modifiers are immutable and may be
// shared between time points, solves and threads.
#pragma once

#include <vector>

#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class ExplicitSliceModifier {
public:
    virtual ~ExplicitSliceModifier() = default;

    // values: the slice of n values at the points of xGrid (log spot);
    // staggeredGrid: the n + 1 cell boundaries around those points (the end
    // cells are half cells); spotGrid: the exponentials of the boundaries.
    virtual void modify(std::vector<double>& values, const Grid::Grid1D& xGrid, const Grid::Grid1D& staggeredGrid,
                        const Grid::Grid1D& spotGrid) const = 0;

    // Whether the change leaves a kink or a jump that the steps after it
    // (backwards in time) damp as after any singularity.
    virtual bool singular() const { return true; }
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
