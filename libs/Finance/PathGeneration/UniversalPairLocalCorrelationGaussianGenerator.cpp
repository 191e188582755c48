#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"

#include <cmath>
#include <exception>
#include <iostream>
#include <stdexcept>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Numerics/LinearAlgebra/CholeskyDecomposition.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/LinearAlgebra/ProjectToCorrelation.h"
#include "Utilities/Exception.h"
#include "Utilities/LoggedError.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

using MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction;
using Numerics::LinearAlgebra::CholeskyDecomposition;
using Numerics::LinearAlgebra::ProjectToCorrelation;

UniversalPairLocalCorrelationGaussianGenerator::UniversalPairLocalCorrelationGaussianGenerator(
    const Matrix& corr0, const Matrix& corr1, const std::vector<double>& F, const Grid1D& moneynessGrid,
    const Matrix& gvalues, bool flag, std::uint64_t seed)
    : dimension_(corr0.size1()),
      corr0_(corr0),
      corr1_(corr1),
      F_(F),
      moneynessGrid_(moneynessGrid),
      store_(std::make_shared<std::vector<Matrix> >(1, gvalues)),
      pathMoneynessScales_(std::make_shared<std::shared_ptr<Matrix> >()),
      engine_(static_cast<std::uint32_t>(seed)),
      flag_(flag),
      seed_(seed) {
    const std::size_t m = moneynessGrid.size();
    const std::size_t n = corr0.size1();
    ZUR_REQUIRE(m == gvalues.size1(), "Error: #moneyness grid = " << m << " != #gvalues.size1 =" << gvalues.size1());
    ZUR_REQUIRE(m == gvalues.size2(), "Error: #moneyness grid = " << m << " != #gvalues.size2 =" << gvalues.size2());
    ZUR_REQUIRE(n == corr0.size2(), "Error: dim = " << n << " != #corr0.size2() =" << corr0.size2());
    ZUR_REQUIRE(n == corr1.size1(), "Error: dim = " << n << " != #corr1.size1() =" << corr1.size1());
    ZUR_REQUIRE(n == corr1.size2(), "Error: dim = " << n << " != #corr1.size2() =" << corr1.size2());
    ZUR_REQUIRE(n == F.size(), "Error: dim = " << n << " != #F.size1() =" << F.size());
    // Neither an empty basket nor an empty grid can be interpolated.
    ZUR_REQUIRE(n > 0, "Error: dim = 0, the generator needs at least one constituent");
    ZUR_REQUIRE(m > 0, "Error: #moneyness grid = 0, the correlation function needs at least one node");
    ZUR_REQUIRE(Numerics::LinearAlgebra::allFinite(corr0) && Numerics::LinearAlgebra::allFinite(corr1) && Numerics::LinearAlgebra::allFinite(gvalues),
                "Error: the correlation matrices and the correlation function must be finite");
    stateBuffer_.assign(2 * n, 0.0);
    factor_ = Matrix(n, n, 0.0);
}

UniversalPairLocalCorrelationGaussianGenerator::UniversalPairLocalCorrelationGaussianGenerator(std::uint64_t seed)
    : pathMoneynessScales_(std::make_shared<std::shared_ptr<Matrix> >()),
      engine_(static_cast<std::uint32_t>(seed)),
      seed_(seed) {}

UniversalPairLocalCorrelationGaussianGenerator::UniversalPairLocalCorrelationGaussianGenerator(
    const UniversalPairLocalCorrelationGaussianGenerator& other)
    : ProcessRandomNumberGenerator(other),
      dimension_(other.dimension_),
      corr0_(other.corr0_),
      corr1_(other.corr1_),
      F_(other.F_),
      moneynessGrid_(other.moneynessGrid_),
      store_(other.store_),
      pathMoneynessScales_(other.pathMoneynessScales_),
      timeIndex_(other.timeIndex_),
      stepRoots_(other.stepRoots_),
      stepRoot_(other.stepRoot_),
      factor_(other.factor_),
      triangular_(other.triangular_),
      engine_(other.engine_),
      flag_(other.flag_),
      seed_(other.seed_) {}

std::shared_ptr<ProcessRandomNumberGenerator> UniversalPairLocalCorrelationGaussianGenerator::clone() const {
    return std::make_shared<UniversalPairLocalCorrelationGaussianGenerator>(*this);
}

void UniversalPairLocalCorrelationGaussianGenerator::set(std::size_t threadIndex, std::size_t numberOfThreads,
                                                         const Grid1D& timeGrid, std::size_t,
                                                         const std::shared_ptr<const ProcessRandomNumberGenerator>&) {
    ZUR_REQUIRE(store_, "Error: the generator has no correlation function");
    engine_.seed(shareSeed(threadIndex, numberOfThreads, seed_));
    cachedNormalValid_ = false;
    const std::size_t points = timeGrid.size();
    stepRoots_.assign(points > 0 ? points - 1 : 0, 0.0);
    for (std::size_t k = 0; k < stepRoots_.size(); ++k) stepRoots_[k] = std::sqrt(timeGrid[k + 1] - timeGrid[k]);
    const std::size_t wanted = points > 1 ? points : 1;
    if (store_->size() != wanted) store_->resize(wanted, store_->back());
    timeIndex_ = 0;
}

void UniversalPairLocalCorrelationGaussianGenerator::setTime(std::size_t timeIndex, const StateAccess&) {
    const std::size_t count = numberOfCorrelationFunctions();
    // There is no step from the last grid point (nor any before set()).
    ZUR_REQUIRE(timeIndex < count && timeIndex < stepRoots_.size(),
                "Error invalid time index " << timeIndex << " " << count << " " << this);
    timeIndex_ = timeIndex;
    stepRoot_ = stepRoots_[timeIndex];
}

const UniversalPairLocalCorrelationGaussianGenerator::Matrix& UniversalPairLocalCorrelationGaussianGenerator::getG(
    std::size_t k) const {
    const std::size_t count = numberOfCorrelationFunctions();
    ZUR_REQUIRE(k < count, "illegal time index " << k << " >= " << count << " " << this);
    return (*store_)[k];
}

void UniversalPairLocalCorrelationGaussianGenerator::setG(std::size_t k, const Matrix& g) {
    const std::size_t count = numberOfCorrelationFunctions();
    ZUR_REQUIRE(k < count, "illegal time index " << k << " >= " << count << " " << this);
    Matrix& target = (*store_)[k];
    ZUR_REQUIRE(target.size1() == g.size1() && target.size2() == g.size2(), "sizes missmatch");
    ZUR_REQUIRE(Numerics::LinearAlgebra::allFinite(g), "Error: the correlation function must be finite");
    target.assign(g);
}

void UniversalPairLocalCorrelationGaussianGenerator::computeCorrelationMatrix(Matrix& out,
                                                                              const std::vector<double>& spots,
                                                                              const std::vector<double>& scales,
                                                                              const Matrix& g) {
    computeCorrelationMatrix(out, spots, scales, g, moneynessGrid_, corr0_, corr1_, leftNodes_, rightNodes_,
                             leftWeights_);
}

void UniversalPairLocalCorrelationGaussianGenerator::computeCorrelationMatrix(
    Matrix& out, const std::vector<double>& spots, const std::vector<double>& scales, const Matrix& g,
    const Grid1D& grid, const Matrix& base, const Matrix& worst, std::vector<std::size_t>& leftNodes,
    std::vector<std::size_t>& rightNodes, std::vector<double>& leftWeights) {
    const std::size_t n = spots.size();
    const std::size_t m = grid.size();
    ZUR_REQUIRE(m > 0, "Error: the moneyness grid is empty");
    ZUR_REQUIRE(scales.size() >= n && base.size1() >= n && base.size2() >= n && worst.size1() >= n &&
                    worst.size2() >= n && g.size1() == m && g.size2() == m,
                "Error: sizes of the correlation inputs do not match: " << n << " spots, " << scales.size()
                                                                        << " scales, " << m << " nodes");
    leftNodes.resize(n);
    rightNodes.resize(n);
    leftWeights.resize(n);
    const double first = grid[0];
    const double last = grid[m - 1];
    for (std::size_t i = 0; i < n; ++i) {
        const double M = spots[i] / scales[i];
        // A moneyness that is no number would blend the matrices with NaN weights.
        ZUR_REQUIRE(!std::isnan(M), "Error: the moneyness of constituent " << i << " is not a number: spot " << spots[i]
                                                                           << ", scale " << scales[i]);
        if (M <= first) {
            leftNodes[i] = rightNodes[i] = 0;
            leftWeights[i] = 1.0;
        } else if (M >= last) {
            leftNodes[i] = rightNodes[i] = m - 1;
            leftWeights[i] = 0.0;
        } else {
            const std::size_t k = grid.getLeftIndex(M, 0);
            leftNodes[i] = k;
            rightNodes[i] = k + 1;
            leftWeights[i] = (grid[k + 1] - M) / (grid[k + 1] - grid[k]);
        }
    }
    blendCorrelationMatrix(out, g, base, worst, leftNodes.data(), rightNodes.data(), leftWeights.data(), n);
}

void UniversalPairLocalCorrelationGaussianGenerator::blendCorrelationMatrix(Matrix& out, const Matrix& g,
                                                                            const Matrix& base, const Matrix& worst,
                                                                            const std::size_t* leftNodes,
                                                                            const std::size_t* rightNodes,
                                                                            const double* leftWeights, std::size_t n) {
    if (out.size1() != n || out.size2() != n) out.resize(n, n, false);
    if (n == 0) return;
    out(0, 0) = 1.0;
    for (std::size_t i = 1; i < n; ++i) {
        const std::size_t li = leftNodes[i], ri = rightNodes[i];
        const double wi = leftWeights[i];
        for (std::size_t j = 0; j < i; ++j) {
            const std::size_t lj = leftNodes[j], rj = rightNodes[j];
            const double wj = leftWeights[j];
            const double gij =
                wj * (wi * g(li, lj) + (1.0 - wi) * g(ri, lj)) + (1.0 - wj) * (wi * g(li, rj) + (1.0 - wi) * g(ri, rj));
            const double rho = gij * base(i, j) + (1.0 - gij) * worst(i, j);
            out(i, j) = rho;
            out(j, i) = rho;
        }
        out(i, i) = 1.0;
    }
}

bool UniversalPairLocalCorrelationGaussianGenerator::factorCorrelationMatrix(Matrix& factor,
                                                                             const Matrix& correlation) {
    const std::size_t n = correlation.size1();
    if (factor.size1() != n || factor.size2() != n) factor.resize(n, n, false);
    if (CholeskyDecomposition::compute(factor, correlation)) return true;
    try {
        ProjectToCorrelation::projectToCorrelationMatrixCholesky(factor, nullptr, correlation, 1e-5);
    } catch (const std::exception& e) {
        std::cout << "Corr Matrix " << std::endl;
        for (std::size_t i = 0; i < correlation.size1(); ++i) {
            for (std::size_t j = 0; j < correlation.size2(); ++j) std::cout << " " << correlation(i, j);
            std::cout << std::endl;
        }
        Utilities::LoggedError::raiseFrom(e, e.what());
    }
    return false;
}

void UniversalPairLocalCorrelationGaussianGenerator::correlateNormals(double* values, const Matrix& factor,
                                                                      bool triangular, double stepRoot,
                                                                      const double* z) {
    const std::size_t n = factor.size1();
    const double* data = &factor.data()[0];
    for (std::size_t j = 0; j < n; ++j) {
        const double* row = data + j * n;
        const std::size_t end = triangular ? j + 1 : n;
        double sum = 0.0;
        for (std::size_t k = 0; k < end; ++k) sum += z[k] * (row[k] * stepRoot);
        values[j] = sum;
    }
}

double UniversalPairLocalCorrelationGaussianGenerator::nextNormal_() {
    // Box-Muller in pairs; the second value of a pair waits for the next call.
    if (cachedNormalValid_) {
        cachedNormalValid_ = false;
        return cachedNormal_;
    }
    const double scale = 1.0 / 4294967296.0;
    double u1, u2;
    do {
        u1 = engine_() * scale;
    } while (u1 >= 1.0);
    do {
        u2 = engine_() * scale;
    } while (u2 >= 1.0);
    const double radius = std::sqrt(-2.0 * std::log(1.0 - u2));
    const double angle = 2.0 * M_PI * u1;
    cachedNormal_ = radius * std::sin(angle);
    cachedNormalValid_ = true;
    return radius * std::cos(angle);
}

void UniversalPairLocalCorrelationGaussianGenerator::draw(double* values, std::size_t pathIndex,
                                                          const StateAccess& stateAccess) {
    const std::size_t n = dimension_;
    ZUR_REQUIRE(n > 0, "Error: the generator has no constituents");
    stateAccess(stateBuffer_, pathIndex);
    const std::uint64_t c =
        UniversalPairLocalCorrelationCalibrationPricingFunction::computeNumberOfConstituentProcessValues(
            stateBuffer_.size(), n);
    ZUR_REQUIRE(c > 0, "Error: the path state holds no spot per constituent");
    const std::shared_ptr<Matrix>& pathScales = *pathMoneynessScales_;
    ZUR_REQUIRE(pathScales && pathIndex < pathScales->size1() && pathScales->size2() == n,
                "Error: no moneyness scales for path " << pathIndex);
    spots_.resize(n);
    scales_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        spots_[i] = stateBuffer_[i * c];
        scales_[i] = (*pathScales)(pathIndex, i);
    }
    computeCorrelationMatrix(correlation_, spots_, scales_, (*store_)[timeIndex_]);
    triangular_ = factorCorrelationMatrix(factor_, correlation_);
    if (stateBuffer_.size() < n) stateBuffer_.resize(n);
    for (std::size_t k = 0; k < n; ++k) stateBuffer_[k] = nextNormal_();
    correlateNormals(values, factor_, triangular_, stepRoot_, stateBuffer_.data());
}

void UniversalPairLocalCorrelationGaussianGenerator::drawPaths(double* out, std::size_t stride, std::size_t firstPath,
                                                               std::size_t count, const StateAccess& stateAccess) {
    for (std::size_t k = 0; k < count; ++k)
        UniversalPairLocalCorrelationGaussianGenerator::draw(out + k * stride, firstPath + k, stateAccess);
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
