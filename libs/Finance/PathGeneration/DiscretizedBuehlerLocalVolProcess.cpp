#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"

#include <algorithm>
#include <cmath>

#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/PathGeneration/DiscretizedBuehlerProcess.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

DiscretizedBuehlerLocalVolProcess::DiscretizedBuehlerLocalVolProcess(
    const std::shared_ptr<const BuehlerLocalVolParameters>& params, std::uint64_t rank, const std::string& nameSuffix,
    std::uint64_t randomNumberDimension, bool simulateDividends)
    : params_(params), simulateDividends_(simulateDividends) {
    ZUR_REQUIRE(params_, "DiscretizedBuehlerLocalVolProcess: the parameters must be set");
    stateDimension_ = simulateDividends ? 3 : 2;
    randomNumberDimension_ = randomNumberDimension;
    auxDimension_ = 1;
    rank_ = rank;
    names_ = {"SPOT_" + nameSuffix, "VARIANCE_" + nameSuffix};
    if (simulateDividends) names_.push_back("TOTALDIVIDEND_" + nameSuffix);
}

DiscretizedBuehlerLocalVolProcess::~DiscretizedBuehlerLocalVolProcess() = default;

void DiscretizedBuehlerLocalVolProcess::setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid) {
    DiscretizedProcess::setSimulationTimeGrid(grid);
    evaluateBuehlerCurve(a_, params_->aCurve(), grid, 1.0);
    checkBuehlerAValues(a_);
    evaluateBuehlerCurve(D_, params_->divCurve(), grid, 0.0);
    evaluateBuehlerCurve(quanto_, params_->quantoCurve(), grid, 0.0);

    xLower_ = -1.6;
    xUpper_ = 1.6;
    xInverseSpacing_ = 156.25;
    xLastIndex_ = 500;
    const Numerics::Grid::Grid1D xGrid(xLastIndex_ + 1, xLower_, xUpper_);
    std::vector<double> xStrikes(xGrid.size());
    for (std::size_t k = 0; k < xGrid.size(); ++k) xStrikes[k] = std::exp(xGrid[k]);
    params_->localVol()->computeLocalVariance(localVol_, grid, xGrid, Numerics::Grid::Grid1D(xStrikes));
    for (std::size_t i = 0; i < localVol_.size1(); ++i)
        for (std::size_t k = 0; k < localVol_.size2(); ++k) localVol_(i, k) = std::sqrt(localVol_(i, k));

    // Rows that hold one volatility for every x (a flat or time-only
    // surface, up to the rounding of the derivatives that made them: a spread
    // of 1e-12 relative) need no lookup: their steps use the value at x = 0
    // and a drift computed here, with the same operations as the general step.
    const std::size_t steps = grid.size() > 0 ? grid.size() - 1 : 0;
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
        flatDrift_[e] = (quanto_[e] * sigma + (0.5 * sigma) * sigma) * dt_[e];
    }

    if (simulateDividends_) params_->computeDividends(cashDivs_, propDivs_, grid);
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
    if (flatRow_[e]) {
        sigma = flatSigma_[e];
        next = (x - flatDrift_[e]) + sigma * randoms[0];
    } else {
        sigma = localVolatility(e, x);
        next = (x - (quanto_[e] * sigma + (0.5 * sigma) * sigma) * dt_[e]) + sigma * randoms[0];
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
