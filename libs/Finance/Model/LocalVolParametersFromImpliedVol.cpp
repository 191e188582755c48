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
    // The total variance lives in storage kept per thread: the PDE pricers
    // fill a matrix of this size on every solve, and a fresh one would cost
    // more in page faults than the fill itself.
    thread_local Numerics::LinearAlgebra::Matrix W;
    volSurface_->calcImpliedVar(W, referenceDate_, dayCounter_, timeGrid, xStrikeGrid.getGridPoints(),
                                logXStrikeGrid.getGridPoints());
    ZUR_REQUIRE(W.size1() == nt && W.size2() == n,
                "LocalVolParametersFromImpliedVol: the surface returned " << W.size1() << " x " << W.size2()
                                                                         << " implied variances for " << nt << " x "
                                                                         << n << " nodes");
    for (std::size_t j = 0; j < nt; ++j) {
        double* row = &W.data()[j * n];
        for (std::size_t l = 0; l < n; ++l) row[l] *= timeGrid[j];
    }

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
    const double* yl = y.getGridPoints().data();

    localVariance.resize(nt, n, false);
    std::size_t capped = 0;
    double largest = 0.0;
    // Rows are contiguous (row-major): the inner loop runs on plain arrays.
    for (std::size_t j = 1; j + 1 < nt; ++j) {
        const double* before = &W.data()[(j - 1) * n];
        const double* now = &W.data()[j * n];
        const double* after = &W.data()[(j + 1) * n];
        double* out = &localVariance.data()[j * n];
        const double inverseSpan = 1.0 / (timeGrid[j + 1] - timeGrid[j - 1]);
        for (std::size_t l = 1; l + 1 < n; ++l) {
            const double w = now[l];
            const double inverseW = 1.0 / w;
            const double k = yl[l] * inverseW;
            const double wT = (after[l] - before[l]) * inverseSpan;
            const double wY = d1m[l] * now[l - 1] + d1c[l] * w + d1p[l] * now[l + 1];
            const double wYY = d2m[l] * now[l - 1] + d2c[l] * w + d2p[l] * now[l + 1];
            const double denominator = 1.0 - k * wY + 0.25 * (-0.25 - inverseW + k * k) * wY * wY + 0.5 * wYY;
            const double v = std::max(wT, 1e-8) / std::max(denominator, 1e-8);
            if (v > kMaxLocalVariance) {
                ++capped;
                largest = std::max(largest, v);
            }
            out[l] = std::min(std::max(v, kMinLocalVariance), kMaxLocalVariance);
        }
        out[0] = out[1];
        out[n - 1] = out[n - 2];
    }
    if (capped > 0)
        warnLocalVarianceCapped("LocalVolParametersFromImpliedVol", volSurface_->getObjectId(), capped,
                                (nt - 2) * (n - 2), largest);
    for (std::size_t l = 0; l < n; ++l) {
        localVariance(0, l) = localVariance(1, l);
        localVariance(nt - 1, l) = localVariance(nt - 2, l);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
