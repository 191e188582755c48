// The record of a fitted step of the local-correlation calibration: the
// variance defect carried to the next step, the trace, the debug files of the
// programme and of the step, and the take-over of the step, which alone
// changes the calibration.
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationFitStep.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

namespace {

// "%04d" of a number.
std::string localCorrelationFileNumber(const char* stem, std::uint64_t number) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%04llu.dat", stem, static_cast<unsigned long long>(number));
    return name;
}

}  // namespace

void UniversalPairLocalCorrelationCalibrationPricingFunction::writeProgrammeFiles_(const FitStep& step) {
    using Numerics::LinearAlgebra::writeMatlab;
    const std::size_t K = step.K, q = step.q;
    const bool prior = !previousBeta_.empty();
    Matrix ZAZ, ZBZ, ZZ, MZ, C2, M2, H(q, q, 0.0);
    std::vector<double> offsets, linear(q, 0.0), d2, lower2, upper2;
    buildZandMZ(ZAZ, ZBZ, ZZ, MZ, step.minimal, step.state, generator_->corr0(), generator_->corr1(),
                generator_->F(), moneynessGrid(), params_.pathStride);
    offsets.resize(ZBZ.size1());
    for (std::size_t r = 0; r < offsets.size(); ++r) offsets[r] = ZBZ(r, 0) - kCutMargin * ZZ(r, 0);
    for (std::size_t r = 0; r < q; ++r) {
        for (std::size_t c = 0; c < q; ++c) {
            double sum = params_.penaltyWeight * penaltyMatrix_(r, c);
            for (std::size_t i = 0; i < K; ++i) sum += step.PM(i, r) * step.w[i] * step.PM(i, c);
            H(r, c) = sum;
        }
        if (prior) H(r, r) += params_.priorWeight;
        for (std::size_t i = 0; i < K; ++i) linear[r] -= step.PM(i, r) * step.target[i];
        if (prior) linear[r] -= params_.priorWeight * previousBeta_[r];
    }
    eliminateSymmetryConstraints(C2, d2, M2, lower2, upper2, H, linear, MZ, std::vector<double>(q, params_.lowerBound),
                                 std::vector<double>(q, params_.upperBound), step.L);
    const std::uint64_t number = step.fittedSteps;
    writeDebugFile_(localCorrelationFileNumber("C2", number), [&](std::ostream& os) { writeMatlab(os, C2); });
    writeDebugFile_(localCorrelationFileNumber("d2", number), [&](std::ostream& os) { writeMatlab(os, d2, false); });
    writeDebugFile_(localCorrelationFileNumber("M2", number), [&](std::ostream& os) { writeMatlab(os, M2); });
    writeDebugFile_(localCorrelationFileNumber("bl2", number),
                    [&](std::ostream& os) { writeMatlab(os, lower2, false); });
    writeDebugFile_(localCorrelationFileNumber("bu2", number),
                    [&](std::ostream& os) { writeMatlab(os, upper2, false); });
    writeDebugFile_(localCorrelationFileNumber("b", number), [&](std::ostream& os) { writeMatlab(os, offsets, false); });
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::measureSmile_(FitStep& step) const {
    const std::size_t K = step.K, timeIndex = step.timeIndex;
    computeSimulatedIndexImpliedVolatilities(step.simulatedVols, step.smileFirst, step.smileLast, timeGrid_[timeIndex],
                                             step.indexValues, step.simulatedForward, step.forward, strikeGrid_,
                                             step.dividends);
    step.indexVols.resize(K);
    for (std::size_t i = 0; i < K; ++i) step.indexVols[i] = indexImpliedVol_(timeIndex, i);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::updateDefect_(FitStep& step) const {
    const std::size_t K = step.K;
    const std::uint64_t first = step.smileFirst, last = step.smileLast;
    step.defect = varianceDefect_;
    if (params_.defectWeight == 0.0) return;
    std::size_t i0 = 0, i1 = 0;
    double w0 = 0.0, w1 = 0.0;
    Numerics::Interpolation::InterpolationLinear1D::interpolationWeights(i0, w0, i1, w1, step.forward, strikeGrid_,
                                                                         Numerics::Extrapolation::CONSTANT);
    const double simulatedAtm = w0 * step.simulatedVols[i0] + w1 * step.simulatedVols[i1];
    const double indexAtm = w0 * step.indexVols[i0] + w1 * step.indexVols[i1];
    step.simulatedAtmVariance = simulatedAtm * simulatedAtm;
    step.indexAtmVariance = indexAtm * indexAtm;
    // The defect is measured where the simulated smile has volatilities of
    // its own; elsewhere its current value is 0.
    std::vector<double> measured(step.simulatedVols);
    for (std::size_t i = 0; i < K; ++i)
        if (i < first || i > last) measured[i] = step.indexVols[i];
    if (params_.defectAtTheStep) discountDefectNoise_(step, measured);
    computeDefectImpliedVariance(step.defect, measured, step.indexVols, first, last, std::vector<double>(), 0.0, step.b,
                                 params_.maxDefectAveraging);
}

// Only what lies beyond kDefectNoise standard errors of the paths' implied
// variance counts: the simulated volatility of each strike moved towards the
// index's by that much of the variance.
void UniversalPairLocalCorrelationCalibrationPricingFunction::discountDefectNoise_(
    const FitStep& step, std::vector<double>& measured) const {
    std::vector<double> errors;
    computeImpliedVarianceErrors(errors, step.simulatedVols, step.indexValues,
                                 step.simulatedForward - step.forward, strikeGrid_.getGridPoints(), step.forward,
                                 step.dividends, timeGrid_[step.timeIndex]);
    for (std::size_t i = 0; i < measured.size(); ++i) {
        const double target = step.indexVols[i] * step.indexVols[i];
        const double defect = target - measured[i] * measured[i];
        const double beyond = std::max(std::fabs(defect) - kDefectNoise * errors[i], 0.0);
        if (beyond == std::fabs(defect)) continue;
        measured[i] = std::sqrt(std::max(target - (defect < 0.0 ? -beyond : beyond), 0.0));
    }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeDefectShift_(
    FitStep& step, const std::vector<double>& levels) const {
    double gain = params_.defectWeight;
    const std::vector<double>* defect = &varianceDefect_;
    if (params_.defectAtTheStep) {
        // At most the factor that makes up the total variance t_b d over the
        // coming step (the step before it at the last grid time).
        const std::size_t k = step.timeIndex;
        const double t = timeGrid_[k];
        const double dt = k + 1 < timeGrid_.size() ? timeGrid_[k + 1] - t : t - timeGrid_[k - 1];
        if (dt > 0.0) gain = std::min(gain, t / dt);
        defect = &step.defect;
    }
    step.defectShift.resize(step.K);
    for (std::size_t i = 0; i < step.K; ++i) step.defectShift[i] = (*defect)[i] * gain * levels[i];
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::traceStep_(const FitStep& step) const {
    const std::int64_t b = step.b;
    ZUR_LOG(DEBUG) << "local correlation fit " << b << ": Fwd Adjustment " << b << " " << timeGrid_[step.timeIndex]
                   << " " << step.simulatedForward - step.forward << " ATM Vars " << step.indexAtmVariance << " : "
                   << step.simulatedAtmVariance;
    if (!localCorrelationLogs(DEBUG)) return;
    // Local variances per unit of squared strike: the index's, the target's
    // (with the defect term), the model's and model less target.
    for (std::size_t i = 0; i < step.K; ++i) {
        const double K2 = strikeGrid_[i] * strikeGrid_[i];
        const bool reached = std::fabs(step.PUB(i, 0)) > 0.0;
        const double lv = indexLocalVol_(step.timeIndex, i);
        const double indexLocalVariance = reached ? lv * lv : 0.0;
        const double target = reached ? step.targetVariance[i] / K2 : 0.0;
        const double model = reached ? step.modelVariance[i] / K2 : 0.0;
        ZUR_LOG(DEBUG) << "local correlation fit " << b << ": Errors " << b << " " << i << " " << strikeGrid_[i]
                       << " indexLVar " << indexLocalVariance << " target " << target << " fitted " << model
                       << " diff " << model - target << " indexIV " << step.indexVols[i] << " simulated "
                       << step.simulatedVols[i];
    }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::recordStep_(FitStep& step) {
    using Numerics::LinearAlgebra::writeMatlab;
    const std::size_t K = step.K, timeIndex = step.timeIndex;
    writeDebugFile_(localCorrelationFileNumber("DBGS", timeIndex), [&](std::ostream& os) {
        Matrix rows(K, 7);
        for (std::size_t i = 0; i < K; ++i) {
            double fitted = 0.0;
            for (std::size_t j = 0; j < step.q; ++j) fitted += step.PM(i, j) * step.beta[j];
            rows(i, 0) = strikeGrid_[i];
            rows(i, 1) = step.PUA(i, 0);
            rows(i, 2) = step.PUB(i, 0);
            rows(i, 3) = step.PUD(i, 0);
            const double lv = indexLocalVol_(timeIndex, i) * strikeGrid_[i];
            rows(i, 4) = lv * lv;
            rows(i, 5) = step.w[i];
            rows(i, 6) = step.w[i] * fitted;
        }
        writeMatlab(os, rows);
    });
    writeDebugFile_(localCorrelationFileNumber("IV_Index", timeIndex),
                    [&](std::ostream& os) { writeMatlab(os, step.indexVols, false); });
    writeDebugFile_(localCorrelationFileNumber("IV_Simulated", timeIndex),
                    [&](std::ostream& os) { writeMatlab(os, step.simulatedVols, false); });
    writeDebugFile_(localCorrelationFileNumber("IV_Defect", timeIndex),
                    [&](std::ostream& os) { writeMatlab(os, step.defect, false); });
    writeDebugFile_(localCorrelationFileNumber("G", timeIndex), [&](std::ostream& os) { writeMatlab(os, step.g); });

    // The model after the last step, built before anything is changed.
    if (timeIndex + 1 == timeGrid_.size()) {
        step.model = std::make_shared<CorrelationModelLocalPairwise>(generator_->corr0(), generator_->corr1(),
                                                                     constituents_, moneynessGrid(), generator_->F());
        for (std::size_t j = 0; j < timeGrid_.size(); ++j)
            step.model->addLocalCorrelationFunction(timeGrid_[j], j == timeIndex ? step.g : gByStep_[j]);
        // Each function was fitted to the step leaving its time: it holds
        // there, on any grid the model is priced on.
        step.model->setPiecewiseConstantInTime(true);
        step.model->checkSizes();
    }
    if (!params_.skipSetG) generator_->setG(timeIndex, step.g);

    typedef FitStep::Clock Clock;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    step.report.correctionSeconds = seconds(step.checked, step.settled);
    step.report.seconds = seconds(step.start, Clock::now());

    // Take the step over; nothing below raises.
    const FitReport& report = step.report;
    lastFitReport_ = report;
    fitReports_.push_back(report);
    for (std::size_t i = 0; i < K; ++i) simulatedImpliedVols_(timeIndex, i) = step.simulatedVols[i];
    varianceDefect_.swap(step.defect);
    previousBeta_ = step.beta;
    gByStep_[timeIndex].swap(step.g);
    minimalVectors_.swap(step.minimal);
    if (performanceBasket_) pathWeights_.swap(step.weights);
    if (params_.useWindowAveragedSpots) averagedSpots_->swap(step.averaged);
    fittedSteps_ = step.fittedSteps;
    repairReportCounter_ = step.reports.counter;
    if (step.model) fittedModel_ = step.model;
    lastTimeIndex_ = step.b;

    const Clock::time_point end = Clock::now();
    ZUR_LOG(INFO) << "local correlation fit at time index " << step.b << " (t = " << report.time << "): "
                  << (report.attained ? "target attained" : "target missed") << ", error " << report.calibrationError
                  << " volatility points, programme "
                  << LocalCorrelationProgramme::statusName(step.programme.status) << " (" << report.activeBounds
                  << " bounds, " << report.activeCuts << " cuts active, projection " << report.boundProjection
                  << "), " << report.correctionIterations << " corrective solves, worst relative eigenvalue "
                  << report.worstRelativeEigenvalue << ", " << seconds(step.start, end) << " s";
    ZUR_LOG(DEBUG) << "local correlation fit " << step.b << ": times set-up " << seconds(step.start, step.setUp)
                   << " s, solve " << seconds(step.setUp, step.solved) << " s, check "
                   << seconds(step.solved, step.checked) << " s, corrections " << seconds(step.checked, step.settled)
                   << " s, verdict " << seconds(step.settled, step.judged) << " s, defect and record "
                   << seconds(step.judged, end) << " s";
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
