#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Finance/Definition/UnderlyingNames.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/Model/LocalVolParameters.h"
#include "Finance/Model/LocalVolParametersFromImpliedVol.h"
#include "Finance/PathGeneration/DiscretizedBuehlerProcess.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

DiscretizedBuehlerLocalVolProcess::DiscretizedBuehlerLocalVolProcess(
    const std::shared_ptr<const BuehlerLocalVolParameters>& params, std::uint64_t rank, const std::string& nameSuffix,
    std::uint64_t randomNumberDimension, bool simulateDividends, double timeShift, double catchUpTime)
    : params_(params), simulateDividends_(simulateDividends), timeShift_(timeShift) {
    ZUR_REQUIRE(params_, "DiscretizedBuehlerLocalVolProcess: the parameters must be set");
    ZUR_REQUIRE(std::isfinite(timeShift) && timeShift >= 0.0,
                "DiscretizedBuehlerLocalVolProcess: the time shift must be finite and not negative, got " << timeShift);
    ZUR_REQUIRE(!std::isnan(catchUpTime) && catchUpTime < std::numeric_limits<double>::infinity(),
                "DiscretizedBuehlerLocalVolProcess: the catch-up time must be finite, got " << catchUpTime);
    catchUpTime_ = std::max(catchUpTime, timeShift);
    stateDimension_ = simulateDividends ? 3 : 2;
    randomNumberDimension_ = randomNumberDimension;
    auxDimension_ = 1;
    rank_ = rank;
    names_ = {UnderlyingNames::spotStateName(nameSuffix), UnderlyingNames::varianceStateName(nameSuffix)};
    if (simulateDividends) names_.push_back("TOTALDIVIDEND_" + nameSuffix);
}

DiscretizedBuehlerLocalVolProcess::~DiscretizedBuehlerLocalVolProcess() = default;

double DiscretizedBuehlerLocalVolProcess::ownTime(double t) const {
    if (timeShift_ <= 0.0) return t;
    if (t >= catchUpTime_) return t - timeShift_;
    // Held up to the shift when there is no time to catch up in.
    if (!(catchUpTime_ > timeShift_)) return 0.0;
    return std::max(0.0, t) * ((catchUpTime_ - timeShift_) / catchUpTime_);
}

void DiscretizedBuehlerLocalVolProcess::setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid) {
    DiscretizedProcess::setSimulationTimeGrid(grid);
    const std::size_t steps = grid.size() > 0 ? grid.size() - 1 : 0;
    // With a time shift the tables are made on the distinct own times (the
    // grid itself without one), and ownRow[k] is the row of grid index k.
    std::vector<double> ownTimes;
    std::vector<std::size_t> ownRow;
    ownTimesOf(grid, ownTimes, &ownRow);
    const bool shifted = timeShift_ > 0.0;
    const Numerics::Grid::Grid1D ownGrid = shifted ? Numerics::Grid::Grid1D(ownTimes) : grid;
    evaluateBuehlerCurve(a_, params_->aCurve(), ownGrid, 1.0);
    checkBuehlerAValues(a_, ownGrid, names_.front().substr(5));
    evaluateBuehlerCurve(D_, params_->divCurve(), ownGrid, 0.0);
    evaluateBuehlerCurve(quanto_, params_->quantoCurve(), ownGrid, 0.0);

    xLower_ = -1.6;
    xUpper_ = 1.6;
    xInverseSpacing_ = 156.25;
    xLastIndex_ = 500;
    const Numerics::Grid::Grid1D xGrid(xLastIndex_ + 1, xLower_, xUpper_);
    fillStepLocalVolatility(*params_->localVol(), ownGrid, xGrid);
    // Dividends are dated from the surface's reference date, as the grid is.
    if (simulateDividends_) params_->computeDividends(cashDivs_, propDivs_, grid);

    stepDt_ = dt_;
    randomScale_.assign(steps, 1.0);
    if (shifted) {
        const auto spread = [&ownRow](std::vector<double>& values) {
            const std::vector<double> own(values);
            values.resize(ownRow.size());
            for (std::size_t k = 0; k < ownRow.size(); ++k) values[k] = own[ownRow[k]];
        };
        spread(a_);
        spread(D_);
        spread(quanto_);
        const Numerics::LinearAlgebra::Matrix own(localVol_);
        localVol_.resize(grid.size(), own.size2(), false);
        for (std::size_t k = 0; k < grid.size(); ++k)
            for (std::size_t c = 0; c < own.size2(); ++c) localVol_(k, c) = own(ownRow[k], c);
        for (std::size_t e = 0; e < steps; ++e) {
            stepDt_[e] = ownTimes[ownRow[e + 1]] - ownTimes[ownRow[e]];
            randomScale_[e] = stepDt_[e] > 0.0 && dt_[e] > 0.0 ? std::sqrt(stepDt_[e] / dt_[e]) : 0.0;
        }
    }
    findFlatRows(steps);
}

void DiscretizedBuehlerLocalVolProcess::ownTimesOf(const Numerics::Grid::Grid1D& grid, std::vector<double>& ownTimes,
                                                   std::vector<std::size_t>* rows) const {
    ownTimes.clear();
    if (rows) rows->assign(grid.size(), 0);
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const double own = ownTime(grid[k]);
        if (ownTimes.empty() || own > ownTimes.back() + 1e-14) ownTimes.push_back(own);
        if (rows) (*rows)[k] = ownTimes.size() - 1;
    }
    // The local volatility wants three times at least: one shifted nearly to
    // the grid's end has fewer, and gets unused ones a day apart after them.
    while (!ownTimes.empty() && ownTimes.size() < 3) ownTimes.push_back(ownTimes.back() + 1.0 / 365.0);
}

// Each step takes the local variance over its whole interval of own time,
// the growth of the total variance over it in Dupire's formula (as the PDE's
// steps do): at a slice expiry, where the total variance has a kink, the step
// leaving the expiry runs at the surface's forward variance after it and not
// at a blend with the one before. Row k is the step from own time point k;
// the last one's, which no step of the grid leaves, the day after it.
void DiscretizedBuehlerLocalVolProcess::fillStepLocalVolatility(const LocalVolParameters& localVol,
                                                                const Numerics::Grid::Grid1D& ownGrid,
                                                                const Numerics::Grid::Grid1D& xGrid) {
    std::vector<double> xStrikes(xGrid.size());
    for (std::size_t k = 0; k < xGrid.size(); ++k) xStrikes[k] = std::exp(xGrid[k]);
    std::vector<double> times = ownGrid.getGridPoints();
    times.push_back(times.back() + 1.0 / 365.0);
    localVol.computeStepLocalVariance(localVol_, Numerics::Grid::Grid1D(times), xGrid,
                                      Numerics::Grid::Grid1D(xStrikes));
    ZUR_REQUIRE(localVol_.size1() == ownGrid.size() && localVol_.size2() == xGrid.size(),
                "DiscretizedBuehlerLocalVolProcess: " << localVol_.size1() << " x " << localVol_.size2()
                                                      << " step local variances for " << ownGrid.size() << " x "
                                                      << xGrid.size() << " nodes");
    double* v = &localVol_.data()[0];
    for (std::size_t i = 0, n = localVol_.size1() * localVol_.size2(); i < n; ++i) v[i] = std::sqrt(v[i]);
}

void DiscretizedBuehlerLocalVolProcess::findFlatRows(std::size_t steps) {
    // Rows that hold one volatility for every x (a flat or time-only
    // surface, up to the rounding of the derivatives that made them: a spread
    // of 1e-12 relative) need no lookup: their steps use the value at x = 0
    // and a drift computed here, with the same operations as the general step.
    flatSigma_.assign(steps, 0.0);
    flatDrift_.assign(steps, 0.0);
    flatRow_.assign(steps, 0);
    for (std::size_t e = 0; e < steps && localVol_.size2() > 0; ++e) {
        const double* row = &localVol_(e, 0);
        const double* const end = row + localVol_.size2();
        const auto range = std::minmax_element(row, end);
        const double sigma = row[localVol_.size2() / 2];
        if (!(*range.second - *range.first <= 1e-12 * *range.first) || std::find_if(row, end, [](double v) {
                return !std::isfinite(v);
            }) != end)
            continue;
        flatRow_[e] = 1;
        flatSigma_[e] = sigma;
        flatDrift_[e] = (quanto_[e] * sigma + (0.5 * sigma) * sigma) * stepDt_[e];
    }
}

double DiscretizedBuehlerLocalVolProcess::valuesPerTimePoint() const {
    // A row of the table.
    return DiscretizedProcess::valuesPerTimePoint() + 10.0 + static_cast<double>(xLastIndex_ + 1);
}

double DiscretizedBuehlerLocalVolProcess::sharedValues(const Numerics::Grid::Grid1D& grid) const {
    const bool shifted = timeShift_ > 0.0;
    std::vector<double> ownTimes;
    if (shifted) ownTimesOf(grid, ownTimes, nullptr);
    const double columns = static_cast<double>(xLastIndex_ + 1);
    const double variances = static_cast<double>((shifted ? ownTimes.size() : grid.size()) + 1) * columns;
    // Only the implied-volatility surface's local volatility fills the
    // process's kept total variances.
    const bool refilled =
        dynamic_cast<const LocalVolParametersFromImpliedVol*>(params_->localVol().get()) &&
        static_cast<double>(LocalVolParametersFromImpliedVol::keptTotalVarianceValues()) == variances;
    return (refilled ? 0.0 : variances) + (shifted ? static_cast<double>(grid.size()) * columns : 0.0);
}

double DiscretizedBuehlerLocalVolProcess::localVolatility(std::size_t i, double x) const {
    // A point that is not a number (S - D not positive) reads the first column.
    if (!(x > xLower_)) return localVol_(i, 0);
    if (x >= xUpper_) return localVol_(i, xLastIndex_);
    const double u = (x - xLower_) * xInverseSpacing_;
    std::size_t k = static_cast<std::size_t>(u);
    if (k > xLastIndex_ - 1) k = xLastIndex_ - 1;
    const double f = u - static_cast<double>(k);
    return (1.0 - f) * localVol_(i, k) + f * localVol_(i, k + 1);
}

double DiscretizedBuehlerLocalVolProcess::comingStepVariance(std::size_t timeIndex, double spot) const {
    if (timeIndex >= a_.size()) ZUR_THROW("ERROR invalid time point " << timeIndex);
    const double sigma = timeIndex < flatRow_.size() && flatRow_[timeIndex]
                             ? flatSigma_[timeIndex]
                             : localVolatility(timeIndex, std::log((spot - D_[timeIndex]) / a_[timeIndex]));
    return sigma * sigma;
}

void DiscretizedBuehlerLocalVolProcess::getInitialState(double* state) const {
    ZUR_REQUIRE(!a_.empty(), "DiscretizedBuehlerLocalVolProcess: the simulation time grid must be set first");
    const double spot = params_->spot();
    state[0] = spot;
    const double sigma = localVolatility(0, std::log((spot - D_[0]) / a_[0]));
    state[1] = sigma * sigma;
    if (simulateDividends_) state[2] = 0.0;
}

void DiscretizedBuehlerLocalVolProcess::getAux(double* aux, const double* state, std::size_t timeIndex) const {
    if (timeIndex >= a_.size()) ZUR_THROW("ERROR invalid time point " << timeIndex);
    aux[0] = std::log((state[0] - D_[timeIndex]) / a_[timeIndex]);
}

inline void DiscretizedBuehlerLocalVolProcess::step(double* newState, double* aux, const double* previousState,
                                                    std::size_t p, std::size_t e, const double* randoms) const {
    if (simulateDividends_) newState[p + 2] = propDivs_[e] * previousState[p] + cashDivs_[e];
    const double x = aux[0];
    double sigma, next;
    // The random scale is 1 but for a process with a start time.
    const double dW = randomScale_[e] * randoms[0];
    if (flatRow_[e]) {
        sigma = flatSigma_[e];
        next = (x - flatDrift_[e]) + sigma * dW;
    } else {
        sigma = localVolatility(e, x);
        next = (x - (quanto_[e] * sigma + (0.5 * sigma) * sigma) * stepDt_[e]) + sigma * dW;
    }
    aux[0] = next;
    newState[p] = std::exp(next) * a_[e + 1] + D_[e + 1];
    newState[p + 1] = sigma * sigma;
}

void DiscretizedBuehlerLocalVolProcess::simulate(double* newState, double* aux, const double* previousState,
                                                 const std::vector<std::size_t>& offsets, std::size_t e,
                                                 const double* randoms) const {
    step(newState, aux, previousState, offsets[rank_], e, randoms);
}

void DiscretizedBuehlerLocalVolProcess::simulatePaths(double* newStates, const double* previousStates,
                                                      std::size_t stateStride, double* aux, std::size_t auxStride,
                                                      const std::vector<std::size_t>& offsets, std::size_t e,
                                                      const double* randoms, std::size_t randomStride,
                                                      std::size_t count) const {
    const std::size_t p = offsets[rank_];
    for (std::size_t k = 0; k < count; ++k)
        step(newStates + k * stateStride, aux + k * auxStride, previousStates + k * stateStride, p, e,
             randoms + k * randomStride);
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
