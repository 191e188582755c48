#include "Finance/Model/LocalVolParametersFromImpliedVol.h"

#include <algorithm>
#include <vector>

#include "Finance/MarketData/VolatilitySurface.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

LocalVolParametersFromImpliedVol::LocalVolParametersFromImpliedVol(
    const boost::posix_time::ptime& referenceDate, const std::shared_ptr<const DayCounter>& dayCounter,
    const std::shared_ptr<const VolatilitySurface>& volSurface)
    : LocalVolParameters(referenceDate, dayCounter), volSurface_(volSurface) {}

LocalVolParametersFromImpliedVol::~LocalVolParametersFromImpliedVol() = default;

void LocalVolParametersFromImpliedVol::computeLocalVariance(Numerics::LinearAlgebra::Matrix& localVariance,
                                                            const Numerics::Grid::Grid1D& timeGrid,
                                                            const Numerics::Grid::Grid1D& logXStrikeGrid,
                                                            const Numerics::Grid::Grid1D& xStrikeGrid) const {
    ZUR_REQUIRE(volSurface_, "LocalVolParametersFromImpliedVol: volatility surface must not be nullptr");
    const std::size_t nt = timeGrid.size();
    const std::size_t n = logXStrikeGrid.size();
    ZUR_REQUIRE(nt >= 3 && n >= 3 && xStrikeGrid.size() == n,
                "LocalVolParametersFromImpliedVol: the time and log x-strike grids need at least 3 points and the "
                "x-strike grid one point per log x-strike");
    Numerics::LinearAlgebra::Matrix W;
    volSurface_->calcImpliedVar(W, referenceDate_, dayCounter_, timeGrid, xStrikeGrid.getGridPoints(),
                                logXStrikeGrid.getGridPoints());
    for (std::size_t j = 0; j < nt; ++j)
        for (std::size_t l = 0; l < n; ++l) W(j, l) *= timeGrid[j];

    // Derivative weights in log x-strike, shared by every time row.
    std::vector<double> d1m(n), d1c(n), d1p(n), d2m(n), d2c(n), d2p(n);
    const Numerics::Grid::Grid1D& y = logXStrikeGrid;
    for (std::size_t l = 1; l + 1 < n; ++l) {
        const double dl = y[l] - y[l - 1], du = y[l + 1] - y[l];
        d1m[l] = -1.0 / (2.0 * dl);
        d1c[l] = 1.0 / (2.0 * dl) - 1.0 / (2.0 * du);
        d1p[l] = 1.0 / (2.0 * du);
        d2m[l] = 2.0 / (dl * (dl + du));
        d2p[l] = 2.0 / (du * (dl + du));
        d2c[l] = -(d2m[l] + d2p[l]);
    }

    localVariance.resize(nt, n, false);
    for (std::size_t j = 1; j + 1 < nt; ++j) {
        for (std::size_t l = 1; l + 1 < n; ++l) {
            const double w = W(j, l);
            const double k = y[l] / w;
            const double wT = (W(j + 1, l) - W(j - 1, l)) / (timeGrid[j + 1] - timeGrid[j - 1]);
            const double wY = d1m[l] * W(j, l - 1) + d1c[l] * w + d1p[l] * W(j, l + 1);
            const double wYY = d2m[l] * W(j, l - 1) + d2c[l] * w + d2p[l] * W(j, l + 1);
            const double denominator = 1.0 - k * wY + 0.25 * (-0.25 - 1.0 / w + k * k) * wY * wY + 0.5 * wYY;
            const double v = std::max(wT, 1e-8) / std::max(denominator, 1e-8);
            localVariance(j, l) = std::min(std::max(v, 1e-6), 6.25);
        }
        localVariance(j, 0) = localVariance(j, 1);
        localVariance(j, n - 1) = localVariance(j, n - 2);
    }
    for (std::size_t l = 0; l < n; ++l) {
        localVariance(0, l) = localVariance(1, l);
        localVariance(nt - 1, l) = localVariance(nt - 2, l);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
