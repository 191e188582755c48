// Correlated Gaussian increments for a basket under a pairwise local
// correlation whose correlation functions its owner sets step by step.
//
// For every path and step the generator reads the path's compressed state
// row (spot first in each constituent's group), takes the moneyness of each
// constituent as spot / scale, interpolates the step's correlation function g
// (an m x m matrix on the moneyness grid) bilinearly at each pair of
// moneyness values, blends rho_ij = g_ij corr0_ij + (1 - g_ij) corr1_ij,
// takes a square root of that matrix (Cholesky, or a spectral repair when it
// is not positive definite) and returns sqrt(dt) times the factor applied to
// n standard normals.
//
// Clones share the store of correlation functions (one per grid point) and
// the per-path moneyness scales with the generator they come from, so the
// owner's setG and scale updates reach every clone; the owner must not change
// them while a clone draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/random/mersenne_twister.hpp>

#include "Finance/PathGeneration/ProcessRandomNumberGenerator.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

class UniversalPairLocalCorrelationGaussianGenerator final : public ProcessRandomNumberGenerator {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;
    typedef Numerics::Grid::Grid1D Grid1D;

    // corr0 the base correlation (weight g), corr1 the worst case (weight
    // 1 - g), F one reference value per constituent, g values on the
    // moneyness grid (m x m). Checks the sizes against each other.
    UniversalPairLocalCorrelationGaussianGenerator(const Matrix& corr0, const Matrix& corr1,
                                                   const std::vector<double>& F, const Grid1D& moneynessGrid,
                                                   const Matrix& gvalues, bool flag, std::uint64_t seed);
    // Empty placeholder (dimension 0) with the engine seeded.
    explicit UniversalPairLocalCorrelationGaussianGenerator(std::uint64_t seed);
    // Shares the correlation-function store and the moneyness scales; the
    // copy's own normal pair cache and draw buffers start empty.
    UniversalPairLocalCorrelationGaussianGenerator(const UniversalPairLocalCorrelationGaussianGenerator& other);
    UniversalPairLocalCorrelationGaussianGenerator& operator=(const UniversalPairLocalCorrelationGaussianGenerator&) =
        delete;

    std::shared_ptr<ProcessRandomNumberGenerator> clone() const override;
    // Reseeds with the share seed of (threadIndex, numberOfThreads, seed),
    // takes the step roots of the grid and keeps one correlation function
    // per grid point (new ones copy the last).
    void set(std::size_t threadIndex, std::size_t numberOfThreads, const Grid1D& timeGrid,
             std::size_t numberOfSimulations,
             const std::shared_ptr<const ProcessRandomNumberGenerator>& firstGenerator) override;
    // Selects the step from grid point timeIndex to timeIndex + 1; an index
    // without such a step raises "Error invalid time index ...".
    void setTime(std::size_t timeIndex, const StateAccess& stateAccess) override;
    void draw(double* values, std::size_t pathIndex, const StateAccess& stateAccess) override;
    // draw() for count paths, without a virtual call per path.
    void drawPaths(double* out, std::size_t stride, std::size_t firstPath, std::size_t count,
                   const StateAccess& stateAccess) override;
    const Matrix& getCholeskyDecompOfCurrentProxyCorrelationMatrix() const override { return factor_; }
    std::uint64_t dimension() const override { return dimension_; }

    // The correlation function of step k, and its replacement in place (of
    // the same shape, finite).
    const Matrix& getG(std::size_t k) const;
    void setG(std::size_t k, const Matrix& g);
    std::size_t numberOfCorrelationFunctions() const { return store_ ? store_->size() : 0; }

    // Per-path moneyness scales, one row per path and one column per
    // constituent, shared with every clone.
    void setPathMoneynessScales(const std::shared_ptr<Matrix>& scales) { *pathMoneynessScales_ = scales; }
    const std::shared_ptr<Matrix>& getPathMoneynessScales() const { return *pathMoneynessScales_; }

    const Matrix& corr0() const { return corr0_; }
    const Matrix& corr1() const { return corr1_; }
    const std::vector<double>& F() const { return F_; }
    const Grid1D& moneynessGrid() const { return moneynessGrid_; }
    std::size_t currentTimeIndex() const { return timeIndex_; }
    std::uint64_t seed() const { return seed_; }
    bool flag() const { return flag_; }
    // The correlation matrix of the last draw.
    const Matrix& currentCorrelationMatrix() const { return correlation_; }

    // The blended correlation of spots with scales under g, with this
    // generator's grid, corr0 and corr1.
    void computeCorrelationMatrix(Matrix& out, const std::vector<double>& spots, const std::vector<double>& scales,
                                  const Matrix& g);
    // The same with every input explicit. The node vectors and left weights
    // receive each constituent's bracketing moneyness nodes.
    static void computeCorrelationMatrix(Matrix& out, const std::vector<double>& spots,
                                         const std::vector<double>& scales, const Matrix& g, const Grid1D& grid,
                                         const Matrix& base, const Matrix& worst, std::vector<std::size_t>& leftNodes,
                                         std::vector<std::size_t>& rightNodes, std::vector<double>& leftWeights);
    // The same from bracketing nodes and left weights found before (n of
    // each), for matrices of the same spots under other g.
    static void blendCorrelationMatrix(Matrix& out, const Matrix& g, const Matrix& base, const Matrix& worst,
                                       const std::size_t* leftNodes, const std::size_t* rightNodes,
                                       const double* leftWeights, std::size_t n);

    // Shared draw steps of the pairwise generators.
    // A square root of the correlation into factor (same shape): the Cholesky
    // factor when the matrix is positive definite (true), else the full root
    // of a nearby correlation matrix (false). A failing repair writes the
    // matrix to the standard output and raises its error.
    static bool factorCorrelationMatrix(Matrix& factor, const Matrix& correlation);
    // values[j] = sum_k z_k (factor(j, k) stepRoot), k <= j for a triangular
    // factor, over all k otherwise.
    static void correlateNormals(double* values, const Matrix& factor, bool triangular, double stepRoot,
                                 const double* z);

private:
    double nextNormal_();

    std::uint64_t dimension_ = 0;
    Matrix corr0_;
    Matrix corr1_;
    std::vector<double> F_;
    Grid1D moneynessGrid_;
    std::shared_ptr<std::vector<Matrix> > store_;
    // One slot shared by all clones, so that scales set later reach them.
    std::shared_ptr<std::shared_ptr<Matrix> > pathMoneynessScales_;
    std::size_t timeIndex_ = 0;
    std::vector<double> stepRoots_;
    double stepRoot_ = 0.0;
    Matrix correlation_;
    Matrix factor_;
    bool triangular_ = true;
    std::vector<double> stateBuffer_;
    std::vector<double> spots_;
    std::vector<double> scales_;
    std::vector<std::size_t> leftNodes_;
    std::vector<std::size_t> rightNodes_;
    std::vector<double> leftWeights_;
    boost::random::mt19937 engine_;
    bool cachedNormalValid_ = false;
    double cachedNormal_ = 0.0;
    bool flag_ = false;
    std::uint64_t seed_ = 0;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
