#include "Finance/Model/LocalVolParameters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Finance/MarketData/DividendTable.h"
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

namespace {

typedef Numerics::LinearAlgebra::Matrix LvMatrix;
typedef Numerics::Grid::Grid1D LvGrid;

// The log x-strikes of the spot nodes at the forward F and the dividends D
// (those above 1e-10), extended beyond them to cover [lo, hi] by cells
// doubling from the end cells' widths; empty when fewer than three spot nodes
// lie above the dividends.
void lvAnchoredLogXStrikes(std::vector<double>& lx, const LvGrid& spotGrid, double F, double D, double lo, double hi) {
    lx.clear();
    const double c = 1.0 / (F - D);
    for (std::size_t i = 0; i < spotGrid.size(); ++i) {
        const double x = (spotGrid[i] - D) * c;
        // Nodes a rounding apart would give one x-strike twice.
        if (x > 1e-10 && (lx.empty() || std::log(x) > lx.back())) lx.push_back(std::log(x));
    }
    if (lx.size() < 3) {
        lx.clear();
        return;
    }
    std::vector<double> below;
    for (double d = std::max(lx[1] - lx[0], 1e-12), y = lx[0]; y > lo; d *= 2.0) below.push_back(y -= d);
    lx.insert(lx.begin(), below.rbegin(), below.rend());
    for (double d = std::max(lx[lx.size() - 1] - lx[lx.size() - 2], 1e-12); lx.back() < hi; d *= 2.0)
        lx.push_back(lx.back() + d);
}

// The reciprocals of the nodes (0 for one at 0 or below) and of the cells
// (entry l that of cell [l - 1, l]).
struct LvReciprocals {
    std::vector<double> nodes, cells;
    void ofNodes(const LvGrid& g) {
        nodes.resize(g.size());
        for (std::size_t i = 0; i < g.size(); ++i) nodes[i] = g[i] > 1e-10 ? 1.0 / g[i] : 0.0;
    }
    void ofCells(const LvGrid& g) {
        cells.assign(g.size(), 0.0);
        for (std::size_t l = 1; l < g.size(); ++l) cells[l] = 1.0 / (g[l] - g[l - 1]);
    }
};

// Row j of localVol (a variance on entry when it is its own source) from the
// local variance of the x-strikes X in row r of variance: the volatility at
// the x-strike of every spot node at the row's forward and dividends, read
// linearly between the x-strikes (the first x-strike's beyond them), as the
// spot volatility (times (S - D) / S) unless xStrikeVol. inverse holds the
// reciprocals of the spot nodes and of X's cells.
void lvMapRow(LvMatrix& localVol, std::size_t j, const LvMatrix& variance, std::size_t r, const LvGrid& X,
              const LvGrid& spotGrid, double F, double D, bool xStrikeVol, const LvReciprocals& inverse,
              std::vector<double>& vol) {
    const std::size_t m = spotGrid.size(), n = X.size();
    vol.resize(n);
    for (std::size_t l = 0; l < n; ++l) vol[l] = std::sqrt(variance(r, l));
    const double c = 1.0 / (F - D);
    std::size_t p = 0;
    std::size_t firstSet = m;  // first spot point with a value of its own
    for (std::size_t i = 0; i < m; ++i) {
        const double x = (spotGrid[i] - D) * c;
        const double factor = xStrikeVol ? 1.0 : (spotGrid[i] - D) * inverse.nodes[i];
        while (p < n && x > X[p]) ++p;
        if (p == n) {
            localVol(j, i) = factor * vol[n - 1];
        } else if (p > 0) {
            const double theta = (x - X[p - 1]) * inverse.cells[p];
            localVol(j, i) = factor * (theta * vol[p] + (1.0 - theta) * vol[p - 1]);
        } else {
            continue;  // at or left of the first node: filled below
        }
        if (firstSet == m) firstSet = i;
    }
    if (firstSet == m) ZUR_THROW("Error: could not find any reasonbable local vol for time slice " << j);
    for (std::size_t i = 0; i < firstSet; ++i) localVol(j, i) = localVol(j, firstSet);
}

}  // namespace

void LocalVolParameters::mapLocalVolatilityOntoSpots(Numerics::LinearAlgebra::Matrix& localVol,
                                                     const Numerics::Grid::Grid1D& timeGrid,
                                                     const Numerics::Grid::Grid1D& spotGrid,
                                                     const std::shared_ptr<const ForwardCurve>& forwardCurve,
                                                     bool xStrikeVol, bool overSteps) const {
    ZUR_REQUIRE(forwardCurve, "LocalVolParameters: forward curve must not be nullptr");
    if (overSteps) {
        mapStepLocalVolatilityOntoSpots(localVol, timeGrid, spotGrid, *forwardCurve, xStrikeVol);
        return;
    }
    const std::size_t m = spotGrid.size();
    // The forwards and dividends of the time points span the x-strike grid
    // (the valuation date and the expiry among them).
    std::vector<double> F, D;
    forwardCurve->value(F, referenceDate_, dayCounter_, timeGrid);
    forwardCurve->discountedFutureCashDivs(D, referenceDate_, dayCounter_, timeGrid);
    const std::size_t nt = F.size();
    double xmin = 1e100, xmax = -1e100;
    for (std::size_t j = 0; j < nt; ++j) {
        if (F[j] <= D[j] + 1e-10) raiseForwardBelowDividends(F[j], D[j], timeGrid[j]);
        if (m > 0) {
            xmin = std::min(xmin, (spotGrid[0] - D[j]) / (F[j] - D[j]));
            xmax = std::max(xmax, (spotGrid[m - 1] - D[j]) / (F[j] - D[j]));
        }
    }
    if (!(xmax >= 0.0)) ZUR_THROW("Error: invalid spot grid for Buehler model.");
    xmin = std::max(xmin, 1e-10);

    const LvGrid logX(m, std::log(xmin), std::log(xmax));
    std::vector<double> xNodes(m);
    for (std::size_t l = 0; l < m; ++l) xNodes[l] = std::exp(logX[l]);
    const LvGrid X(xNodes);
    computeLocalVariance(localVol, timeGrid, logX, X);
    ZUR_REQUIRE(localVol.size1() == nt && localVol.size2() == m,
                "LocalVolParameters: " << localVol.size1() << " x " << localVol.size2() << " local variances for "
                                       << nt << " x " << m << " nodes");
    std::vector<double> vol;
    LvReciprocals inverse;
    inverse.ofNodes(spotGrid);
    inverse.ofCells(X);
    // Each row reads only its own variances before it overwrites them.
    for (std::size_t j = 0; j < nt; ++j)
        lvMapRow(localVol, j, localVol, j, X, spotGrid, F[j], D[j], xStrikeVol, inverse, vol);
}

// The steps fall into periods between the ex-dates of the dividends. Each
// period has an x-strike grid of its own: the spot nodes' x-strikes at the
// forward and dividends of its first time point (the valuation date, or an
// ex-date just after the jump), extended to span the spot grid at the forwards
// of its time points. Where the local volatility changes fastest, just after
// the valuation date on a smile (singular around the forward over a width of
// sigma sqrt(t)) and just after an ex-date, the spot nodes then read it
// where it was computed, and not between x-strikes that stand anywhere
// relative to the forward: a solve whose spot grid stands to its forward as
// another's does reads the same local volatility at its nodes, and the two
// discretisation errors are alike. A row over a step maps with the forward
// and dividends of the step's midpoint.
void LocalVolParameters::mapStepLocalVolatilityOntoSpots(Numerics::LinearAlgebra::Matrix& localVol,
                                                         const Numerics::Grid::Grid1D& timeGrid,
                                                         const Numerics::Grid::Grid1D& spotGrid,
                                                         const ForwardCurve& forwardCurve, bool xStrikeVol) const {
    ZUR_REQUIRE(timeGrid.size() >= 2, "LocalVolParameters: a time grid of intervals needs at least two points, has "
                                          << timeGrid.size());
    const std::size_t m = spotGrid.size(), nt = timeGrid.size() - 1;
    std::vector<double> spanF, spanD, midF, midD;
    forwardCurve.value(spanF, referenceDate_, dayCounter_, timeGrid);
    forwardCurve.discountedFutureCashDivs(spanD, referenceDate_, dayCounter_, timeGrid);
    std::vector<double> midpoints(nt);
    for (std::size_t k = 0; k < nt; ++k) midpoints[k] = 0.5 * (timeGrid[k] + timeGrid[k + 1]);
    const LvGrid middle(midpoints);
    forwardCurve.value(midF, referenceDate_, dayCounter_, middle);
    forwardCurve.discountedFutureCashDivs(midD, referenceDate_, dayCounter_, middle);
    for (std::size_t j = 0; j < nt; ++j)
        if (midF[j] <= midD[j] + 1e-10) raiseForwardBelowDividends(midF[j], midD[j], midpoints[j]);
    for (std::size_t j = 0; j <= nt; ++j)
        if (spanF[j] <= spanD[j] + 1e-10) raiseForwardBelowDividends(spanF[j], spanD[j], timeGrid[j]);
    if (m == 0) ZUR_THROW("Error: invalid spot grid for Buehler model.");
    // The first step of every period: 0 and the first time point at or after
    // each ex-date inside the grid.
    std::vector<std::size_t> starts{0};
    if (const auto& div = forwardCurve.getDIV()) {
        for (const auto& ex : div->getExDates()) {
            const double t = dayCounter_->yf(referenceDate_, ex);
            const auto at = std::lower_bound(timeGrid.begin(), timeGrid.end(), t - 1e-12);
            const auto k = static_cast<std::size_t>(at - timeGrid.begin());
            if (t > 0.0 && k < nt) starts.push_back(k);
        }
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    starts.push_back(nt);
    localVol.resize(nt, m, false);
    // A period's local variances over its steps: freed with the call, so
    // that a pricing holds no more than the local volatilities afterwards.
    LvMatrix variance;
    std::vector<double> lx, xNodes, vol, times;
    LvReciprocals inverse;
    inverse.ofNodes(spotGrid);
    for (std::size_t q = 0; q + 1 < starts.size(); ++q) {
        const std::size_t a = starts[q], b = starts[q + 1];
        double xmin = 1e100, xmax = -1e100;
        for (std::size_t j = a; j <= b; ++j) {
            xmin = std::min(xmin, (spotGrid[0] - spanD[j]) / (spanF[j] - spanD[j]));
            xmax = std::max(xmax, (spotGrid[m - 1] - spanD[j]) / (spanF[j] - spanD[j]));
        }
        if (!(xmax >= 0.0)) ZUR_THROW("Error: invalid spot grid for Buehler model.");
        xmin = std::max(xmin, 1e-10);
        lvAnchoredLogXStrikes(lx, spotGrid, spanF[a], spanD[a], std::log(xmin), std::log(xmax));
        if (lx.empty()) lx = LvGrid(m, std::log(xmin), std::log(xmax)).getGridPoints();
        xNodes.resize(lx.size());
        for (std::size_t l = 0; l < lx.size(); ++l) xNodes[l] = std::exp(lx[l]);
        times.assign(timeGrid.begin() + static_cast<std::ptrdiff_t>(a),
                     timeGrid.begin() + static_cast<std::ptrdiff_t>(b + 1));
        const LvGrid X(xNodes);
        inverse.ofCells(X);
        computeStepLocalVariance(variance, LvGrid(times), LvGrid(lx), X);
        ZUR_REQUIRE(variance.size1() == b - a && variance.size2() == lx.size(),
                    "LocalVolParameters: " << variance.size1() << " x " << variance.size2() << " local variances for "
                                           << b - a << " x " << lx.size() << " nodes");
        for (std::size_t j = a; j < b; ++j)
            lvMapRow(localVol, j, variance, j - a, X, spotGrid, midF[j], midD[j], xStrikeVol, inverse, vol);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
