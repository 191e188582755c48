// Correlated Gaussian increments under a pairwise local-correlation model:
// the draws of UniversalPairLocalCorrelationGaussianGenerator with the
// model's fixed correlation functions, interpolated linearly in time at the
// start of each step (constant outside the model's time grid), and the
// model's one moneyness scale per constituent. Normals come from boost's
// ziggurat normal distribution. The generator copies the model's data and
// shares nothing with its clones.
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

class CorrelationModelLocalPairwise;

namespace PathGeneration {

class UniversalPairLocalCorrelationGaussianGeneratorNew final : public ProcessRandomNumberGenerator {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;
    typedef Numerics::Grid::Grid1D Grid1D;

    // Copies the model's data after checking its sizes; the flag is kept only.
    UniversalPairLocalCorrelationGaussianGeneratorNew(const CorrelationModelLocalPairwise& model, bool flag,
                                                      std::uint64_t seed);
    // Empty placeholder (dimension 0) with the engine seeded.
    explicit UniversalPairLocalCorrelationGaussianGeneratorNew(std::uint64_t seed);
    UniversalPairLocalCorrelationGaussianGeneratorNew(const UniversalPairLocalCorrelationGaussianGeneratorNew&) =
        default;
    UniversalPairLocalCorrelationGaussianGeneratorNew& operator=(
        const UniversalPairLocalCorrelationGaussianGeneratorNew&) = delete;

    std::shared_ptr<ProcessRandomNumberGenerator> clone() const override;
    // Keeps the grid, reseeds with the share seed of (threadIndex,
    // numberOfThreads, seed) and takes the step roots.
    void set(std::size_t threadIndex, std::size_t numberOfThreads, const Grid1D& timeGrid,
             std::size_t numberOfSimulations,
             const std::shared_ptr<const ProcessRandomNumberGenerator>& firstGenerator) override;
    // The correlation function at the step's start time; an index without a
    // step raises "Error invalid time index ...".
    void setTime(std::size_t timeIndex, const StateAccess& stateAccess) override;
    void draw(double* values, std::size_t pathIndex, const StateAccess& stateAccess) override;
    // draw() for count paths, without a virtual call per path.
    void drawPaths(double* out, std::size_t stride, std::size_t firstPath, std::size_t count,
                   const StateAccess& stateAccess) override;
    const Matrix& getCholeskyDecompOfCurrentProxyCorrelationMatrix() const override { return factor_; }
    std::uint64_t dimension() const override { return dimension_; }

    // The time-interpolated function of the current step.
    const Matrix& currentCorrelationFunction() const { return currentFunction_; }
    // The correlation matrix of the last draw.
    const Matrix& currentCorrelationMatrix() const { return correlation_; }
    std::uint64_t seed() const { return seed_; }
    bool flag() const { return flag_; }

private:
    std::uint64_t dimension_ = 0;
    std::vector<double> simulationTimes_;
    Matrix base_;
    Matrix worst_;
    Grid1D timeGrid_;
    std::vector<Matrix> functions_;
    std::vector<double> moneynessScales_;
    Grid1D moneynessGrid_;
    Matrix currentFunction_;
    std::vector<double> stepRoots_;
    double stepRoot_ = 0.0;
    Matrix correlation_;
    Matrix factor_;
    bool triangular_ = true;
    std::vector<double> stateBuffer_;
    std::vector<double> spots_;
    std::vector<std::size_t> leftNodes_;
    std::vector<std::size_t> rightNodes_;
    std::vector<double> leftWeights_;
    boost::random::mt19937 engine_;
    boost::random::normal_distribution<double> normal_{0.0, 1.0};
    bool flag_ = false;
    std::uint64_t seed_ = 0;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
