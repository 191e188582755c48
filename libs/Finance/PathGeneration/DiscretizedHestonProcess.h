// The Heston process: the spot by a log-Euler step, the variance by a
// Milstein step reflected at zero. State: spot, variance; auxiliary values:
// ln spot and the square root of the variance; random numbers: the spot's
// driver, then the variance's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Finance/Model/HestonParameters.h"
#include "Finance/PathGeneration/DiscretizedStochasticVolatilityProcess.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

class DiscretizedHestonProcess : public DiscretizedStochasticVolatilityProcess {
public:
    // Keeps a copy of the parameters: a model changed later does not alter a
    // process already made. State names "SPOT_" and "VARIANCE_" + nameSuffix.
    DiscretizedHestonProcess(const std::shared_ptr<const HestonParameters>& params, std::uint64_t rank,
                             const std::string& nameSuffix);
    ~DiscretizedHestonProcess() override;

    // 2 x 2 with the spot-variance correlation off the diagonal.
    void getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& m) const override;
    // (initialSpot, shortVariance).
    void getInitialState(double* state) const override;
    // aux = (ln S, sqrt V) of the state.
    void getAux(double* aux, const double* state, std::size_t timeIndex) const override;
    void simulate(double* newState, double* aux, const double* previousState, const std::vector<std::size_t>& offsets,
                  std::size_t timeIndex, const double* randoms) const override;
    void simulate(double* newState, double* aux, const double* previousState, const std::vector<std::size_t>& offsets,
                  std::size_t timeIndex, const double* randoms, double volatilityScale) const override;
    bool simulateCanWorkInPlace() const override;

    const HestonParameters& parameters() const { return *params_; }

private:
    // The variance step from v (square root s) with the scaled variance driver z1.
    void stepVariance(double* newState, double* aux, std::size_t p, double v, double s, double dt, double z1) const;

    std::shared_ptr<const HestonParameters> params_;
    double halfVolOfVar_;
    double quarterVolOfVarSquared_;
    double longVariance_;
    double speedOfMeanReversion_;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
