// Correlated Gaussian numbers from one constant correlation matrix: standard
// normal draws (mt19937 with boost's ziggurat normal distribution) multiplied
// by the Cholesky factor scaled to the current time step. On request every
// second draw is the negation of the previous one (antithetic sampling).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>

#include "Finance/PathGeneration/ProcessRandomNumberGenerator.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

class ConstantCorrelationGaussianGenerator final : public ProcessRandomNumberGenerator {
public:
    // Empty generator (dimension 0) with the engine seeded.
    explicit ConstantCorrelationGaussianGenerator(std::uint64_t seed);
    // Factors the correlation matrix; a matrix that is not square or not
    // positive definite raises "Cholesky decomposition failed" followed by
    // whyNotFactored.
    ConstantCorrelationGaussianGenerator(const Numerics::LinearAlgebra::Matrix& correlation, bool antithetic,
                                         std::uint64_t seed);
    // Copies everything, the engine state and the antithetic state included.
    ConstantCorrelationGaussianGenerator(const ConstantCorrelationGaussianGenerator& other);
    ConstantCorrelationGaussianGenerator& operator=(const ConstantCorrelationGaussianGenerator&) = delete;

    std::shared_ptr<ProcessRandomNumberGenerator> clone() const override;
    // Reseeds with threadIndex + numberOfThreads * seed (mod 2^32) and takes
    // the square roots of the grid's steps.
    void set(std::size_t threadIndex, std::size_t numberOfThreads, const Numerics::Grid::Grid1D& timeGrid,
             std::size_t numberOfSimulations,
             const std::shared_ptr<const ProcessRandomNumberGenerator>& firstGenerator) override;
    void setTime(std::size_t timeIndex, const StateAccess& stateAccess) override;
    void draw(double* out, std::size_t pathIndex, const StateAccess& stateAccess) override;
    void drawPaths(double* out, std::size_t stride, std::size_t firstPath, std::size_t count,
                   const StateAccess& stateAccess) override;
    const Numerics::LinearAlgebra::Matrix& getCholeskyDecompOfCurrentProxyCorrelationMatrix() const override {
        return cholesky_;
    }
    std::uint64_t dimension() const override { return dimension_; }

    // What follows "Cholesky decomposition failed" for a correlation matrix
    // that cannot be factored: the matrix (its rows up to 6 dimensions), the
    // pairs correlated by 1 or -1, named by `names` (by row when there is not
    // one name per row), and what to change.
    static std::string whyNotFactored(const Numerics::LinearAlgebra::Matrix& correlation,
                                      const std::vector<std::string>& names);

    const Numerics::LinearAlgebra::Matrix& correlation() const { return correlation_; }
    bool antithetic() const { return antithetic_; }
    std::uint64_t seed() const { return seed_; }
    const std::vector<double>& sqrtTimeSteps() const { return sqrtDt_; }
    const std::vector<double>& independentDraws() const { return independent_; }

private:
    inline void drawOne_(double* out);
    void pointRows_();
    // Refuses, before they are made, the three matrices of n by n that a
    // generator (and each of its clones) holds.
    static void requireMatrices(std::size_t n);

    std::uint64_t dimension_ = 0;
    Numerics::LinearAlgebra::Matrix correlation_;
    Numerics::LinearAlgebra::Matrix cholesky_;
    std::vector<double> sqrtDt_;
    Numerics::LinearAlgebra::Matrix scaled_;
    std::vector<double> independent_;
    bool antithetic_ = false;
    bool antitheticPending_ = false;
    std::vector<double> lastDraw_;
    boost::random::mt19937 engine_;
    boost::random::normal_distribution<double> normal_{0.0, 1.0};
    std::vector<const double*> rows_;
    std::uint64_t seed_ = 0;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
