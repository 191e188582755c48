#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGeneratorNew.h"

#include <algorithm>
#include <cmath>

#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/Extrapolation/ExtrapolationType.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

using MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction;
using Numerics::Interpolation::InterpolationLinear1D;

UniversalPairLocalCorrelationGaussianGeneratorNew::UniversalPairLocalCorrelationGaussianGeneratorNew(
    const CorrelationModelLocalPairwise& model, bool flag, std::uint64_t seed)
    : engine_(static_cast<std::uint32_t>(seed)), flag_(flag), seed_(seed) {
    model.checkSizes();
    base_ = model.base_correlation_matrix;
    worst_ = model.worst_case_correlation_matrix;
    timeGrid_ = model.timeGrid;
    functions_ = model.local_correlation_function;
    moneynessScales_ = model.moneynessScales;
    piecewiseConstantInTime_ = model.piecewiseConstantInTime;
    moneynessGrid_ = model.moneynessGrid;
    dimension_ = base_.size1();
    stateBuffer_.assign(2 * dimension_, 0.0);
    factor_ = Matrix(base_.size1(), base_.size2(), 0.0);
}

UniversalPairLocalCorrelationGaussianGeneratorNew::UniversalPairLocalCorrelationGaussianGeneratorNew(std::uint64_t seed)
    : engine_(static_cast<std::uint32_t>(seed)), seed_(seed) {}

std::shared_ptr<ProcessRandomNumberGenerator> UniversalPairLocalCorrelationGaussianGeneratorNew::clone() const {
    return std::make_shared<UniversalPairLocalCorrelationGaussianGeneratorNew>(*this);
}

void UniversalPairLocalCorrelationGaussianGeneratorNew::set(
    std::size_t threadIndex, std::size_t numberOfThreads, const Grid1D& timeGrid, std::size_t,
    const std::shared_ptr<const ProcessRandomNumberGenerator>&) {
    simulationTimes_ = timeGrid.getGridPoints();
    engine_.seed(shareSeed(threadIndex, numberOfThreads, seed_));
    normal_.reset();
    const std::size_t points = simulationTimes_.size();
    stepRoots_.assign(points > 0 ? points - 1 : 0, 0.0);
    for (std::size_t k = 0; k < stepRoots_.size(); ++k)
        stepRoots_[k] = std::sqrt(simulationTimes_[k + 1] - simulationTimes_[k]);
}

void UniversalPairLocalCorrelationGaussianGeneratorNew::setTime(std::size_t timeIndex, const StateAccess&) {
    // There is no step from the last grid point (nor any before set()).
    ZUR_REQUIRE(timeIndex < stepRoots_.size(),
                "Error invalid time index " << timeIndex << " " << simulationTimes_.size() << " " << this);
    if (piecewiseConstantInTime_)
        readPiecewiseConstant_(simulationTimes_[timeIndex], simulationTimes_[timeIndex + 1]);
    else
        readLinear_(simulationTimes_[timeIndex]);
    stepRoot_ = stepRoots_[timeIndex];
}

void UniversalPairLocalCorrelationGaussianGeneratorNew::readLinear_(double t) {
    std::size_t i0 = 0, i1 = 0;
    double w0 = 0.0, w1 = 0.0;
    InterpolationLinear1D::interpolationWeights(i0, w0, i1, w1, t, timeGrid_, Numerics::Extrapolation::CONSTANT);
    const Matrix& f0 = functions_[i0];
    const Matrix& f1 = functions_[i1];
    if (currentFunction_.size1() != f0.size1() || currentFunction_.size2() != f0.size2())
        currentFunction_.resize(f0.size1(), f0.size2(), false);
    for (std::size_t a = 0; a < f0.size1(); ++a)
        for (std::size_t b = 0; b < f0.size2(); ++b) currentFunction_(a, b) = w0 * f0(a, b) + w1 * f1(a, b);
}

void UniversalPairLocalCorrelationGaussianGeneratorNew::readPiecewiseConstant_(double from, double to) {
    // Shares shorter than this (in years, a few milliseconds) are rounding
    // between grids made alike, not time the step spends there.
    constexpr double kNegligible = 1e-10;
    const std::vector<double>& points = timeGrid_.getGridPoints();
    ZUR_REQUIRE(!points.empty(), "Error: interpolation on empty grid!");
    const std::size_t count = points.size();
    const auto share = [&](std::size_t k) {
        const double start = k == 0 ? from : std::max(from, points[k]);
        const double end = k + 1 == count ? to : std::min(to, points[k + 1]);
        return end - start;
    };
    // The functions held over the step: first .. last.
    std::size_t first = count - 1;
    while (first > 0 && points[first] >= from + kNegligible) --first;
    std::size_t last = first;
    while (last + 1 < count && points[last + 1] < to - kNegligible) ++last;
    const Matrix& f0 = functions_[first];
    if (currentFunction_.size1() != f0.size1() || currentFunction_.size2() != f0.size2())
        currentFunction_.resize(f0.size1(), f0.size2(), false);
    if (first == last) {
        currentFunction_.assign(f0);
        return;
    }
    double total = 0.0;
    for (std::size_t k = first; k <= last; ++k) total += std::max(share(k), 0.0);
    for (std::size_t a = 0; a < f0.size1(); ++a)
        for (std::size_t b = 0; b < f0.size2(); ++b) currentFunction_(a, b) = 0.0;
    for (std::size_t k = first; k <= last; ++k) {
        const double w = std::max(share(k), 0.0) / total;
        const Matrix& f = functions_[k];
        for (std::size_t a = 0; a < f.size1(); ++a)
            for (std::size_t b = 0; b < f.size2(); ++b) currentFunction_(a, b) += w * f(a, b);
    }
}

void UniversalPairLocalCorrelationGaussianGeneratorNew::draw(double* values, std::size_t pathIndex,
                                                             const StateAccess& stateAccess) {
    const std::size_t n = dimension_;
    ZUR_REQUIRE(n > 0, "Error: the generator has no constituents");
    ZUR_REQUIRE(currentFunction_.size1() > 0, "Error: draw before setTime");
    stateAccess(stateBuffer_, pathIndex);
    const std::uint64_t c =
        UniversalPairLocalCorrelationCalibrationPricingFunction::computeNumberOfConstituentProcessValues(
            stateBuffer_.size(), n);
    ZUR_REQUIRE(c > 0, "Error: the path state holds no spot per constituent");
    spots_.resize(n);
    for (std::size_t i = 0; i < n; ++i) spots_[i] = stateBuffer_[i * c];
    UniversalPairLocalCorrelationGaussianGenerator::computeCorrelationMatrix(
        correlation_, spots_, moneynessScales_, currentFunction_, moneynessGrid_, base_, worst_, leftNodes_,
        rightNodes_, leftWeights_);
    triangular_ = UniversalPairLocalCorrelationGaussianGenerator::factorCorrelationMatrix(factor_, correlation_);
    for (std::size_t k = 0; k < n; ++k) stateBuffer_[k] = normal_(engine_);
    UniversalPairLocalCorrelationGaussianGenerator::correlateNormals(values, factor_, triangular_, stepRoot_,
                                                                     stateBuffer_.data());
}

void UniversalPairLocalCorrelationGaussianGeneratorNew::drawPaths(double* out, std::size_t stride,
                                                                  std::size_t firstPath, std::size_t count,
                                                                  const StateAccess& stateAccess) {
    for (std::size_t k = 0; k < count; ++k)
        UniversalPairLocalCorrelationGaussianGeneratorNew::draw(out + k * stride, firstPath + k, stateAccess);
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
