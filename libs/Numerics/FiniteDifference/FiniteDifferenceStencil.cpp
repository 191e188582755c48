#include "Numerics/FiniteDifference/FiniteDifferenceStencil.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

FiniteDifferenceStencil::FiniteDifferenceStencil(const Grid::Grid1D& grid)
    : FiniteDifferenceStencil(grid.getGridPoints().data(), grid.size()) {}

FiniteDifferenceStencil::FiniteDifferenceStencil(const double* x, std::size_t n)
    : d1Lower_(n), d1Center_(n), d1Upper_(n), d2Lower_(n), d2Center_(n), d2Upper_(n) {
    if (n < 2) return;
    for (std::size_t i = 0; i < n; ++i) {
        const double hMinus = i == 0 ? x[1] - x[0] : x[i] - x[i - 1];
        const double hPlus = i == n - 1 ? x[n - 1] - x[n - 2] : x[i + 1] - x[i];
        const double s = hMinus + hPlus;
        d1Lower_[i] = -1.0 / s;
        d1Upper_[i] = 1.0 / s;
        d1Center_[i] = -(d1Upper_[i] + d1Lower_[i]);
        d2Lower_[i] = 2.0 / (s * hMinus);
        d2Upper_[i] = 2.0 / (s * hPlus);
        d2Center_[i] = -(d2Upper_[i] + d2Lower_[i]);
    }
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
