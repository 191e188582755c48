// Correlated Gaussian numbers under Guyon's local-correlation mixing: for a
// path whose weighted index I = sum_i w_i S_i stands at a given level, the
// correlation of the constituents is
//     rho_ij = lambda rho0_ij + (1 - lambda) rho1_ij (i != j), rho_ii = 1,
// with lambda read from a row of values on a grid of index levels. A driver
// owns lambda (one row per time index, set with setG) and the per-path index
// weights (setWeights); both live in a store that the generator shares with
// its clones, so a change made through any of them between two steps reaches
// every thread. Each draw builds the mixture, takes its Cholesky factor and
// falls back to an eigenvalue-floored projection when the mixture is not
// positive definite.
//
// The static members (the lambda look-up, the mixture and its square root by
// a rank-one update of the base factor) are shared with the generator of the
// Guyon correlation model.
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
namespace PathGeneration {

class GuyonLocalCorrelationGaussianGenerator final : public ProcessRandomNumberGenerator {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;

    // Empty generator (dimension 0) with the engine seeded; not ready to draw.
    explicit GuyonLocalCorrelationGaussianGenerator(std::uint64_t seed);
    // corr0 and corr1 n x n, a non-empty index grid and the per-path weights
    // (one row per path, at least n columns), which the generator copies into
    // its shared store. lambda starts as a single row of ones.
    GuyonLocalCorrelationGaussianGenerator(const Matrix& corr0, const Matrix& corr1,
                                           const Numerics::Grid::Grid1D& indexGrid,
                                           const std::shared_ptr<const Matrix>& weights, bool flag, std::uint64_t seed);
    // Copies everything but the work buffers; shares the lambda and weight store.
    GuyonLocalCorrelationGaussianGenerator(const GuyonLocalCorrelationGaussianGenerator& other);
    GuyonLocalCorrelationGaussianGenerator& operator=(const GuyonLocalCorrelationGaussianGenerator&) = delete;

    std::shared_ptr<ProcessRandomNumberGenerator> clone() const override;
    // Reseeds from the share and the construction seed, takes the square
    // roots of the grid's steps and gives the shared store one lambda row per
    // grid time (new rows repeat the last one).
    void set(std::size_t threadIndex, std::size_t numberOfThreads, const Numerics::Grid::Grid1D& timeGrid,
             std::size_t numberOfSimulations,
             const std::shared_ptr<const ProcessRandomNumberGenerator>& firstGenerator) override;
    // Selects the step from time index k to k + 1; the last grid time starts
    // no step and is refused.
    void setTime(std::size_t k, const StateAccess& stateAccess) override;
    void draw(double* out, std::size_t pathIndex, const StateAccess& stateAccess) override;
    const Matrix& getCholeskyDecompOfCurrentProxyCorrelationMatrix() const override { return factor_; }
    std::uint64_t dimension() const override { return dimension_; }

    // The lambda row (1 x L) of time index k.
    const Matrix& getG(std::size_t k) const;
    // Stores the lambda row of time index k for every clone and makes k this
    // generator's current time index.
    void setG(std::size_t k, const Matrix& row);
    // Replaces the per-path weights for every clone (a copy is kept).
    void setWeights(const Matrix& weights);
    const Matrix& weights() const { return shared_->weights; }

    // The mixture for these spots and weights with this generator's grid,
    // corr0 and corr1.
    void computeCorrelationMatrix(Matrix& out, const std::vector<double>& spots, const std::vector<double>& weights,
                                  const Matrix& row) const;

    // lambda at the index level sum_i spots[i] weights[i]: the row
    // interpolated linearly on the grid, flat outside, floored at 1e-8.
    static double computeLambda(const std::vector<double>& spots, const Matrix& row, const Numerics::Grid::Grid1D& grid,
                                const std::vector<double>& weights);
    // out = lambda A + (1 - lambda) B off the diagonal, 1 on it (strict lower
    // triangles of A and B read).
    static void computeCorrelationMatrix(Matrix& out, const std::vector<double>& spots, const Matrix& row,
                                         const Numerics::Grid::Grid1D& grid, const std::vector<double>& weights,
                                         const Matrix& A, const Matrix& B);
    // A square root of lambda A + (1 - lambda) 11^T, where R holds the
    // Cholesky factor of A in column-major form (row c = column c of the
    // factor from position c on). Writes into out, in the same form, the
    // factor of A + q 11^T, q = (1 - lambda) / lambda, by a rank-one update
    // (lambda <= 1) or downdate (lambda > 1) and returns sqrt(lambda); the
    // mixture is then sqrt(lambda)^2 times out's factor times its transpose.
    // When the downdate fails (the mixture is not positive definite) the
    // mixture is projected to a correlation matrix instead: out then holds the
    // full projected square root in column-major form (every entry written),
    // fullFactor is set and the result is 1. work needs n values and is
    // consumed; B is not read.
    static double computeSqrtCorrelationMatrix(Matrix& out, const std::vector<double>& spots, const Matrix& row,
                                               const Numerics::Grid::Grid1D& grid, const std::vector<double>& weights,
                                               const Matrix& A, const Matrix& B, const Matrix& R,
                                               std::vector<double>& work, bool& fullFactor);

    const Matrix& corr0() const { return corr0_; }
    const Matrix& corr1() const { return corr1_; }
    const Numerics::Grid::Grid1D& indexGrid() const { return indexGrid_; }
    std::size_t currentTimeIndex() const { return timeIndex_; }
    const std::vector<double>& sqrtTimeSteps() const { return sqrtDt_; }
    const std::vector<double>& lastDraw() const { return lastDraw_; }
    // Whether the last draw used the projected (full) factor.
    bool lastDrawProjected() const { return projected_; }
    bool flag() const { return flag_; }
    std::uint64_t seed() const { return seed_; }
    std::size_t numberOfLambdaRows() const { return shared_ ? shared_->lambdaRows.size() : 0; }

private:
    // What the driver sets and every clone reads.
    struct DriverStore {
        std::vector<Matrix> lambdaRows;
        Matrix weights;
    };

    void checkWeights_(const Matrix& weights) const;

    std::uint64_t dimension_ = 0;
    Matrix corr0_;
    Matrix corr1_;
    Numerics::Grid::Grid1D indexGrid_;
    std::shared_ptr<DriverStore> shared_;
    std::size_t timeIndex_ = 0;
    std::vector<double> sqrtDt_;
    Matrix correlation_;
    Matrix factor_;
    std::vector<double> state_;
    std::vector<double> spots_;
    std::vector<double> pathWeights_;
    bool flag_ = false;
    bool projected_ = false;
    std::vector<double> lastDraw_;
    boost::random::mt19937 engine_;
    boost::random::normal_distribution<double> normal_{0.0, 1.0};
    double currentSqrtDt_ = 0.0;
    std::uint64_t seed_ = 0;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
