#include "Numerics/FiniteDifference/DividendJumpModifier.h"

#include <algorithm>
#include <cmath>

#include "Numerics/Extrapolation/ExtrapolationType.h"
#include "Numerics/Interpolation/InterpolationHagan1D.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

namespace {
// Below this the absolute part of a dividend is ignored.
const double kDividendJumpAbsoluteTolerance = 1e-4;
// Floor of the spot after the jump and minimum log width of an image cell.
const double kDividendJumpSpotFloor = 1e-5;
const double kDividendJumpMinLogWidth = 1e-5;
}  // namespace

DividendJumpModifier::DividendJumpModifier(double absoluteDividend, double proportionalDividend)
    : absoluteDividend_(absoluteDividend),
      proportionalDividend_(proportionalDividend),
      logShift_(std::log(1.0 - proportionalDividend)) {}

void DividendJumpModifier::modify(std::vector<double>& values, const Grid::Grid1D&,
                                  const Grid::Grid1D& staggeredGrid, const Grid::Grid1D& spotGrid) const {
    // Built from the slice as it is on entry, before any value is replaced.
    const Interpolation::InterpolationHagan1D reconstruction(staggeredGrid, values, Extrapolation::NONE);
    const std::size_t n = values.size();
    int hint = 0;
    if (std::fabs(absoluteDividend_) < kDividendJumpAbsoluteTolerance) {
        for (std::size_t i = 0; i < n; ++i) {
            const double from = staggeredGrid[i] + logShift_;
            const double to = staggeredGrid[i + 1] + logShift_;
            values[i] = reconstruction.integrate(from, to, &hint) / (staggeredGrid[i + 1] - staggeredGrid[i]);
        }
        return;
    }
    const double keep = 1.0 - proportionalDividend_;
    double previous = std::log(std::max(keep * spotGrid[0] - absoluteDividend_, kDividendJumpSpotFloor));
    for (std::size_t i = 0; i < n; ++i) {
        double y = std::log(std::max(keep * spotGrid[i + 1] - absoluteDividend_, kDividendJumpSpotFloor));
        y = std::max(y, previous + kDividendJumpMinLogWidth);
        values[i] = reconstruction.integrate(previous, y, &hint) / (y - previous);
        previous = y;
    }
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
