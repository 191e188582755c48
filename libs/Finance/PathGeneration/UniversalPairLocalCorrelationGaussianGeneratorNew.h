// Correlated Gaussian increments under a pairwise local-correlation model:
// the draws of UniversalPairLocalCorrelationGaussianGenerator with the
// model's fixed correlation functions, read in time as the model says: the
// linear blend at the start of each step (constant outside the model's time
// grid), or, for a model made step by step, the functions' average over the
// step weighted by the time each holds of it; and the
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
    // The correlation function of the step (see the model's reading); an
    // index without a step raises "Error invalid time index ...".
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
    // currentFunction_ := the linear blend of the functions at time t.
    void readLinear_(double t);
    // currentFunction_ := the average of the functions held over [from, to],
    // function k holding from time point k to k + 1 (the first before the
    // grid, the last after it), weighted by the time each holds; a function
    // holding the whole step is copied as it stands.
    void readPiecewiseConstant_(double from, double to);

    std::uint64_t dimension_ = 0;
    std::vector<double> simulationTimes_;
    Matrix base_;
    Matrix worst_;
    Grid1D timeGrid_;
    std::vector<Matrix> functions_;
    std::vector<double> moneynessScales_;
    bool piecewiseConstantInTime_ = false;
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
