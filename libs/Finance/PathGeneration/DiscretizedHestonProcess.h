// The Heston process: the variance by the quadratic-exponential step, the
// spot by the log step that goes with it. State: spot, variance; auxiliary values:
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
#include "Finance/PathGeneration/QuadraticExponentialStep.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

// The variance follows Andersen's quadratic-exponential scheme: the next
// variance matches the mean and variance of the exact (non-central
// chi-squared) transition, drawn as a scaled square of a shifted normal when
// the transition is narrow (psi <= 1.5) and from a mass at zero with an
// exponential tail when it is wide. The log spot integrates the variance
// over the step by the trapezoidal rule, takes the part correlated with the
// variance's driver from the variance step itself and is corrected so that
// the spot stays a martingale. The scheme stays unbiased where the Feller
// condition fails, where an Euler or Milstein step is not.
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
    // The base grid, and the constants of the step on every interval.
    void setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid) override;
    // randoms[0] drives the spot and randoms[1] the variance; they carry the
    // spot-variance correlation and the variance of the step.
    void simulate(double* newState, double* aux, const double* previousState, const std::vector<std::size_t>& offsets,
                  std::size_t timeIndex, const double* randoms) const override;
    void simulate(double* newState, double* aux, const double* previousState, const std::vector<std::size_t>& offsets,
                  std::size_t timeIndex, const double* randoms, double volatilityScale) const override;
    // The six-argument step for count paths without a virtual call per path.
    void simulatePaths(double* newStates, const double* previousStates, std::size_t stateStride, double* aux,
                       std::size_t auxStride, const std::vector<std::size_t>& offsets, std::size_t timeIndex,
                       const double* randoms, std::size_t randomStride, std::size_t count) const override;
    bool simulateCanWorkInPlace() const override;
    // The step constants besides the base's values.
    double valuesPerTimePoint() const override;

    const HestonParameters& parameters() const { return *params_; }

    // The constants of one step of length dt with the spot volatility scaled
    // by q: the variance's quadratic-exponential step and the log spot's.
    // Log spot: + shift - halfK3 V + K2 V' + q sqrt((V + V') / 2) (Z0 - rho Z1),
    // where shift = -ln E[exp(A V')] (the martingale correction) when that
    // expectation exists, else K0 + K1PlusHalfK3 V (the uncorrected step).
    struct StepConstants {
        QuadraticExponentialStep variance;
        double K0, K1PlusHalfK3, K2, halfK3, A, q;
    };
    StepConstants stepConstants(double dt, double q) const;

private:
    void step(double* newState, double* aux, const double* previousState, std::size_t p, const double* randoms,
              const StepConstants& c) const;

    std::shared_ptr<const HestonParameters> params_;
    double longVariance_;
    double speedOfMeanReversion_;
    double volOfVar_;
    // The correlation the step reads: 0 without volatility of variance, where
    // the spot takes all its noise from randoms[0].
    double rho_;
    std::vector<StepConstants> steps_;
};

// The generator (antithetic draws off) of the spots and variances of the
// processes, ordered spot 0, variance 0, spot 1, ..., seeded with seed.
std::unique_ptr<ConstantCorrelationGaussianGenerator> createProcessRandomNumberGeneratorForStochasticVolProcess(
    const std::vector<std::shared_ptr<DiscretizedProcess> >& processes,
    const Numerics::LinearAlgebra::Matrix& stockCorrelation,
    const Numerics::LinearAlgebra::Matrix& spotVarianceCorrelation,
    const Numerics::LinearAlgebra::Matrix& varianceCorrelation, std::uint64_t seed = 1);

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
