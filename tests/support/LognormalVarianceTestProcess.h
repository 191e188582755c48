// Test and benchmark helper: a spot under constant volatility and rate,
// stepped exactly, with its instantaneous variance as a second state, as the
// equity processes carry it ("SPOT_" id, "VARIANCE_" id).
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "Finance/PathGeneration/DiscretizedProcess.h"
#include "Numerics/Grid/Grid1D.h"

namespace TessrinTest {

class LognormalVarianceTestProcess final : public Zureduzad::Finance::PathGeneration::DiscretizedProcess {
public:
    LognormalVarianceTestProcess(const std::string& id, std::size_t rank, double spot, double rate, double sigma)
        : spot_(spot), rate_(rate), sigma_(sigma) {
        stateDimension_ = 2;
        auxDimension_ = 0;
        setRank(rank);
        setDescriptions({"SPOT_" + id, "VARIANCE_" + id});
    }

    void setSimulationTimeGrid(const Zureduzad::Numerics::Grid::Grid1D& grid) override {
        DiscretizedProcess::setSimulationTimeGrid(grid);
        drift_.resize(dt_.size());
        for (std::size_t i = 0; i < dt_.size(); ++i) drift_[i] = (rate_ - 0.5 * sigma_ * sigma_) * dt_[i];
    }
    void getInitialState(double* state) const override {
        state[0] = spot_;
        state[1] = sigma_ * sigma_;
    }
    void getAux(double*, const double*, std::size_t) const override {}
    void simulate(double* newState, double*, const double* previousState, const std::vector<std::size_t>& offsets,
                  std::size_t timeIndex, const double* randoms) const override {
        const std::size_t p = offsets[rank_];
        newState[p] = previousState[p] * std::exp(drift_[timeIndex] + sigma_ * randoms[0]);
        newState[p + 1] = sigma_ * sigma_;
    }
    bool simulateCanWorkInPlace() const override { return true; }

private:
    double spot_, rate_, sigma_;
    std::vector<double> drift_;
};

}  // namespace TessrinTest
