// The verdict of the local-correlation calibration on the index's first
// slice: the model's at-the-money variance up to its expiry against the
// index's, step by step while the slice lies ahead.
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationFitStep.h"
#include "Finance/MarketData/VolatilityParametrizationTerm.h"
#include "Finance/MarketData/VolatilityParametrizationTimeSlice.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

double UniversalPairLocalCorrelationCalibrationPricingFunction::firstSliceTime_() const {
    constexpr double none = std::numeric_limits<double>::infinity();
    if (!indexVolSurface_ || !dayCounter_) return none;
    // The expiries of a surface given by slices: a term (or SSVI) surface,
    // one of time slices, or the slices of its backbone.
    const VolatilityParametrization* parametrization = indexVolSurface_->getVolParametrization().get();
    const std::vector<double>* times = nullptr;
    if (const auto* term = dynamic_cast<const VolatilityParametrizationTerm*>(parametrization))
        times = &term->expiryTimes();
    else if (const auto* slices = dynamic_cast<const VolatilityParametrizationTimeSlice*>(parametrization))
        times = &slices->getExpiryTimes();
    else if (indexVolSurface_->getBackBone())
        times = &indexVolSurface_->getBackBone()->expiryTimes();
    if (!times || times->empty()) return none;
    // The surface counts from its own date with its own day counter.
    const boost::posix_time::ptime expiry =
        indexVolSurface_->getDayCounter()->date(indexVolSurface_->getCalibrationDate(), times->front());
    return dayCounter_->yf(valDate_, expiry);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::addStartStep_(const FitStep& step,
                                                                           const std::vector<double>& modelVariance,
                                                                           const std::vector<double>& mass) {
    const std::size_t k = step.timeIndex;
    if (k + 1 >= timeGrid_.size()) return;
    StartStep start;
    start.dt = timeGrid_[k + 1] - timeGrid_[k];
    start.forward = step.forward;
    start.variance.resize(step.K);
    for (std::size_t i = 0; i < step.K; ++i) {
        const double K2 = strikeGrid_[i] * strikeGrid_[i];
        start.variance[i] = mass[i] > 0.0 ? std::max(modelVariance[i], 0.0) / K2
                                          : indexLocalVol_(k, i) * indexLocalVol_(k, i);
    }
    startSteps_.push_back(std::move(start));
}

// On an unfitted step the index variance of every path under the base
// correlation (all grid values 1), averaged over the paths near each strike
// as the fitted steps' model variance is.
void UniversalPairLocalCorrelationCalibrationPricingFunction::addUnfittedStartStep_(FitStep& step) {
    if (!std::isfinite(firstSliceTime_()) || step.timeIndex + 1 >= timeGrid_.size()) return;
    step.g = Matrix(step.L, step.L, 1.0);
    std::vector<double> variances;
    computePathIndexVariances_(step, variances);
    Matrix pathVariances(step.N, 1), averages;
    for (std::size_t p = 0; p < step.N; ++p) pathVariances(p, 0) = variances[p];
    std::vector<double> mass, model(step.K);
    multiplyPxQ(averages, mass, strikeGrid_, step.indexValues, pathVariances);
    for (std::size_t i = 0; i < step.K; ++i) model[i] = averages(i, 0);
    addStartStep_(step, model, mass);
}

// The at-the-money call to the end of the steps, step by step: a step adds
// its local variance where the paths that end at the money start it, about
// the forward in log-moneyness with the variance W_k (W - W_k) / W of a
// bridge from the total variance W_k before the step to W at the end (at
// the money, W from the local variances at the forwards). Read at the
// forward alone, a step's smile about the money counted short: measured on
// short first slices, up to 0.13 points less than fresh paths reprice.
double UniversalPairLocalCorrelationCalibrationPricingFunction::startVariance_() const {
    constexpr int nodes = 41;
    constexpr double width = 4.0;  // standard deviations each side
    // A step's local variance at log-moneyness x, linear between strikes.
    const auto at = [this](const StartStep& s, double x) {
        std::size_t i0 = 0, i1 = 0;
        double w0 = 0.0, w1 = 0.0;
        Numerics::Interpolation::InterpolationLinear1D::interpolationWeights(
            i0, w0, i1, w1, s.forward * std::exp(x), strikeGrid_, Numerics::Extrapolation::CONSTANT);
        return w0 * s.variance[i0] + w1 * s.variance[i1];
    };
    double atTheMoney = 0.0;
    for (const StartStep& s : startSteps_) atTheMoney += s.dt * at(s, 0.0);
    double before = 0.0, total = 0.0;
    for (const StartStep& s : startSteps_) {
        const double bridge = atTheMoney > 0.0 ? before * (atTheMoney - before) / atTheMoney : 0.0;
        const double spread = std::sqrt(std::max(bridge, 0.0));
        double sum = 0.0, weights = 0.0;
        for (int j = 0; j < nodes; ++j) {
            const double x = width * (2.0 * j / (nodes - 1.0) - 1.0), w = std::exp(-0.5 * x * x);
            sum += w * at(s, x * spread);
            weights += w;
        }
        before += s.dt * at(s, 0.0);
        total += s.dt * sum / weights;
    }
    return total;
}

// The model's at-the-money volatility up to the step's grid time (the first
// at or after the first slice's expiry) against the index's, and beside it
// the paths' at-the-money implied volatility there; both at the index
// forward on the strike grid.
void UniversalPairLocalCorrelationCalibrationPricingFunction::judgeStart_(const FitStep& step) {
    std::size_t i0 = 0, i1 = 0;
    double w0 = 0.0, w1 = 0.0;
    Numerics::Interpolation::InterpolationLinear1D::interpolationWeights(i0, w0, i1, w1, step.forward, strikeGrid_,
                                                                         Numerics::Extrapolation::CONSTANT);
    std::vector<double> errors;
    computeImpliedVarianceErrors(errors, step.simulatedVols, step.indexValues, step.simulatedForward - step.forward,
                                 strikeGrid_.getGridPoints(), step.forward, step.dividends,
                                 timeGrid_[step.timeIndex]);
    const double simulated = w0 * step.simulatedVols[i0] + w1 * step.simulatedVols[i1];
    const double index = w0 * step.indexVols[i0] + w1 * step.indexVols[i1];
    const double varianceError = errors.size() == step.simulatedVols.size() ? w0 * errors[i0] + w1 * errors[i1] : 0.0;
    const double t = timeGrid_[step.timeIndex];
    StartReport report;
    report.judged = true;
    report.sliceTime = firstSliceTime_();
    report.time = t;
    const double variance = startVariance_();
    report.atTheMoneyMiss = t > 0.0 ? 100.0 * (std::sqrt(variance / t) - index) : 0.0;
    report.pathsMiss = 100.0 * (simulated - index);
    report.pathsStandardError = simulated > 0.0 ? 100.0 * varianceError / (2.0 * simulated) : 0.0;
    report.reached = std::fabs(report.atTheMoneyMiss) <= kStartMissBound;
    startReport_ = report;
    if (!report.reached) {
        ZUR_LOG(WARNING) << "the local correlation fit does not reach the index's first slice (expiry t = "
                         << report.sliceTime << "): its first two grid steps (to t = "
                         << (timeGrid_.size() > 2 ? timeGrid_[2] : timeGrid_.back())
                         << ") run at the base correlation and the fitted steps before the expiry do not make up "
                            "the difference; at t = "
                         << report.time << " the model's at-the-money volatility misses the index's by "
                         << report.atTheMoneyMiss << " volatility points (on the fit's paths "
                         << report.pathsMiss << ", standard error " << report.pathsStandardError
                         << "); put more grid times before it (more steps a year) or a base correlation nearer "
                            "the index's there";
    }
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
