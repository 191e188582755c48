// The jump of the spot at a dividend date: S -> (1 - q) S - D. Each value of
// the slice is read as the average of the solution over its cell and is
// replaced by the average, over the image of the cell under the jump, of a
// cell-average reconstruction of the slice as it was on entry.
//
// An absolute part |D| < 1e-4 is ignored (a pure shift by ln(1 - q) in log
// spot). Otherwise spots after the jump are floored at 1e-5 and image cells
// are at least 1e-5 wide in log spot.
#pragma once

#include "Numerics/FiniteDifference/ExplicitSliceModifier.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class DividendJumpModifier : public ExplicitSliceModifier {
public:
    // 0 <= proportionalDividend < 1.
    DividendJumpModifier(double absoluteDividend, double proportionalDividend);

    void modify(std::vector<double>& values, const Grid::Grid1D& xGrid, const Grid::Grid1D& staggeredGrid,
                const Grid::Grid1D& spotGrid) const override;

    double absoluteDividend() const { return absoluteDividend_; }
    double proportionalDividend() const { return proportionalDividend_; }

private:
    double absoluteDividend_;
    double proportionalDividend_;
    double logShift_;
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
