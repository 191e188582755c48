// The jump of the spot at a dividend date: S -> (1 - q) S - D. The slice
// holds the solution at the nodes of the log-spot grid; each value is
// replaced by the solution before the jump at the image of its node, read by
// the cubic through the four nodes around the image and held between the two
// values that bracket it (no overshoot at a kink or a jump of the slice).
// Reading the values as averages over cells whose centres are not the nodes
// (the staggered grid's midpoints on a stretched grid) moved every value by
// the slope times that offset, 1e-3 to 3e-3 of an option's price at 200 spot
// steps.
//
// An absolute part |D| < 1e-4 is ignored (a pure shift by ln(1 - q) in log
// spot). Otherwise spots after the jump are floored at 1e-5; images beyond
// the grid take the line in the spot through the two end nodes.
#pragma once

#include <cstddef>
#include <vector>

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

    // The log spot just after the jump of the log spot x just before it
    // (floored as above), and the log spot before the jump whose image is y.
    double image(double x) const;
    double preimage(double y) const;
    // The slice v at y as modify reads it, from the nodes first ... last
    // alone (at least two; beyond them the end line where they end the grid,
    // the end values elsewhere). `cell` is the
    // search start and receives the cell of y.
    static double read(const std::vector<double>& v, const std::vector<double>& x, double y, std::size_t& cell,
                       std::size_t first, std::size_t last);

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
