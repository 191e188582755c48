#include "Finance/PathGeneration/GuyonLocalCorrelationGaussianGeneratorNew.h"

#include <algorithm>
#include <cmath>

#include "Finance/Model/CorrelationModelLocalGuyon.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/PathGeneration/GuyonLocalCorrelationGaussianGenerator.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/LinearAlgebra/CholeskyDecomposition.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

using Numerics::Grid::Grid1D;
using Numerics::LinearAlgebra::CholeskyDecomposition;
using Numerics::LinearAlgebra::Matrix;

namespace {

// State values per constituent: spot, variance, dividend.
constexpr std::size_t kGuyonStateValuesPerConstituent = 3;

}  // namespace

GuyonLocalCorrelationGaussianGeneratorNew::GuyonLocalCorrelationGaussianGeneratorNew(std::uint64_t seed)
    : weights_(1, 1, 1.0), engine_(static_cast<std::uint32_t>(seed)), seed_(seed) {}

GuyonLocalCorrelationGaussianGeneratorNew::GuyonLocalCorrelationGaussianGeneratorNew(
    const CorrelationModelLocalGuyon& model, bool flag, std::uint64_t seed)
    : corr0_(model.baseCorrelationMatrix()),
      corr1_(model.worstCaseCorrelationMatrix()),
      indexGrid_(model.indexGrid()),
      timeGrid_(model.timeGrid()),
      lambdaTable_(model.lambdaValues()),
      initialWeights_(model.indexWeights()),
      auxiliaryFlag_(model.auxiliaryFlag()),
      auxiliaryIndexLevels_(model.auxiliaryIndexLevels()),
      flag_(flag),
      engine_(static_cast<std::uint32_t>(seed)),
      seed_(seed) {
    const std::size_t n = corr0_.size1();
    ZUR_REQUIRE(corr0_.size2() == n, "Error: dim = " << n << " != #corr0.size2() =" << corr0_.size2());
    ZUR_REQUIRE(corr1_.size1() == n, "Error: dim = " << n << " != #corr1_.size1() =" << corr1_.size1());
    ZUR_REQUIRE(corr1_.size2() == n, "Error: dim = " << n << " != #corr1_.size2() =" << corr1_.size2());
    // The model checked the rest of its sizes when it was built.
    dimension_ = n;
    allocateAuxMemory_();
    baseFactor_.resize(n, n, false);
    ZUR_REQUIRE(CholeskyDecomposition::compute(baseFactor_, corr0_),
                "no cholesky decomposition of base correlation matrix possible");
    baseFactor_ = Numerics::LinearAlgebra::Matrix(boost::numeric::ublas::trans(baseFactor_));
}

GuyonLocalCorrelationGaussianGeneratorNew::GuyonLocalCorrelationGaussianGeneratorNew(
    const GuyonLocalCorrelationGaussianGeneratorNew& other)
    : ProcessRandomNumberGenerator(other),
      dimension_(other.dimension_),
      corr0_(other.corr0_),
      baseFactor_(other.baseFactor_),
      corr1_(other.corr1_),
      indexGrid_(other.indexGrid_),
      timeGrid_(other.timeGrid_),
      lambdaTable_(other.lambdaTable_),
      initialWeights_(other.initialWeights_),
      auxiliaryFlag_(other.auxiliaryFlag_),
      auxiliaryIndexLevels_(other.auxiliaryIndexLevels_),
      numberOfPaths_(other.numberOfPaths_),
      weights_(other.weights_),
      weightSteps_(other.weightSteps_),
      sqrtDt_(other.sqrtDt_),
      lambdaRow_(other.lambdaRow_),
      factor_(other.factor_),
      flag_(other.flag_),
      projected_(other.projected_),
      lastLambda_(other.lastLambda_),
      lastDraw_(other.lastDraw_),
      engine_(other.engine_),
      normal_(other.normal_),
      timeIndex_(other.timeIndex_),
      stepsStarted_(other.stepsStarted_),
      currentSqrtDt_(other.currentSqrtDt_),
      seed_(other.seed_) {
    allocateAuxMemory_();
}

void GuyonLocalCorrelationGaussianGeneratorNew::allocateAuxMemory_() {
    const std::size_t n = dimension_;
    state_.assign(kGuyonStateValuesPerConstituent * n, 0.0);
    currentWeights_.assign(n, 0.0);
    work_.assign(n, 0.0);
    spots_.assign(n, 0.0);
    lastDraw_.resize(n, 0.0);
    factor_.resize(corr0_.size1(), corr0_.size2(), true);
}

std::shared_ptr<ProcessRandomNumberGenerator> GuyonLocalCorrelationGaussianGeneratorNew::clone() const {
    return std::make_shared<GuyonLocalCorrelationGaussianGeneratorNew>(*this);
}

void GuyonLocalCorrelationGaussianGeneratorNew::set(std::size_t threadIndex, std::size_t numberOfThreads,
                                                    const Grid1D& timeGrid, std::size_t numberOfSimulations,
                                                    const std::shared_ptr<const ProcessRandomNumberGenerator>&) {
    ZUR_REQUIRE(dimension_ > 0, "Error: the generator has no correlation matrices");
    simulationTimes_ = timeGrid.getGridPoints();
    engine_.seed(shareSeed(threadIndex, numberOfThreads, seed_));
    numberOfPaths_ = numberOfSimulations;
    const std::size_t m = simulationTimes_.size();
    sqrtDt_.assign(m > 0 ? m - 1 : 0, 0.0);
    for (std::size_t j = 0; j < sqrtDt_.size(); ++j)
        sqrtDt_[j] = std::sqrt(simulationTimes_[j + 1] - simulationTimes_[j]);
    const std::size_t n = dimension_;
    weights_.resize(numberOfPaths_, n, false);
    for (std::size_t p = 0; p < numberOfPaths_; ++p)
        for (std::size_t c = 0; c < n; ++c) weights_(p, c) = initialWeights_[c];
    weightSteps_.assign(numberOfPaths_, 0);
    stepsStarted_ = 0;
    timeIndex_ = 0;
}

void GuyonLocalCorrelationGaussianGeneratorNew::setTime(std::size_t k, const StateAccess&) {
    // The last grid time starts no step: there is no step length for it.
    ZUR_REQUIRE(k < sqrtDt_.size(), "Error invalid time index " << k << " " << simulationTimes_.size() << " "
                                                                << static_cast<const void*>(this));
    timeIndex_ = k;
    ++stepsStarted_;
    currentSqrtDt_ = sqrtDt_[k];
    std::size_t i1 = 0, i2 = 0;
    double w1 = 0.0, w2 = 0.0;
    Numerics::Interpolation::InterpolationLinear1D::interpolationWeights(i1, w1, i2, w2, simulationTimes_[k], timeGrid_,
                                                                         Numerics::Extrapolation::CONSTANT);
    const std::size_t columns = lambdaTable_.size2();
    lambdaRow_.resize(1, columns, false);
    for (std::size_t l = 0; l < columns; ++l) lambdaRow_(0, l) = w1 * lambdaTable_(i1, l) + w2 * lambdaTable_(i2, l);
}

void GuyonLocalCorrelationGaussianGeneratorNew::advanceWeights_(std::size_t p, std::size_t v) {
    ZUR_REQUIRE(p < numberOfPaths_, "Error: path " << p << " beyond the " << numberOfPaths_ << " paths of set()");
    std::size_t& done = weightSteps_[p];
    if (done == stepsStarted_) return;  // a second draw of the path in this step
    ZUR_REQUIRE(done + 1 == stepsStarted_, "Error: path " << p
                                                          << " was not drawn in every step since set(); its "
                                                             "index weights cannot be brought forward");
    double* w = &weights_.data()[p * dimension_];
    for (std::size_t c = 0; c < dimension_; ++c) {
        const double s = state_[c * v];
        const double d = state_[c * v + 2];
        w[c] *= MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction::indexWeightGrowth(s, d);
    }
    done = stepsStarted_;
}

void GuyonLocalCorrelationGaussianGeneratorNew::draw(double* out, std::size_t pathIndex,
                                                     const StateAccess& stateAccess) {
    const std::size_t n = dimension_;
    ZUR_REQUIRE(n > 0, "Error: the generator has no correlation matrices");
    stateAccess(state_, pathIndex);
    const std::size_t v = static_cast<std::size_t>(
        MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction::computeNumberOfConstituentProcessValues(
            state_.size(), n));
    ZUR_REQUIRE(v == kGuyonStateValuesPerConstituent,
                "Error illegal state dimension " << kGuyonStateValuesPerConstituent * n << " != " << v * n);
    ZUR_REQUIRE(lambdaRow_.size2() > 0, "Error: setTime() has not been called");
    advanceWeights_(pathIndex, v);
    const double* w = &weights_.data()[pathIndex * n];
    for (std::size_t c = 0; c < n; ++c) {
        spots_[c] = state_[c * v];
        currentWeights_[c] = w[c];
    }
    bool full = false;
    const double s = GuyonLocalCorrelationGaussianGenerator::computeSqrtCorrelationMatrix(
        factor_, spots_, lambdaRow_, indexGrid_, currentWeights_, corr0_, corr1_, baseFactor_, work_, full);
    projected_ = full;
    lastLambda_ =
        full ? GuyonLocalCorrelationGaussianGenerator::computeLambda(spots_, lambdaRow_, indexGrid_, currentWeights_)
             : s * s;

    for (std::size_t i = 0; i < n; ++i) state_[i] = normal_(engine_);
    const double* z = state_.data();
    if (full) {
        for (std::size_t r = 0; r < n; ++r) out[r] = 0.0;
        for (std::size_t c = 0; c < n; ++c) {
            const double* row = &factor_.data()[c * n];
            for (std::size_t r = 0; r < n; ++r) out[r] += row[r] * z[c];
        }
    } else {
        Numerics::LinearAlgebra::multiplyByLowerTriangularColumnMajor(out, factor_, state_);
    }
    const double scale = s * currentSqrtDt_;
    for (std::size_t r = 0; r < n; ++r) {
        out[r] *= scale;
        lastDraw_[r] = out[r];
    }
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
