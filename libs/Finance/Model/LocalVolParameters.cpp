#include "Finance/Model/LocalVolParameters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Finance/MarketData/ForwardCurve.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

LocalVolParameters::LocalVolParameters(const boost::posix_time::ptime& referenceDate,
                                       const std::shared_ptr<const DayCounter>& dayCounter)
    : referenceDate_(referenceDate), dayCounter_(dayCounter) {}

namespace {

// The forward of a time point at or below its discounted future dividends:
// the library's words, then the numbers that break it.
[[noreturn]] void raiseForwardBelowDividends(double forward, double dividends, double t) {
    ZUR_THROW("Error: forward(t[i]) is <= riskless future cash divs(t[i]). The forward is "
              << forward << " and the discounted future dividends " << dividends << " at t = " << t
              << " years; the local volatility needs a forward above them by more than 1e-10.");
}

}  // namespace

void LocalVolParameters::warnLocalVarianceCapped(const std::string& who, const std::string& surfaceId,
                                                 std::size_t count, std::size_t nodes, double largestVariance) {
    ZUR_LOG(WARNING) << who << ": the local volatility of the surface " << surfaceId << " reaches "
                     << 100.0 * std::sqrt(largestVariance) << " % at " << count << " of " << nodes
                     << " nodes, above the cap of " << 100.0 * std::sqrt(kMaxLocalVariance)
                     << " %; those nodes are priced at the cap";
}

void LocalVolParameters::computeLocalVolatilitySminusDdivS(Numerics::LinearAlgebra::Matrix& localVol,
                                                           const Numerics::Grid::Grid1D& timeGrid,
                                                           const Numerics::Grid::Grid1D& spotGrid,
                                                           const std::shared_ptr<const ForwardCurve>& forwardCurve,
                                                           bool xStrikeVol) const {
    mapLocalVolatilityOntoSpots(localVol, timeGrid, spotGrid, forwardCurve, xStrikeVol, false);
}

void LocalVolParameters::computeStepLocalVolatilitySminusDdivS(Numerics::LinearAlgebra::Matrix& localVol,
                                                               const Numerics::Grid::Grid1D& timeGrid,
                                                               const Numerics::Grid::Grid1D& spotGrid,
                                                               const std::shared_ptr<const ForwardCurve>& forwardCurve,
                                                               bool xStrikeVol) const {
    mapLocalVolatilityOntoSpots(localVol, timeGrid, spotGrid, forwardCurve, xStrikeVol, true);
}

void LocalVolParameters::computeStepLocalVariance(Numerics::LinearAlgebra::Matrix& localVariance,
                                                  const Numerics::Grid::Grid1D& timeGrid,
                                                  const Numerics::Grid::Grid1D& logXStrikeGrid,
                                                  const Numerics::Grid::Grid1D& xStrikeGrid) const {
    const std::size_t nt = timeGrid.size(), n = logXStrikeGrid.size();
    Numerics::LinearAlgebra::Matrix atNodes;
    computeLocalVariance(atNodes, timeGrid, logXStrikeGrid, xStrikeGrid);
    localVariance.resize(nt > 0 ? nt - 1 : 0, n, false);
    for (std::size_t k = 0; k + 1 < nt; ++k)
        for (std::size_t l = 0; l < n; ++l) localVariance(k, l) = 0.5 * (atNodes(k, l) + atNodes(k + 1, l));
}

void LocalVolParameters::mapLocalVolatilityOntoSpots(Numerics::LinearAlgebra::Matrix& localVol,
                                                     const Numerics::Grid::Grid1D& timeGrid,
                                                     const Numerics::Grid::Grid1D& spotGrid,
                                                     const std::shared_ptr<const ForwardCurve>& forwardCurve,
                                                     bool xStrikeVol, bool overSteps) const {
    ZUR_REQUIRE(forwardCurve, "LocalVolParameters: forward curve must not be nullptr");
    if (overSteps)
        ZUR_REQUIRE(timeGrid.size() >= 2, "LocalVolParameters: a time grid of intervals needs at least two points, has "
                                              << timeGrid.size());
    const std::size_t m = spotGrid.size();
    // The forwards and dividends of the time points span the x-strike grid
    // (the valuation date and the expiry among them). A row over a step maps
    // with those of the step's midpoint, but the span stays at the points: one
    // that followed the first and last steps' lengths would move the nodes,
    // and the local volatility read between them, with every refinement of
    // the time steps (an error of first order in them).
    std::vector<double> spanF, spanD, midF, midD;
    forwardCurve->value(spanF, referenceDate_, dayCounter_, timeGrid);
    forwardCurve->discountedFutureCashDivs(spanD, referenceDate_, dayCounter_, timeGrid);
    if (overSteps) {
        std::vector<double> midpoints(timeGrid.size() - 1);
        for (std::size_t k = 0; k + 1 < timeGrid.size(); ++k) midpoints[k] = 0.5 * (timeGrid[k] + timeGrid[k + 1]);
        const Numerics::Grid::Grid1D middle(midpoints);
        forwardCurve->value(midF, referenceDate_, dayCounter_, middle);
        forwardCurve->discountedFutureCashDivs(midD, referenceDate_, dayCounter_, middle);
        for (std::size_t j = 0; j < midF.size(); ++j)
            if (midF[j] <= midD[j] + 1e-10) raiseForwardBelowDividends(midF[j], midD[j], midpoints[j]);
    }
    const std::vector<double>& F = overSteps ? midF : spanF;
    const std::vector<double>& D = overSteps ? midD : spanD;
    const std::size_t nt = F.size();

    double xmin = 1e100, xmax = -1e100;
    for (std::size_t j = 0; j < spanF.size(); ++j) {
        if (spanF[j] <= spanD[j] + 1e-10) raiseForwardBelowDividends(spanF[j], spanD[j], timeGrid[j]);
        if (m > 0) {
            xmin = std::min(xmin, (spotGrid[0] - spanD[j]) / (spanF[j] - spanD[j]));
            xmax = std::max(xmax, (spotGrid[m - 1] - spanD[j]) / (spanF[j] - spanD[j]));
        }
    }
    if (!(xmax >= 0.0)) ZUR_THROW("Error: invalid spot grid for Buehler model.");
    xmin = std::max(xmin, 1e-10);

    const Numerics::Grid::Grid1D logX(m, std::log(xmin), std::log(xmax));
    std::vector<double> xNodes(m);
    for (std::size_t l = 0; l < m; ++l) xNodes[l] = std::exp(logX[l]);
    const Numerics::Grid::Grid1D X(xNodes);

    if (overSteps)
        computeStepLocalVariance(localVol, timeGrid, logX, X);
    else
        computeLocalVariance(localVol, timeGrid, logX, X);
    ZUR_REQUIRE(localVol.size1() == nt && localVol.size2() == m,
                "LocalVolParameters: " << localVol.size1() << " x " << localVol.size2() << " local variances for "
                                       << nt << " x " << m << " nodes");

    std::vector<double> invS(m), invDx(m, 0.0), vol(m);
    for (std::size_t i = 0; i < m; ++i) invS[i] = spotGrid[i] > 1e-10 ? 1.0 / spotGrid[i] : 0.0;
    for (std::size_t l = 1; l < m; ++l) invDx[l] = 1.0 / (X[l] - X[l - 1]);

    for (std::size_t j = 0; j < nt; ++j) {
        for (std::size_t l = 0; l < m; ++l) vol[l] = std::sqrt(localVol(j, l));
        const double c = 1.0 / (F[j] - D[j]);
        std::size_t p = 0;
        std::size_t firstSet = m;  // first spot point with a value of its own
        for (std::size_t i = 0; i < m; ++i) {
            const double x = (spotGrid[i] - D[j]) * c;
            const double factor = xStrikeVol ? 1.0 : (spotGrid[i] - D[j]) * invS[i];
            while (p < m && x > X[p]) ++p;
            if (p == m) {
                localVol(j, i) = factor * vol[m - 1];
            } else if (p > 0) {
                const double theta = (x - X[p - 1]) * invDx[p];
                localVol(j, i) = factor * (theta * vol[p] + (1.0 - theta) * vol[p - 1]);
            } else {
                continue;  // at or left of the first node: filled below
            }
            if (firstSet == m) firstSet = i;
        }
        if (firstSet == m) ZUR_THROW("Error: could not find any reasonbable local vol for time slice " << j);
        for (std::size_t i = 0; i < firstSet; ++i) localVol(j, i) = localVol(j, firstSet);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
