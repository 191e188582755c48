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
#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"
#include "Finance/PathGeneration/DiscretizedStochasticVolatilityProcess.h"
#include "Numerics/LinearAlgebra/Matrix.h"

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
    // The six-argument step for count paths without a virtual call per path.
    void simulatePaths(double* newStates, const double* previousStates, std::size_t stateStride, double* aux,
                       std::size_t auxStride, const std::vector<std::size_t>& offsets, std::size_t timeIndex,
                       const double* randoms, std::size_t randomStride, std::size_t count) const override;
    bool simulateCanWorkInPlace() const override;

    const HestonParameters& parameters() const { return *params_; }

private:
    // One path's step with the spot volatility scaled by q.
    void step(double* newState, double* aux, const double* previousState, std::size_t p, double dt,
              const double* randoms, double q) const;

    std::shared_ptr<const HestonParameters> params_;
    double halfVolOfVar_;
    double quarterVolOfVarSquared_;
    double longVariance_;
    double speedOfMeanReversion_;
};

// The generator of the spots and variances of n stochastic-volatility
// processes (each answering a 2 x 2 correlation matrix and drawing the spot's
// number first): 2n numbers, spot i at 2i and its variance at 2i + 1, seed 1,
// not antithetic. stockCorrelation is the n x n correlation of the spots;
// spotVarianceCorrelation(k, l) correlates spot k with variance l and
// varianceCorrelation the variances; an empty one of these two is derived
// from the spots' correlation and each process's spot-variance correlation.
std::unique_ptr<ConstantCorrelationGaussianGenerator> createProcessRandomNumberGeneratorForStochasticVolProcess(
    const std::vector<std::shared_ptr<DiscretizedProcess> >& processes,
    const Numerics::LinearAlgebra::Matrix& stockCorrelation,
    const Numerics::LinearAlgebra::Matrix& spotVarianceCorrelation,
    const Numerics::LinearAlgebra::Matrix& varianceCorrelation);

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
