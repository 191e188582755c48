#include "Finance/PathGeneration/GuyonLocalCorrelationGaussianGenerator.h"

#include <cmath>
#include <exception>
#include <iostream>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Numerics/LinearAlgebra/CholeskyDecomposition.h"
#include "Numerics/LinearAlgebra/ProjectToCorrelation.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

using Numerics::Grid::Grid1D;
using Numerics::LinearAlgebra::allFinite;
using Numerics::LinearAlgebra::CholeskyDecomposition;
using Numerics::LinearAlgebra::Matrix;
using Numerics::LinearAlgebra::ProjectToCorrelation;

namespace {

// Eigenvalue floor of the projection that replaces a failed factor.
constexpr double kGuyonProjectionFloor = 1e-5;
// Smallest admissible mixing weight.
constexpr double kGuyonLambdaFloor = 1e-8;

// out n x n, keeping what overlaps; a matrix of that shape is left alone
// (a preserving resize always copies into a new matrix).
void resizeGuyonSquare(Matrix& out, std::size_t n) {
    if (out.size1() != n || out.size2() != n) out.resize(n, n, true);
}

}  // namespace

GuyonLocalCorrelationGaussianGenerator::GuyonLocalCorrelationGaussianGenerator(std::uint64_t seed)
    : engine_(static_cast<std::uint32_t>(seed)), seed_(seed) {
    shared_ = std::make_shared<DriverStore>();
    shared_->weights = Matrix(1, 1, 1.0);
}

GuyonLocalCorrelationGaussianGenerator::GuyonLocalCorrelationGaussianGenerator(
    const Matrix& corr0, const Matrix& corr1, const Grid1D& indexGrid, const std::shared_ptr<const Matrix>& weights,
    bool flag, std::uint64_t seed)
    : corr0_(corr0),
      corr1_(corr1),
      indexGrid_(indexGrid),
      flag_(flag),
      engine_(static_cast<std::uint32_t>(seed)),
      seed_(seed) {
    const std::size_t n = corr0.size1();
    ZUR_REQUIRE(corr0.size2() == n, "Error: dim = " << n << " != #corr0.size2() =" << corr0.size2());
    ZUR_REQUIRE(corr1.size1() == n, "Error: dim = " << n << " != #corr1.size1() =" << corr1.size1());
    ZUR_REQUIRE(corr1.size2() == n, "Error: dim = " << n << " != #corr1.size2() =" << corr1.size2());
    ZUR_REQUIRE(n > 0, "Error: the correlation matrices are empty");
    ZUR_REQUIRE(allFinite(corr0) && allFinite(corr1),
                "Error: the correlation matrices hold a value that is not finite");
    ZUR_REQUIRE(indexGrid.size() > 0, "Error: the index grid is empty");
    dimension_ = n;
    checkWeights_(weights ? *weights : Matrix());
    shared_ = std::make_shared<DriverStore>();
    shared_->weights = *weights;
    shared_->lambdaRows.assign(1, Matrix(1, indexGrid.size(), 1.0));
    state_.assign(2 * n, 0.0);
    lastDraw_.assign(n, 0.0);
    factor_.resize(corr0.size1(), corr0.size2(), true);
}

GuyonLocalCorrelationGaussianGenerator::GuyonLocalCorrelationGaussianGenerator(
    const GuyonLocalCorrelationGaussianGenerator& other)
    : ProcessRandomNumberGenerator(other),
      dimension_(other.dimension_),
      corr0_(other.corr0_),
      corr1_(other.corr1_),
      indexGrid_(other.indexGrid_),
      shared_(other.shared_),
      timeIndex_(other.timeIndex_),
      sqrtDt_(other.sqrtDt_),
      factor_(other.factor_),
      flag_(other.flag_),
      projected_(other.projected_),
      lastDraw_(other.lastDraw_),
      engine_(other.engine_),
      normal_(other.normal_),
      currentSqrtDt_(other.currentSqrtDt_),
      seed_(other.seed_) {}

std::shared_ptr<ProcessRandomNumberGenerator> GuyonLocalCorrelationGaussianGenerator::clone() const {
    return std::make_shared<GuyonLocalCorrelationGaussianGenerator>(*this);
}

void GuyonLocalCorrelationGaussianGenerator::checkWeights_(const Matrix& weights) const {
    ZUR_REQUIRE(weights.size1() > 0 && weights.size2() >= dimension_,
                "Error: the index weights need one row per path and at least "
                    << dimension_ << " columns, not " << weights.size1() << " x " << weights.size2());
    ZUR_REQUIRE(allFinite(weights), "Error: the index weights hold a value that is not finite");
}

void GuyonLocalCorrelationGaussianGenerator::set(std::size_t threadIndex, std::size_t numberOfThreads,
                                                 const Grid1D& timeGrid, std::size_t,
                                                 const std::shared_ptr<const ProcessRandomNumberGenerator>&) {
    ZUR_REQUIRE(shared_ && !shared_->lambdaRows.empty(), "Error: the generator has no lambda store");
    ZUR_REQUIRE(timeGrid.size() > 0, "Error: the simulation time grid is empty");
    engine_.seed(shareSeed(threadIndex, numberOfThreads, seed_));
    const std::size_t m = timeGrid.size();
    sqrtDt_.assign(m - 1, 0.0);
    for (std::size_t j = 0; j + 1 < m; ++j) sqrtDt_[j] = std::sqrt(timeGrid[j + 1] - timeGrid[j]);
    std::vector<Matrix>& rows = shared_->lambdaRows;
    const Matrix last = rows.back();
    rows.resize(m, last);
    timeIndex_ = 0;
}

void GuyonLocalCorrelationGaussianGenerator::setTime(std::size_t k, const StateAccess&) {
    const std::size_t rows = numberOfLambdaRows();
    // The last grid time starts no step: there is no step length for it.
    ZUR_REQUIRE(k < rows && k < sqrtDt_.size(),
                "Error invalid time index " << k << " " << rows << " " << static_cast<const void*>(this));
    timeIndex_ = k;
    currentSqrtDt_ = sqrtDt_[k];
}

const Matrix& GuyonLocalCorrelationGaussianGenerator::getG(std::size_t k) const {
    const std::size_t rows = numberOfLambdaRows();
    ZUR_REQUIRE(k < rows, "illegal time index " << k << " >= " << rows << " " << static_cast<const void*>(this));
    return shared_->lambdaRows[k];
}

void GuyonLocalCorrelationGaussianGenerator::setG(std::size_t k, const Matrix& row) {
    const std::size_t rows = numberOfLambdaRows();
    ZUR_REQUIRE(k < rows, "illegal time index " << k << " >= " << rows << " " << static_cast<const void*>(this));
    Matrix& target = shared_->lambdaRows[k];
    ZUR_REQUIRE(row.size1() == target.size1() && row.size2() == target.size2(),
                "sizes missmatch " << row.size1() << " != " << target.size1() << " / " << row.size2()
                                   << " != " << target.size2());
    ZUR_REQUIRE(allFinite(row), "Error: the lambda row holds a value that is not finite");
    target = row;
    timeIndex_ = k;
}

void GuyonLocalCorrelationGaussianGenerator::setWeights(const Matrix& weights) {
    ZUR_REQUIRE(shared_, "Error: the generator has no weight store");
    checkWeights_(weights);
    shared_->weights = weights;
}

double GuyonLocalCorrelationGaussianGenerator::computeLambda(const std::vector<double>& spots, const Matrix& row,
                                                             const Grid1D& grid, const std::vector<double>& weights) {
    double level = 0.0;
    for (std::size_t i = 0; i < spots.size(); ++i) level += spots[i] * weights[i];
    const std::size_t last = grid.size() - 1;
    double a;
    if (level <= grid[0]) {
        a = row(0, 0);
    } else if (level >= grid[last]) {
        a = row(0, row.size2() - 1);
    } else {
        const std::size_t j = grid.getLeftIndex(level, 0);
        const double w = (grid[j + 1] - level) / (grid[j + 1] - grid[j]);
        a = w * row(0, j) + (1.0 - w) * row(0, j + 1);
    }
    return a < kGuyonLambdaFloor ? kGuyonLambdaFloor : a;
}

void GuyonLocalCorrelationGaussianGenerator::computeCorrelationMatrix(Matrix& out, const std::vector<double>& spots,
                                                                      const Matrix& row, const Grid1D& grid,
                                                                      const std::vector<double>& weights,
                                                                      const Matrix& A, const Matrix& B) {
    const double lambda = computeLambda(spots, row, grid, weights);
    const std::size_t n = spots.size();
    resizeGuyonSquare(out, n);
    if (n == 0) return;
    out(0, 0) = 1.0;
    for (std::size_t i = 1; i < n; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const double v = lambda * A(i, j) + (1.0 - lambda) * B(i, j);
            out(i, j) = v;
            out(j, i) = v;
        }
        out(i, i) = 1.0;
    }
}

void GuyonLocalCorrelationGaussianGenerator::computeCorrelationMatrix(Matrix& out, const std::vector<double>& spots,
                                                                      const std::vector<double>& weights,
                                                                      const Matrix& row) const {
    computeCorrelationMatrix(out, spots, row, indexGrid_, weights, corr0_, corr1_);
}

double GuyonLocalCorrelationGaussianGenerator::computeSqrtCorrelationMatrix(
    Matrix& out, const std::vector<double>& spots, const Matrix& row, const Grid1D& grid,
    const std::vector<double>& weights, const Matrix& A, const Matrix&, const Matrix& R, std::vector<double>& work,
    bool& fullFactor) {
    const double lambda = computeLambda(spots, row, grid, weights);
    const std::size_t n = spots.size();
    resizeGuyonSquare(out, n);
    work.resize(n);
    fullFactor = false;
    const double q = (1.0 - lambda) / lambda;
    if (lambda <= 1.0) {
        const double x = std::sqrt(q);
        for (std::size_t i = 0; i < n; ++i) work[i] = x;
        CholeskyDecomposition::computeRankOneUpdateColumnMajor(out, R, work);
        return std::sqrt(lambda);
    }
    const double x = std::sqrt(-q);
    for (std::size_t i = 0; i < n; ++i) work[i] = x;
    if (CholeskyDecomposition::computeRankOneDowndateColumnMajor(out, R, work, 1e-15)) return std::sqrt(lambda);

    // lambda rho0 + (1 - lambda) 11^T is not positive definite: draw from the
    // nearest correlation matrix instead of a half-updated factor.
    Matrix mixture(n, n, 1.0);
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const double v = lambda * A(i, j) + (1.0 - lambda);
            mixture(i, j) = v;
            mixture(j, i) = v;
        }
    Matrix full(n, n, 0.0);
    ProjectToCorrelation::projectToCorrelationMatrixCholesky(full, nullptr, mixture, kGuyonProjectionFloor);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < n; ++c) out(c, r) = full(r, c);
    fullFactor = true;
    return 1.0;
}

void GuyonLocalCorrelationGaussianGenerator::draw(double* out, std::size_t pathIndex, const StateAccess& stateAccess) {
    ZUR_REQUIRE(dimension_ > 0, "Error: the generator has no correlation matrices");
    const std::size_t n = dimension_;
    stateAccess(state_, pathIndex);
    const std::size_t v = static_cast<std::size_t>(
        MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction::computeNumberOfConstituentProcessValues(
            state_.size(), n));
    ZUR_REQUIRE(v > 0, "Error: the state row is empty");
    const Matrix& weights = shared_->weights;
    ZUR_REQUIRE(pathIndex < weights.size1(),
                "Error: no index weights for path " << pathIndex << ", only " << weights.size1() << " rows");
    spots_.resize(n);
    pathWeights_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        spots_[i] = state_[i * v];
        pathWeights_[i] = weights(pathIndex, i);
    }
    computeCorrelationMatrix(correlation_, spots_, pathWeights_, shared_->lambdaRows[timeIndex_]);

    if (factor_.size1() != n || factor_.size2() != n) factor_.resize(n, n, false);
    projected_ = !CholeskyDecomposition::compute(factor_, correlation_);
    if (projected_) {
        try {
            ProjectToCorrelation::projectToCorrelationMatrixCholesky(factor_, nullptr, correlation_,
                                                                     kGuyonProjectionFloor);
        } catch (const std::exception& e) {
            std::cout << "Corr Matrix " << std::endl;
            for (std::size_t i = 0; i < correlation_.size1(); ++i) {
                for (std::size_t j = 0; j < correlation_.size2(); ++j) std::cout << " " << correlation_(i, j);
                std::cout << std::endl;
            }
            ZUR_THROW(e.what());
        }
    }

    for (std::size_t i = 0; i < n; ++i) state_[i] = normal_(engine_);
    const double* z = state_.data();
    lastDraw_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t last = projected_ ? n - 1 : i;
        const double* row = &factor_.data()[i * n];
        double sum = 0.0;
        for (std::size_t c = 0; c <= last; ++c) sum += row[c] * z[c];
        out[i] = currentSqrtDt_ * sum;
        lastDraw_[i] = out[i];
    }
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
