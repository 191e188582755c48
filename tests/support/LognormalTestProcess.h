// Test and benchmark helper: a spot under constant volatility and rate,
// stepped exactly, S' = S exp((r - sigma^2 / 2) dt + sigma dW). Keeps no
// auxiliary value and may step in place; its block step has no virtual call
// per path.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "Finance/PathGeneration/DiscretizedProcess.h"
#include "Numerics/Grid/Grid1D.h"

namespace TessrinTest {

class LognormalTestProcess final : public Zureduzad::Finance::PathGeneration::DiscretizedProcess {
public:
    LognormalTestProcess(double spot, double rate, double sigma, bool inPlace = true)
        : spot_(spot), rate_(rate), sigma_(sigma), inPlace_(inPlace) {
        auxDimension_ = 0;
    }

    void setSimulationTimeGrid(const Zureduzad::Numerics::Grid::Grid1D& grid) override {
        DiscretizedProcess::setSimulationTimeGrid(grid);
        drift_.resize(dt_.size());
        for (std::size_t i = 0; i < dt_.size(); ++i) drift_[i] = (rate_ - 0.5 * sigma_ * sigma_) * dt_[i];
    }
    void getInitialState(double* state) const override { state[0] = spot_; }
    void getAux(double*, const double*, std::size_t) const override {}
    void simulate(double* newState, double*, const double* previousState, const std::vector<std::size_t>& offsets,
                  std::size_t timeIndex, const double* randoms) const override {
        const std::size_t p = offsets[rank_];
        newState[p] = previousState[p] * std::exp(drift_[timeIndex] + sigma_ * randoms[0]);
    }
    bool simulateCanWorkInPlace() const override { return inPlace_; }
    void simulatePaths(double* newStates, const double* previousStates, std::size_t stateStride, double*,
                       std::size_t, const std::vector<std::size_t>& offsets, std::size_t timeIndex,
                       const double* randoms, std::size_t randomStride, std::size_t count) const override {
        const std::size_t p = offsets[rank_];
        const double drift = drift_[timeIndex];
        for (std::size_t k = 0; k < count; ++k)
            newStates[k * stateStride + p] =
                previousStates[k * stateStride + p] * std::exp(drift + sigma_ * randoms[k * randomStride]);
    }

private:
    double spot_, rate_, sigma_;
    bool inPlace_;
    std::vector<double> drift_;
};

}  // namespace TessrinTest
