// Three-point weights of the first and second derivative at every point of a
// possibly non-uniform grid, computed once from the grid.
//
// With h- and h+ the spacings to the left and right neighbour (at an end
// point both equal the end interval, the outer neighbour taken at the
// mirrored distance) and s = h- + h+:
//   first derivative   -1/s, 0, 1/s (the plain central difference)
//   second derivative  2/(s h-), -(2/(s h-) + 2/(s h+)), 2/(s h+)
#pragma once

#include <cstddef>
#include <vector>

#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class FiniteDifferenceStencil {
public:
    // A grid of at least 2 points.
    explicit FiniteDifferenceStencil(const Grid::Grid1D& grid);
    // The same from n >= 2 increasing points.
    FiniteDifferenceStencil(const double* x, std::size_t n);

    std::size_t size() const { return d1Lower_.size(); }

    const std::vector<double>& d1Lower() const { return d1Lower_; }
    const std::vector<double>& d1Center() const { return d1Center_; }
    const std::vector<double>& d1Upper() const { return d1Upper_; }
    const std::vector<double>& d2Lower() const { return d2Lower_; }
    const std::vector<double>& d2Center() const { return d2Center_; }
    const std::vector<double>& d2Upper() const { return d2Upper_; }

private:
    std::vector<double> d1Lower_;
    std::vector<double> d1Center_;
    std::vector<double> d1Upper_;
    std::vector<double> d2Lower_;
    std::vector<double> d2Center_;
    std::vector<double> d2Upper_;
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
