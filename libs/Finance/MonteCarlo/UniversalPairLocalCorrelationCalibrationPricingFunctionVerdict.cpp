// The verdict of a fitted step of the local-correlation calibration: the
// model's index variance per strike against its target, bin by bin, beyond
// the noise of the paths, and what keeps a missed bin from its target (the
// model's own limits, its reach, the reference programme within them); and
// the verdict on the index's first slice, the model's at-the-money variance
// up to its expiry against the index's.
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationFitStep.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationVerdict.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

namespace {

// The model's index local volatility less the index's at the index forward,
// in volatility points: both interpolated linearly on the strike grid from
// their kernel averages (variance over squared strike); 0 where a strike
// the forward reads has no paths.
double localCorrelationAtTheMoneyMiss(const std::vector<double>& model, const std::vector<double>& local,
                                      const std::vector<double>& mass, double forward,
                                      const Numerics::Grid::Grid1D& strikes) {
    std::size_t i0 = 0, i1 = 0;
    double w0 = 0.0, w1 = 0.0;
    Numerics::Interpolation::InterpolationLinear1D::interpolationWeights(i0, w0, i1, w1, forward, strikes,
                                                                         Numerics::Extrapolation::CONSTANT);
    if ((w0 != 0.0 && !(mass[i0] > 0.0)) || (w1 != 0.0 && !(mass[i1] > 0.0))) return 0.0;
    const auto vol = [&](const std::vector<double>& variance, std::size_t i) {
        return std::sqrt(std::max(variance[i], 0.0)) / strikes[i];
    };
    return 100.0 * (w0 * (vol(model, i0) - vol(local, i0)) + w1 * (vol(model, i1) - vol(local, i1)));
}

}  // namespace

bool UniversalPairLocalCorrelationCalibrationPricingFunction::attained() const {
    for (const FitReport& report : fitReports_)
        if (!report.attained) return false;
    for (const SliceReport& report : sliceReports_)
        if (!report.reached) return false;
    return startReport_.reached;
}

// The index variance y_p = z' rho z of every path under the step's fitted
// correlation rho, with z the index diffusion of the path: the values whose
// kernel averages are the model's index variance per strike.
void UniversalPairLocalCorrelationCalibrationPricingFunction::computePathIndexVariances_(
    const FitStep& step, std::vector<double>& variances) const {
    const std::size_t n = step.n, v = step.v;
    const Matrix& state = step.state;
    const Matrix& weights = performanceBasket_ ? step.weights : pathWeights_;
    const std::vector<double>& dividends = constituentDividends_[step.timeIndex];
    std::vector<double> spots(n), z(n), leftWeights(n);
    std::vector<std::size_t> leftNodes(n), rightNodes(n);
    Matrix correlation(n, n);
    variances.resize(step.N);
    for (std::size_t p = 0; p < step.N; ++p) {
        for (std::size_t j = 0; j < n; ++j) {
            spots[j] = state(p, j * v);
            z[j] = (spots[j] - dividends[j]) * weights(p, j) * std::sqrt(state(p, j * v + 1));
        }
        PathGeneration::UniversalPairLocalCorrelationGaussianGenerator::computeCorrelationMatrix(
            correlation, spots, generator_->F(), step.g, moneynessGrid(), generator_->corr0(), generator_->corr1(),
            leftNodes, rightNodes, leftWeights);
        double y = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            double row = 0.0;
            for (std::size_t j = 0; j < n; ++j) row += correlation(i, j) * z[j];
            y += z[i] * row;
        }
        variances[p] = y;
    }
}

// The range of the grid values within which every pair's correlation
// corr1 + g (corr0 - corr1) stays in [-1, 1]: the model's own limits (with
// corr1 one, g from 0, correlation one, to 2 / (1 - corr0)); infinite where
// no pair limits it.
void UniversalPairLocalCorrelationCalibrationPricingFunction::modelLimits_(double& lowest, double& highest) const {
    const Matrix& A = generator_->corr0();
    const Matrix& B = generator_->corr1();
    lowest = -std::numeric_limits<double>::infinity();
    highest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < A.size1(); ++i)
        for (std::size_t j = 0; j < A.size2(); ++j) {
            const double d = A(i, j) - B(i, j);
            if (i == j || d == 0.0) continue;
            const double a = (-1.0 - B(i, j)) / d, b = (1.0 - B(i, j)) / d;
            lowest = std::max(lowest, std::min(a, b));
            highest = std::min(highest, std::max(a, b));
        }
}

// The step's programme within the model's own limits alone (no bounds of
// the caller's, no positivity cuts): its index variance per strike. False
// when it cannot be solved (the grid values' range is empty, or the solver
// fails), the variances then unset.
bool UniversalPairLocalCorrelationCalibrationPricingFunction::solveReferenceProgramme_(
    const FitStep& step, std::vector<double>& variances) const {
    double lowest = 0.0, highest = 0.0;
    modelLimits_(lowest, highest);
    if (!(lowest <= highest)) return false;
    const Eigen::Index m = static_cast<Eigen::Index>(step.m);
    Eigen::VectorXd y = step.y.cwiseMax(lowest).cwiseMin(highest);
    LocalCorrelationProgramme::Rows none;
    none.values = [](const LocalCorrelationProgramme::Vec&, LocalCorrelationProgramme::Vec& values) {
        values.resize(0);
    };
    none.row = [](std::size_t, LocalCorrelationProgramme::Vec&, double&) {};
    LocalCorrelationProgramme::Report report;
    try {
        report = LocalCorrelationProgramme::solve(y, step.H2, step.d2, Eigen::VectorXd::Constant(m, lowest),
                                                  Eigen::VectorXd::Constant(m, highest), none, 1e-12);
    } catch (const std::exception& e) {
        ZUR_LOG(DEBUG) << "local correlation fit " << step.b << ": the reference programme failed: " << e.what();
        return false;
    }
    if (report.status != LocalCorrelationProgramme::SOLVED && report.status != LocalCorrelationProgramme::NOT_CONVERGED)
        return false;
    const Eigen::VectorXd rows = step.PM2 * y;
    variances.resize(step.K);
    for (std::size_t i = 0; i < step.K; ++i) variances[i] = step.PUB(i, 0) + rows(static_cast<Eigen::Index>(i));
    return true;
}

// The index's local variance where each path is: interpolated between the
// strikes within the grid, the index's own local volatility at the path's
// level beyond it.
void UniversalPairLocalCorrelationCalibrationPricingFunction::computePathLocalVariances_(
    const FitStep& step, std::vector<double>& variances) const {
    variances.resize(step.N);
    for (std::size_t p = 0; p < step.N; ++p) variances[p] = indexLocalVariance_(step.timeIndex, step.indexValues[p]);
}

// The band of the index variance per strike that grid values within the
// model's own limits can give: the row PM2 of a strike is linear in the
// packed grid values, so its extremes over the box of the limits take each
// value at the end its coefficient favours (an infinite end where the model
// does not limit a value the row reads).
void UniversalPairLocalCorrelationCalibrationPricingFunction::computeModelReach_(const FitStep& step,
                                                                               std::vector<double>& lowestVariance,
                                                                               std::vector<double>& highestVariance) const {
    double lowest = 0.0, highest = 0.0;
    modelLimits_(lowest, highest);
    const double infinity = std::numeric_limits<double>::infinity();
    lowestVariance.assign(step.K, 0.0);
    highestVariance.assign(step.K, 0.0);
    for (std::size_t i = 0; i < step.K; ++i) {
        double low = step.PUB(i, 0), high = step.PUB(i, 0);
        for (std::size_t j = 0; j < step.m; ++j) {
            const double a = step.PM2(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j));
            if (a == 0.0) continue;
            const double atLowest = std::isinf(lowest) ? (a > 0.0 ? -infinity : infinity) : a * lowest;
            const double atHighest = std::isinf(highest) ? (a > 0.0 ? infinity : -infinity) : a * highest;
            low += std::min(atLowest, atHighest);
            high += std::max(atLowest, atHighest);
        }
        lowestVariance[i] = low;
        highestVariance[i] = high;
    }
}

// The bins of the step's strikes with the model's, the index's and the
// target's variances and the noise of the paths in each (see
// UniversalPairLocalCorrelationCalibrationVerdict).
std::vector<UniversalPairLocalCorrelationCalibrationVerdict::Bin>
UniversalPairLocalCorrelationCalibrationPricingFunction::formVerdictBins(
    const std::vector<double>& strikes, const std::vector<double>& mass, const std::vector<double>& model,
    const std::vector<double>& local, const std::vector<double>& programme, const std::vector<double>& indexValues,
    const std::vector<double>& pathVariance, const std::vector<double>& pathLocal) {
    typedef UniversalPairLocalCorrelationCalibrationVerdict Verdict;
    std::vector<Verdict::Bin> bins = Verdict::formBins(mass, kVerdictPaths);
    Verdict::averageBins(bins, strikes, mass, model, local, programme);
    Verdict::addPathNoise(bins, strikes, indexValues, pathVariance, pathLocal);
    return bins;
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::verdictThresholds(double& threshold,
                                                                                double& stepThreshold,
                                                                                std::size_t timePoints,
                                                                                std::size_t bins) {
    typedef UniversalPairLocalCorrelationCalibrationVerdict Verdict;
    // Every bin of every fitted step of the fit is one test, and so is every
    // step as a whole; each kind of test has half the false-alarm rate.
    const double fittedSteps = static_cast<double>(std::max<std::size_t>(timePoints, 3) - 2);
    threshold = bins == 0 ? 0.0
                          : Verdict::standardErrorsForMiss(fittedSteps * static_cast<double>(bins),
                                                           0.5 * kVerdictFalseAlarmRate);
    stepThreshold = bins == 0 ? 0.0 : Verdict::standardErrorsForMiss(fittedSteps, 0.5 * kVerdictFalseAlarmRate);
}

const UniversalPairLocalCorrelationCalibrationVerdict::Bin*
UniversalPairLocalCorrelationCalibrationPricingFunction::summariseVerdict(
    FitReport& report, const std::vector<UniversalPairLocalCorrelationCalibrationVerdict::Bin>& bins,
    const std::vector<double>& strikes) {
    typedef UniversalPairLocalCorrelationCalibrationVerdict Verdict;
    double squares = 0.0, judgedMass = 0.0;
    for (const Verdict::Bin& bin : bins) {
        squares += bin.mass * bin.miss * bin.miss;
        judgedMass += bin.mass;
    }
    report.calibrationError = judgedMass > 0.0 ? std::sqrt(squares / judgedMass) : 0.0;
    const Verdict::Bin* worst = nullptr;
    for (const Verdict::Bin& bin : bins) {
        if (!bin.missed) continue;
        if (report.missedStrikes == 0) report.missFrom = strikes[bin.from];
        report.missTo = strikes[bin.to];
        report.missedStrikes += bin.to + 1 - bin.from;
        if (bin.cause == Verdict::Bin::OUT_OF_REACH) ++report.outOfReachBins;
        if (bin.cause == Verdict::Bin::BOUNDS) ++report.boundBins;
        if (bin.cause == Verdict::Bin::FIT) ++report.withinReachBins;
        if (!worst || std::fabs(bin.miss) > std::fabs(worst->miss)) worst = &bin;
    }
    report.attained = report.missedStrikes == 0;
    report.outOfReach = report.outOfReachBins > 0;
    if (worst) {
        report.worstMiss = worst->miss;
        report.worstMissStrike = worst->strike;
    }
    return worst;
}

std::string UniversalPairLocalCorrelationCalibrationPricingFunction::describeMissCauses(
    const FitReport& report, std::size_t missedBins, std::size_t onLower, std::size_t onUpper, double lowerBound,
    double upperBound, bool referenceSolved) {
    std::ostringstream binding;
    if (onLower + onUpper > 0) {
        binding << "the bounds [" << lowerBound << ", " << upperBound << "] of the correlation function (" << onLower
                << " grid values on the lower, " << onUpper << " on the upper bound)";
        if (report.activeCuts > 0) binding << " and " << report.activeCuts << " positivity cuts";
    } else if (report.activeCuts > 0) {
        binding << report.activeCuts << " positivity cuts";
    } else {
        binding << "the bounds and positivity cuts";
    }
    const std::string reasons[3] = {
        binding.str() + " keep the fit from its target there: the programme within the model's own limits "
                        "reaches it (every correlation within [-1, 1], no positivity cuts)",
        "no correlation within the model's own limits (every correlation within [-1, 1]) reaches the target "
        "there: the index smile is out of the model's reach there",
        "the fit missed: the target lies within the model's reach there, but neither the fit nor the programme "
        "within the model's own limits" +
            std::string(referenceSolved ? "" : " (which could not be solved)") + " attains it"};
    const std::size_t counts[3] = {report.boundBins, report.outOfReachBins, report.withinReachBins};
    std::ostringstream cause;
    std::size_t kinds = 0;
    for (std::size_t c = 0; c < 3; ++c) kinds += counts[c] > 0 ? 1 : 0;
    for (std::size_t c = 0, said = 0; c < 3; ++c) {
        if (counts[c] == 0) continue;
        if (said++ > 0) cause << "; ";
        if (kinds > 1) cause << "at " << counts[c] << " of the " << missedBins << " missed bins, ";
        cause << reasons[c];
    }
    return cause.str();
}

// The bins of the step: the model's index variance per strike, PUB + PM
// beta, and the noise of the paths under the fitted correlation.
std::vector<UniversalPairLocalCorrelationCalibrationVerdict::Bin>
UniversalPairLocalCorrelationCalibrationPricingFunction::binFit_(FitStep& step) const {
    computeGfromBeta(step.g, step.beta, step.L);
    const Eigen::VectorXd fittedRows = step.PM2 * step.y;
    step.modelVariance.assign(step.K, 0.0);
    for (std::size_t i = 0; i < step.K; ++i)
        step.modelVariance[i] = step.PUB(i, 0) + fittedRows(static_cast<Eigen::Index>(i));
    computePathIndexVariances_(step, step.pathVariances);
    // The model must reprice the index: its local variance, or anything
    // between it and the target made up, where the defect is measured at
    // the step, by what the paths miss of the index's total variance beyond
    // their noise; never the target of a defect measured as it stands,
    // which carries the paths' noise.
    const std::vector<double>& accepted = params_.defectAtTheStep ? step.targetVariance : step.localVariance;
    return formVerdictBins(strikeGrid_.getGridPoints(), step.mass, step.modelVariance, step.localVariance, accepted,
                           step.indexValues, step.pathVariances, step.pathLocalVariance);
}

// What keeps the missed bins from their targets: the reference programme
// within the model's own limits and the model's reach per bin. Returns
// whether the reference programme was solved.
bool UniversalPairLocalCorrelationCalibrationPricingFunction::blameMisses_(
    const FitStep& step, std::vector<UniversalPairLocalCorrelationCalibrationVerdict::Bin>& bins, double threshold,
    double stepThreshold) const {
    typedef UniversalPairLocalCorrelationCalibrationVerdict Verdict;
    std::vector<double> referenceVariance, lowestVariance, highestVariance;
    const bool referenceSolved = solveReferenceProgramme_(step, referenceVariance);
    if (!referenceSolved) referenceVariance.clear();
    computeModelReach_(step, lowestVariance, highestVariance);
    Verdict::averageReach(bins, step.mass, lowestVariance, highestVariance);
    Verdict::blame(bins, step.mass, referenceVariance, threshold, stepThreshold);
    return referenceSolved;
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::traceBins_(
    const FitStep& step, const std::vector<UniversalPairLocalCorrelationCalibrationVerdict::Bin>& bins) const {
    typedef UniversalPairLocalCorrelationCalibrationVerdict Verdict;
    const std::vector<double>& strikes = strikeGrid_.getGridPoints();
    static const char* const causes[] = {"", ", missed: the bounds or cuts", ", missed: out of reach",
                                         ", missed within reach"};
    for (const Verdict::Bin& bin : bins) {
        ZUR_LOG(DEBUG) << "local correlation fit " << step.b << ": bin of strikes " << strikes[bin.from] << " to "
                       << strikes[bin.to] << ", " << bin.effectivePaths << " effective paths, model "
                       << bin.vol(bin.model) << " target " << bin.vol(bin.target) << " reach "
                       << bin.vol(bin.reachLow) << " to " << bin.vol(bin.reachHigh) << " reference "
                       << bin.vol(bin.reference) << ", " << bin.z << " standard errors (reference "
                       << bin.referenceZ << ")" << (bin.missed ? causes[bin.cause] : "");
    }
}

// The WARNING of a missed step: where, by how much at its worst bin, and
// what keeps the fit from its target, bin by bin: the caller's bounds (the
// grid values on a bound inside the model's limits) or the cuts where the
// reference programme clearly reaches it; the model's reach where no
// correlation within its limits gets there; otherwise the fit.
void UniversalPairLocalCorrelationCalibrationPricingFunction::warnOfMiss_(
    const FitStep& step, const UniversalPairLocalCorrelationCalibrationVerdict::Bin& worst, std::size_t missedBins,
    bool referenceSolved) const {
    const FitReport& report = step.report;
    double lowest = 0.0, highest = 0.0;
    modelLimits_(lowest, highest);
    std::size_t onLower = 0, onUpper = 0;
    for (std::size_t k = 0; k < step.m; ++k) {
        const double y = step.y(static_cast<Eigen::Index>(k));
        if (params_.lowerBound > lowest && y <= params_.lowerBound) ++onLower;
        if (params_.upperBound < highest && y >= params_.upperBound) ++onUpper;
    }
    const std::string cause = describeMissCauses(report, missedBins, onLower, onUpper, params_.lowerBound,
                                                 params_.upperBound, referenceSolved);
    ZUR_LOG(WARNING) << "the local correlation fit at time index " << step.timeIndex << " (t = " << report.time
                     << ") misses its target index local volatility beyond the noise of the paths at "
                     << report.missedStrikes << " strikes from " << report.missFrom << " to " << report.missTo
                     << ", by up to " << report.worstMiss << " volatility points at strike " << report.worstMissStrike
                     << " (model " << worst.vol(worst.model) << ", target " << worst.vol(worst.target) << ", "
                     << std::fabs(worst.z) << " standard errors of the paths against " << report.missThreshold
                     << "; the step as a whole " << report.stepMiss << " against " << report.stepMissThreshold
                     << "), with " << report.activeBounds << " bounds and " << report.activeCuts
                     << " positivity cuts binding: " << cause;
}

// The model's index variance at each strike against the target, bin by bin
// and over the step (see UniversalPairLocalCorrelationCalibrationVerdict),
// what keeps the missed bins from their targets, and the record of the
// verdict in the step's report.
void UniversalPairLocalCorrelationCalibrationPricingFunction::judgeFit_(FitStep& step) const {
    typedef UniversalPairLocalCorrelationCalibrationVerdict Verdict;
    std::vector<Verdict::Bin> bins = binFit_(step);
    double threshold = 0.0, stepThreshold = 0.0, pooledZ = 0.0;
    verdictThresholds(threshold, stepThreshold, timeGrid_.size(), bins.size());
    const std::size_t missedBins = Verdict::judge(bins, threshold, stepThreshold, pooledZ);
    ZUR_LOG(DEBUG) << "local correlation fit " << step.b << ": average relative miss of the step " << pooledZ
                   << " standard errors, threshold " << stepThreshold << " (a bin's " << threshold << ")";
    const bool referenceSolved = missedBins > 0 && blameMisses_(step, bins, threshold, stepThreshold);

    FitReport& report = step.report;
    report.judgedBins = bins.size();
    report.atTheMoneyMiss =
        localCorrelationAtTheMoneyMiss(step.modelVariance, step.localVariance, step.mass, step.forward, strikeGrid_);
    report.missThreshold = threshold;
    report.stepMissThreshold = stepThreshold;
    report.stepMiss = pooledZ;
    traceBins_(step, bins);
    const Verdict::Bin* worst = summariseVerdict(report, bins, strikeGrid_.getGridPoints());
    report.timeIndex = step.timeIndex;
    report.time = timeGrid_[step.timeIndex];
    report.solverStatus = static_cast<std::int32_t>(step.programme.status);
    report.boundProjection = step.programme.boundProjection;
    report.cutViolation = step.programme.rowViolation;
    report.activeBounds = step.programme.activeBounds;
    report.activeCuts = step.programme.activeRows;
    report.correctionIterations = step.corrections;
    report.indefinitePaths = step.indefinitePaths;
    report.worstRelativeEigenvalue = step.worst;
    if (!report.attained) warnOfMiss_(step, *worst, missedBins, referenceSolved);
}


double UniversalPairLocalCorrelationCalibrationPricingFunction::firstSliceTime_() const {
    return sliceTimes_.empty() ? std::numeric_limits<double>::infinity() : sliceTimes_.front();
}

bool UniversalPairLocalCorrelationCalibrationPricingFunction::startAhead_(std::size_t timeIndex) const {
    const double expiry = firstSliceTime_();
    return timeIndex + 1 < timeGrid_.size() && timeGrid_[timeIndex] < expiry - 1e-10 &&
           expiry <= timeGrid_.back() + 1e-10;
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::addStartStep_(const FitStep& step,
                                                                           const std::vector<double>& modelVariance,
                                                                           const std::vector<double>& mass) {
    const std::size_t k = step.timeIndex;
    if (!startAhead_(k)) return;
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
// as the fitted steps' model variance is: a step of the first slice's
// verdict while its expiry lies ahead, and of the slices'.
void UniversalPairLocalCorrelationCalibrationPricingFunction::addUnfittedStep_(FitStep& step) {
    const bool start = !startReport_.judged && startAhead_(step.timeIndex);
    const bool slices = !sliceIndices_.empty() && step.timeIndex < sliceIndices_.back();
    if (!start && !slices) return;
    step.g = Matrix(step.L, step.L, 1.0);
    computePathIndexVariances_(step, step.pathVariances);
    if (slices) advanceSlices_(step, step.pathVariances);
    if (!start) return;
    Matrix pathVariances(step.N, 1), averages;
    for (std::size_t p = 0; p < step.N; ++p) pathVariances(p, 0) = step.pathVariances[p];
    std::vector<double> mass, model(step.K);
    multiplyPxQ(averages, mass, strikeGrid_, step.indexValues, pathVariances);
    for (std::size_t i = 0; i < step.K; ++i) model[i] = averages(i, 0);
    addStartStep_(step, model, mass);
}

// The at-the-money call to the end of the steps as the paths take them:
// each step lognormal at the model's index local variance where it starts
// (LocalVolatilityStepsImpliedVariance). Read where the paths that end at
// the money start each step (a bridge about the forward), the variance
// missed what a skew does to those paths: on an SSVI index (rho -0.6, eta
// 0.8) at 24 % at two months it said -0.24 points where fresh paths
// repriced -0.50.
double UniversalPairLocalCorrelationCalibrationPricingFunction::startVariance_() const {
    return LocalVolatilityStepsImpliedVariance::atTheMoney(startSteps_, strikeGrid_);
}

// The WARNING of a first slice not reached, judged at grid time `judged`:
// the steps before it as they are (one or two unfitted, fitted ones only
// where the grid has them before the expiry).
void UniversalPairLocalCorrelationCalibrationPricingFunction::warnStartMissed_(std::size_t judged) const {
    const StartReport& report = startReport_;
    const std::size_t unfitted = std::min<std::size_t>(judged, 2), fitted = judged - unfitted;
    std::ostringstream steps;
    steps << (unfitted == 2 ? "its first two grid steps (to t = " : "its first grid step (to t = ")
          << timeGrid_[unfitted] << (unfitted == 2 ? ") run" : ") runs") << " at the base correlation and ";
    if (fitted == 0)
        steps << "no fitted step comes before the expiry";
    else
        steps << (fitted == 1 ? "the fitted step" : "the " + std::to_string(fitted) + " fitted steps")
              << " before the expiry " << (fitted == 1 ? "does" : "do") << " not make up the difference";
    ZUR_LOG(WARNING) << "the local correlation fit does not reach the index's first slice (expiry t = "
                     << report.sliceTime << "): " << steps.str() << "; at t = " << report.time
                     << " the model's at-the-money volatility misses the index's by " << report.atTheMoneyMiss
                     << " volatility points (on the fit's paths " << report.pathsMiss << ", standard error "
                     << report.pathsStandardError
                     << "); put more grid times before it (more steps a year) or a base correlation nearer "
                        "the index's there";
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
    if (!report.reached) warnStartMissed_(step.timeIndex);
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
