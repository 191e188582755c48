// The rights of exercise at one time point applied to a slice: raised to the
// holder's values (a floor), lowered to the issuer's (a cap), the floor
// last: V = max(floor, min(V, cap)), so that the holder exercises where the
// issuer would call. Either may be empty (no such right). Where a step's
// solve already projects onto one of them, the other as a projection after
// it is no singularity of the solution and needs no damping steps.
#pragma once

#include <vector>

#include "Numerics/FiniteDifference/ExplicitSliceModifier.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class ExerciseProjectionModifier : public ExplicitSliceModifier {
public:
    ExerciseProjectionModifier(std::vector<double> floor, std::vector<double> cap, bool singular);

    void modify(std::vector<double>& values, const Grid::Grid1D& xGrid, const Grid::Grid1D& staggeredGrid,
                const Grid::Grid1D& spotGrid) const override;
    bool singular() const override { return singular_; }

private:
    std::vector<double> floor_, cap_;
    bool singular_;
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
