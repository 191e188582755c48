// The Gaussian generator of the Guyon correlation model: per path and step,
// n increments with covariance dt (lambda rho0 + (1 - lambda) 11^T), lambda
// the model's table interpolated linearly in time at the step's start and
// read at the path's index level I = sum_c W[p][c] S_c.
//
// The square root costs O(n^2) per draw: a rank-one update (lambda <= 1) or
// downdate (lambda > 1) of the base matrix's Cholesky factor, times
// sqrt(lambda); when the downdate fails the mixture is projected to the
// nearest correlation matrix instead.
//
// Each path's index weights start from the model's weights and grow at every
// step by 1 + D / max(S, 0.01), S the spot and D the dividends paid in the
// step that reached the start of the step (the state's values there, S gone
// ex): the index reinvests each dividend from the time it is paid, as a
// performance basket does. The growth is applied when the path is
// drawn, from the state the draw reads: that is the path's own start-of-step
// state, which only the thread that draws the path ever writes, so no thread
// reads states that another thread is writing. The state must carry three
// values per constituent: spot, variance and dividend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>

#include "Finance/PathGeneration/ProcessRandomNumberGenerator.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class CorrelationModelLocalGuyon;

namespace PathGeneration {

class GuyonLocalCorrelationGaussianGeneratorNew final : public ProcessRandomNumberGenerator {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;

    // Empty generator (dimension 0) with the engine seeded; not ready to draw.
    explicit GuyonLocalCorrelationGaussianGeneratorNew(std::uint64_t seed);
    // Copies the model's data and factors its base matrix; a base matrix that
    // is not positive definite is refused.
    GuyonLocalCorrelationGaussianGeneratorNew(const CorrelationModelLocalGuyon& model, bool flag, std::uint64_t seed);
    GuyonLocalCorrelationGaussianGeneratorNew(const GuyonLocalCorrelationGaussianGeneratorNew& other);
    GuyonLocalCorrelationGaussianGeneratorNew& operator=(const GuyonLocalCorrelationGaussianGeneratorNew&) = delete;

    std::shared_ptr<ProcessRandomNumberGenerator> clone() const override;
    // Reseeds from the share and the construction seed, takes the step roots
    // and starts every path's weights from the model's weights.
    void set(std::size_t threadIndex, std::size_t numberOfThreads, const Numerics::Grid::Grid1D& timeGrid,
             std::size_t numberOfSimulations,
             const std::shared_ptr<const ProcessRandomNumberGenerator>& firstGenerator) override;
    // Prepares the step from time index k to k + 1: its root and the lambda
    // row at its start time. The last grid time starts no step and is refused.
    void setTime(std::size_t k, const StateAccess& stateAccess) override;
    void draw(double* out, std::size_t pathIndex, const StateAccess& stateAccess) override;
    // Column-major factor of the last draw (row c holds column c from c on),
    // before its scaling; the full projected root after a projected draw.
    const Matrix& getCholeskyDecompOfCurrentProxyCorrelationMatrix() const override { return factor_; }
    std::uint64_t dimension() const override { return dimension_; }

    const Matrix& corr0() const { return corr0_; }
    const Matrix& baseFactor() const { return baseFactor_; }
    const Matrix& pathWeights() const { return weights_; }
    const Matrix& currentLambdaRow() const { return lambdaRow_; }
    const std::vector<double>& sqrtTimeSteps() const { return sqrtDt_; }
    const std::vector<double>& lastDraw() const { return lastDraw_; }
    double lastLambda() const { return lastLambda_; }
    bool lastDrawProjected() const { return projected_; }
    bool flag() const { return flag_; }
    std::uint64_t seed() const { return seed_; }
    std::size_t numberOfPaths() const { return numberOfPaths_; }

private:
    void allocateAuxMemory_();
    // Brings path p's weights to the step being drawn from its state.
    void advanceWeights_(std::size_t p, std::size_t v);

    std::uint64_t dimension_ = 0;
    std::vector<double> simulationTimes_;
    Matrix corr0_;
    Matrix baseFactor_;
    Matrix corr1_;
    Numerics::Grid::Grid1D indexGrid_;
    Numerics::Grid::Grid1D timeGrid_;
    Matrix lambdaTable_;
    std::vector<double> initialWeights_;
    bool auxiliaryFlag_ = false;
    std::vector<double> auxiliaryIndexLevels_;
    std::size_t numberOfPaths_ = 0;
    Matrix weights_;
    // Per path: the number of started steps whose weight growth is applied.
    std::vector<std::size_t> weightSteps_;
    std::vector<double> sqrtDt_;
    Matrix lambdaRow_;
    Matrix factor_;
    std::vector<double> state_;
    std::vector<double> currentWeights_;
    std::vector<double> work_;
    std::vector<double> spots_;
    bool flag_ = false;
    bool projected_ = false;
    double lastLambda_ = 1.0;
    std::vector<double> lastDraw_;
    boost::random::mt19937 engine_;
    boost::random::normal_distribution<double> normal_{0.0, 1.0};
    std::size_t timeIndex_ = 0;
    // setTime() calls since set(): the steps started.
    std::size_t stepsStarted_ = 0;
    double currentSqrtDt_ = 0.0;
    std::uint64_t seed_ = 0;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
