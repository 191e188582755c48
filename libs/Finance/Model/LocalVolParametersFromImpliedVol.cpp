#include "Finance/Model/LocalVolParametersFromImpliedVol.h"

#include <algorithm>
#include <vector>

#include "Finance/MarketData/VolatilitySurface.h"
#include "Utilities/Exception.h"
#include "Utilities/StorageLease.h"

namespace Zureduzad {
namespace Finance {

LocalVolParametersFromImpliedVol::LocalVolParametersFromImpliedVol(
    const boost::posix_time::ptime& referenceDate, const std::shared_ptr<const DayCounter>& dayCounter,
    const std::shared_ptr<const VolatilitySurface>& volSurface)
    : LocalVolParameters(referenceDate, dayCounter), volSurface_(volSurface) {}

LocalVolParametersFromImpliedVol::~LocalVolParametersFromImpliedVol() = default;

namespace {

// Dupire's formula in log x-strike, row by row: out[l] from the time
// derivative wT[l] of the total variance and the smile w of the row (its
// strike derivatives by the three-point weights), limited to the engine's
// range; the edge columns copy their neighbours. Counts the nodes above the
// cap and keeps the largest variance found there.
struct DupireRows {
    std::vector<double> d1m, d1c, d1p, d2m, d2c, d2p;
    const double* y = nullptr;
    std::size_t n = 0, capped = 0;
    double largest = 0.0;

    explicit DupireRows(const Numerics::Grid::Grid1D& logXStrikeGrid)
        : d1m(logXStrikeGrid.size()), d1c(logXStrikeGrid.size()), d1p(logXStrikeGrid.size()),
          d2m(logXStrikeGrid.size()), d2c(logXStrikeGrid.size()), d2p(logXStrikeGrid.size()),
          y(logXStrikeGrid.getGridPoints().data()), n(logXStrikeGrid.size()) {
        // Derivative weights in log x-strike, shared by every time row.
        for (std::size_t l = 1; l + 1 < n; ++l) {
            const double dl = y[l] - y[l - 1], du = y[l + 1] - y[l];
            d1m[l] = -1.0 / (2.0 * dl);
            d1c[l] = 1.0 / (2.0 * dl) - 1.0 / (2.0 * du);
            d1p[l] = 1.0 / (2.0 * du);
            d2m[l] = 2.0 / (dl * (dl + du));
            d2p[l] = 2.0 / (du * (dl + du));
            d2c[l] = -(d2m[l] + d2p[l]);
        }
    }

    // The row's smile is the mean of smile0 and smile1 (one row twice for a
    // time node), its time derivative (after - before) * inverseSpan.
    void row(double* out, const double* smile0, const double* smile1, const double* before, const double* after,
             double inverseSpan) {
        const auto smile = [smile0, smile1](std::size_t l) { return 0.5 * (smile0[l] + smile1[l]); };
        for (std::size_t l = 1; l + 1 < n; ++l) {
            const double w = smile(l), wm = smile(l - 1), wp = smile(l + 1);
            const double inverseW = 1.0 / w;
            const double k = y[l] * inverseW;
            const double wT = (after[l] - before[l]) * inverseSpan;
            const double wY = d1m[l] * wm + d1c[l] * w + d1p[l] * wp;
            const double wYY = d2m[l] * wm + d2c[l] * w + d2p[l] * wp;
            const double denominator = 1.0 - k * wY + 0.25 * (-0.25 - inverseW + k * k) * wY * wY + 0.5 * wYY;
            const double v = std::max(wT, 1e-8) / std::max(denominator, 1e-8);
            if (v > LocalVolParameters::kMaxLocalVariance) {
                ++capped;
                largest = std::max(largest, v);
            }
            out[l] = std::min(std::max(v, LocalVolParameters::kMinLocalVariance), LocalVolParameters::kMaxLocalVariance);
        }
        out[0] = out[1];
        out[n - 1] = out[n - 2];
    }
};

}  // namespace

namespace {

// The PDE pricers fill a matrix of total variances on every solve, and a
// fresh one would cost more in page faults than the fill itself: the
// process keeps it for the next fill.
struct KeptTotalVarianceTag {};
typedef Utilities::StorageLease<Numerics::LinearAlgebra::Matrix, KeptTotalVarianceTag> KeptTotalVariance;

}  // namespace

std::size_t LocalVolParametersFromImpliedVol::keptTotalVarianceRows() {
    std::size_t rows = 0;
    KeptTotalVariance::withNext([&rows](const Numerics::LinearAlgebra::Matrix& W) { rows = W.size1(); });
    return rows;
}

std::size_t LocalVolParametersFromImpliedVol::keptTotalVarianceValues() {
    std::size_t values = 0;
    KeptTotalVariance::withNext([&values](const Numerics::LinearAlgebra::Matrix& W) { values = W.data().size(); });
    return values;
}

void LocalVolParametersFromImpliedVol::releaseKeptTotalVariance() {
    KeptTotalVariance::withNext([](Numerics::LinearAlgebra::Matrix& W) { Numerics::LinearAlgebra::Matrix().swap(W); });
}

void LocalVolParametersFromImpliedVol::totalVariance(Numerics::LinearAlgebra::Matrix& W,
                                                     const Numerics::Grid::Grid1D& timeGrid,
                                                     const Numerics::Grid::Grid1D& logXStrikeGrid,
                                                     const Numerics::Grid::Grid1D& xStrikeGrid) const {
    ZUR_REQUIRE(volSurface_, "LocalVolParametersFromImpliedVol: volatility surface must not be nullptr");
    const std::size_t nt = timeGrid.size();
    const std::size_t n = logXStrikeGrid.size();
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
}

void LocalVolParametersFromImpliedVol::computeLocalVariance(Numerics::LinearAlgebra::Matrix& localVariance,
                                                            const Numerics::Grid::Grid1D& timeGrid,
                                                            const Numerics::Grid::Grid1D& logXStrikeGrid,
                                                            const Numerics::Grid::Grid1D& xStrikeGrid) const {
    ZUR_REQUIRE(timeGrid.size() >= 3 && logXStrikeGrid.size() >= 3 && xStrikeGrid.size() == logXStrikeGrid.size(),
                "LocalVolParametersFromImpliedVol: the time and log x-strike grids need at least 3 points and the "
                "x-strike grid one point per log x-strike");
    dupireLocalVariance(localVariance, timeGrid, logXStrikeGrid, xStrikeGrid, false);
}

void LocalVolParametersFromImpliedVol::computeStepLocalVariance(Numerics::LinearAlgebra::Matrix& localVariance,
                                                                const Numerics::Grid::Grid1D& timeGrid,
                                                                const Numerics::Grid::Grid1D& logXStrikeGrid,
                                                                const Numerics::Grid::Grid1D& xStrikeGrid) const {
    ZUR_REQUIRE(timeGrid.size() >= 2 && logXStrikeGrid.size() >= 3 && xStrikeGrid.size() == logXStrikeGrid.size(),
                "LocalVolParametersFromImpliedVol: the time grid needs at least 2 points, the log x-strike grid at "
                "least 3 and the x-strike grid one point per log x-strike");
    dupireLocalVariance(localVariance, timeGrid, logXStrikeGrid, xStrikeGrid, true);
}

void LocalVolParametersFromImpliedVol::dupireLocalVariance(Numerics::LinearAlgebra::Matrix& localVariance,
                                                           const Numerics::Grid::Grid1D& timeGrid,
                                                           const Numerics::Grid::Grid1D& logXStrikeGrid,
                                                           const Numerics::Grid::Grid1D& xStrikeGrid,
                                                           bool overSteps) const {
    const std::size_t nt = timeGrid.size();
    const std::size_t n = logXStrikeGrid.size();
    KeptTotalVariance kept;
    const Numerics::LinearAlgebra::Matrix& W = kept.get();
    totalVariance(kept.get(), timeGrid, logXStrikeGrid, xStrikeGrid);
    const double* w = &W.data()[0];
    DupireRows dupire(logXStrikeGrid);
    localVariance.resize(overSteps ? nt - 1 : nt, n, false);
    // Rows are contiguous (row-major): the inner loop runs on plain arrays.
    // Step k: the mean of its ends' smiles and the growth over it. Node j:
    // the smile at t_j and the central difference over its neighbours (the
    // first and last nodes copy theirs).
    const std::size_t first = overSteps ? 0 : 1;
    for (std::size_t j = first; j + 1 < nt; ++j) {
        const std::size_t lo = overSteps ? j : j - 1;
        dupire.row(&localVariance.data()[j * n], &w[j * n], &w[(overSteps ? j + 1 : j) * n], &w[lo * n],
                   &w[(j + 1) * n], 1.0 / (timeGrid[j + 1] - timeGrid[lo]));
    }
    if (dupire.capped > 0)
        warnLocalVarianceCapped("LocalVolParametersFromImpliedVol", volSurface_->getObjectId(), dupire.capped,
                                (nt - 1 - first) * (n - 2), dupire.largest);
    if (overSteps) return;
    for (std::size_t l = 0; l < n; ++l) {
        localVariance(0, l) = localVariance(1, l);
        localVariance(nt - 1, l) = localVariance(nt - 2, l);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
