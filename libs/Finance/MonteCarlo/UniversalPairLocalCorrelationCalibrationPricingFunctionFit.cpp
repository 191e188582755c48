// The per-step fit of the local-correlation calibration: the step's paths,
// the programme over the packed grid values, its positivity cuts and the
// corrective solves. The verdict, the record of the step and the constituent
// processes have units of their own beside this one.
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationFitStep.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/Optimization/ActiveSetQuadraticProgramming.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

namespace {

typedef UniversalPairLocalCorrelationCalibrationPricingFunction LocalCorrelationFit;

// A number as "%.*g" with 17 significant digits.
std::string localCorrelationExactText(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", 17, x);
    return text;
}

// The packed position of grid position (a, b): the lower triangle row by row.
std::size_t localCorrelationPacked(std::size_t a, std::size_t b) {
    return a >= b ? a * (a + 1) / 2 + b : b * (b + 1) / 2 + a;
}

// The positivity cuts z_r' rho(G) z_r >= 0.01 z_r' z_r, one per direction
// z_r (entries r n to r n + n - 1 of the directions) on path paths[r], as
// rows of the packed programme: row r is the packed form of buildZandMZ's MZ
// row and its offset ZBZ - 0.01 ZZ. A path may carry several cuts. The rows
// before `built` are those the storage holds from the last solve of the
// step, which the new rows extend. A row has entries only at the packed grid positions of its
// constituents' hat decompositions (a few dozen of the L (L + 1) / 2, as the
// moneyness of the constituents lies close together), so the rows are kept
// sparse: every evaluation of all cuts and every row formed costs a few
// dozen look-ups per path. The rows live in the calibration's storage,
// which the cuts of each solve refill (one cuts object at a time).
class LocalCorrelationCuts {
public:
    LocalCorrelationCuts(const std::vector<double>& directions, const std::vector<std::size_t>& paths,
                         const LocalCorrelationFit::Matrix& states, const LocalCorrelationFit::Matrix& A,
                         const LocalCorrelationFit::Matrix& B, const std::vector<double>& F,
                         const LocalCorrelationFit::Grid1D& grid, double boundSize, std::size_t built,
                         LocalCorrelationFit::CutRows& storage)
        : L_(grid.size()), n_(A.size1()), rows_(paths.size()), storage_(storage) {
        ZUR_REQUIRE(directions.size() == rows_ * n_,
                    "Error: " << directions.size() << " direction entries for " << rows_ << " cuts of " << n_
                              << " constituents");
        const std::uint64_t v = LocalCorrelationFit::computeNumberOfConstituentProcessValues(states.size2(), n_);
        takePairCoefficients(A, B);
        left_.resize(n_);
        right_.resize(n_);
        leftAt_.resize(n_);
        rightAt_.resize(n_);
        zLeft_.resize(n_);
        zRight_.resize(n_);
        at_.assign(L_, 0);
        reached_.assign(L_, 0);
        if (built == 0 || storage_.start.size() != built + 1) built = 0;
        prepareStorage(built);
        const std::vector<double>& points = grid.getGridPoints();
        for (std::size_t r = built; r < rows_; ++r) {
            const std::size_t p = paths[r];
            const double* z = directions.data() + r * n_;
            double zbz = 0.0, zz = 0.0, size = 0.0;
            std::size_t lowest = L_, highest = 0;
            for (std::size_t i = 0; i < n_; ++i) {
                std::uint64_t node = 0;
                double w = 1.0;
                LocalCorrelationFit::computeFirstNonVanishingDecompositionFunction(node, w, states(p, i * v) / F[i],
                                                                                   points);
                left_[i] = static_cast<std::uint32_t>(node);
                right_[i] = static_cast<std::uint32_t>(std::min<std::size_t>(node + 1, L_ - 1));
                reached_[left_[i]] = reached_[right_[i]] = 1;
                lowest = std::min<std::size_t>(lowest, left_[i]);
                highest = std::max<std::size_t>(highest, right_[i]);
                zLeft_[i] = z[i] * w;
                zRight_[i] = z[i] * (1.0 - w);
                zz += z[i] * z[i];
                const double* bi = &B(i, 0);  // row-major
                const double* di = &difference_[i * n_];
                for (std::size_t j = 0; j < n_; ++j) {
                    const double zizj = z[i] * z[j];
                    zbz += bi[j] * zizj;
                    size += std::fabs(di[j] * zizj);
                }
            }
            storage_.offset[r] = zbz - LocalCorrelationFit::kCutMargin * zz;
            storage_.scale[r] = std::fabs(storage_.offset[r]) + size * boundSize;
            collectReachedNodes(lowest, highest);
            appendRowEntries();
        }
    }

    LocalCorrelationProgramme::Rows rows() const {
        LocalCorrelationProgramme::Rows rows;
        rows.count = rows_;
        rows.scale = storage_.scale;
        rows.values = [this](const LocalCorrelationProgramme::Vec& x, LocalCorrelationProgramme::Vec& values) {
            values.resize(static_cast<Eigen::Index>(rows_));
            for (std::size_t r = 0; r < rows_; ++r) values(static_cast<Eigen::Index>(r)) = value(x.data(), r);
        };
        rows.norms = storage_.norm;
        rows.someValues = [this](const LocalCorrelationProgramme::Vec& x, const std::vector<std::size_t>& which,
                                 LocalCorrelationProgramme::Vec& values) {
            for (std::size_t r : which) values(static_cast<Eigen::Index>(r)) = value(x.data(), r);
        };
        rows.row = [this](std::size_t r, LocalCorrelationProgramme::Vec& a, double& b) {
            a.setZero(static_cast<Eigen::Index>(L_ * (L_ + 1) / 2));
            for (std::size_t k = storage_.start[r]; k < storage_.start[r + 1]; ++k)
                a(static_cast<Eigen::Index>(storage_.index[k])) = storage_.coefficient[k];
            b = storage_.offset[r];
        };
        return rows;
    }

    const std::vector<double>& offsets() const { return storage_.offset; }

private:
    // The value of row r at the packed grid values y.
    double value(const double* y, std::size_t r) const {
        const std::uint32_t* index = storage_.index.data();
        const double* coefficient = storage_.coefficient.data();
        double sum = storage_.offset[r];
        for (std::size_t k = storage_.start[r]; k < storage_.start[r + 1]; ++k) sum += coefficient[k] * y[index[k]];
        return sum;
    }

    // The pair coefficients D = A - B; the pairs (i, j) and (j, i) meet at
    // the same packed positions, so each unordered pair counts once with
    // D_ij + D_ji.
    void takePairCoefficients(const LocalCorrelationFit::Matrix& A, const LocalCorrelationFit::Matrix& B) {
        difference_.assign(n_ * n_, 0.0);
        pair_.assign(n_ * n_, 0.0);
        for (std::size_t i = 0; i < n_; ++i)
            for (std::size_t j = 0; j < n_; ++j) difference_[i * n_ + j] = A(i, j) - B(i, j);
        for (std::size_t i = 0; i < n_; ++i)
            for (std::size_t j = i; j < n_; ++j)
                pair_[i * n_ + j] =
                    i == j ? difference_[i * n_ + i] : difference_[i * n_ + j] + difference_[j * n_ + i];
    }

    // Keeps the first `built` rows of the storage (all of them afresh when
    // 0) and sizes it for rows_ rows. Rows added to those kept grow the
    // storage as they come: a reserve for all rows would copy it every
    // time a few are added.
    void prepareStorage(std::size_t built) {
        const std::size_t m = L_ * (L_ + 1) / 2;
        if (built == 0) {
            storage_.start.assign(1, 0);
            storage_.index.clear();
            storage_.coefficient.clear();
            storage_.start.reserve(rows_ + 1);
            storage_.index.reserve(rows_ * std::min<std::size_t>(m, 32));
            storage_.coefficient.reserve(rows_ * std::min<std::size_t>(m, 32));
        }
        storage_.offset.resize(rows_);
        storage_.scale.resize(rows_);
        storage_.norm.resize(rows_);
    }

    // The grid nodes the row reaches (marked in reached_ between lowest and
    // highest), in increasing order, with their places; the marks cleared.
    void collectReachedNodes(std::size_t lowest, std::size_t highest) {
        nodes_.clear();
        for (std::size_t node = lowest; node <= highest; ++node)
            if (reached_[node]) {
                reached_[node] = 0;
                at_[node] = nodes_.size();
                nodes_.push_back(static_cast<std::uint32_t>(node));
            }
        for (std::size_t i = 0; i < n_; ++i) {
            leftAt_[i] = at_[left_[i]];
            rightAt_[i] = at_[right_[i]];
        }
    }

    // Every pair value spread onto the four node pairs of its hat
    // decompositions, summed in a lower-triangular accumulator over the
    // reached nodes, and appended as the row's packed entries.
    void appendRowEntries() {
        const std::size_t k = nodes_.size();
        sum_.assign(k * k, 0.0);
        const auto add = [&](std::size_t a, std::size_t b, double value) {
            sum_[a >= b ? a * k + b : b * k + a] += value;
        };
        for (std::size_t i = 0; i < n_; ++i)
            for (std::size_t j = i; j < n_; ++j) {
                const double c = pair_[i * n_ + j];
                if (c == 0.0) continue;
                add(leftAt_[i], leftAt_[j], c * zLeft_[i] * zLeft_[j]);
                add(rightAt_[i], leftAt_[j], c * zRight_[i] * zLeft_[j]);
                add(leftAt_[i], rightAt_[j], c * zLeft_[i] * zRight_[j]);
                add(rightAt_[i], rightAt_[j], c * zRight_[i] * zRight_[j]);
            }
        double norm = 0.0;
        for (std::size_t a = 0; a < k; ++a)
            for (std::size_t b = 0; b <= a; ++b) {
                const double value = sum_[a * k + b];
                if (value == 0.0) continue;
                storage_.index.push_back(static_cast<std::uint32_t>(localCorrelationPacked(nodes_[a], nodes_[b])));
                storage_.coefficient.push_back(value);
                norm += value * value;
            }
        storage_.norm[storage_.start.size() - 1] = std::sqrt(norm);
        storage_.start.push_back(storage_.index.size());
    }

    std::size_t L_, n_, rows_;
    LocalCorrelationFit::CutRows& storage_;
    // The scratch of the rows formed: pair coefficients, each
    // constituent's bracketing nodes, their places among the reached nodes
    // and the direction's parts on them.
    std::vector<double> difference_, pair_, zLeft_, zRight_, sum_;
    std::vector<std::uint32_t> left_, right_, nodes_;
    std::vector<std::size_t> at_, leftAt_, rightAt_;
    std::vector<char> reached_;
};


// The directions of the cuts of the sampled paths r stride (rows r of the
// minimal vectors): path list and directions, n per path.
void localCorrelationBaseCuts(std::vector<std::size_t>& paths, std::vector<double>& directions,
                              const LocalCorrelationFit::Matrix& minimal, std::size_t pathCount, std::size_t stride) {
    const std::size_t rows = std::min<std::size_t>(pathCount / stride, minimal.size1());
    const std::size_t n = minimal.size2();
    paths.resize(rows);
    directions.resize(rows * n);
    for (std::size_t r = 0; r < rows; ++r) {
        paths[r] = r * stride;
        for (std::size_t j = 0; j < n; ++j) directions[r * n + j] = minimal(r, j);
    }
}

}  // namespace

void UniversalPairLocalCorrelationCalibrationPricingFunction::updateFwd(const Matrix& state, std::size_t timeIndex,
                                                                       const Matrix&) {
    ZUR_REQUIRE(static_cast<std::int64_t>(timeIndex) > lastTimeIndex_,
                "Error: incorrect order when calling updateFwd() " << lastTimeIndex_ << " " << timeIndex);
    ZUR_REQUIRE(timeIndex < timeGrid_.size() && timeIndex < gByStep_.size(),
                "Error: time index " << timeIndex << " outside the time grid of " << timeGrid_.size()
                                     << " points (is the calibration initialised?)");
    FitStep step(comingStepState_(state, timeIndex), timeIndex);
    prepareStep_(step);
    if (step.b < 2) {
        if (!startReport_.judged && timeGrid_[timeIndex] >= firstSliceTime_() - 1e-10) {
            measureSmile_(step);
            judgeStart_(step);
        }
        addUnfittedStep_(step);
        gByStep_[timeIndex] = Matrix(step.L, step.L, 1.0);
        if (performanceBasket_) pathWeights_.swap(step.weights);
        if (params_.useWindowAveragedSpots) averagedSpots_->swap(step.averaged);
        lastTimeIndex_ = step.b;
        return;
    }
    generator_->getG(timeIndex);  // the generator must hold a function for this step
    measureSmile_(step);
    if (!startReport_.judged && timeGrid_[timeIndex] >= firstSliceTime_() - 1e-10) judgeStart_(step);
    if (params_.defectAtTheStep) updateDefect_(step);
    assembleProgramme_(step);
    step.setUp = FitStep::Clock::now();
    step.fittedSteps = fittedSteps_;
    if (step.fittedSteps == 203 && debugFilesOn_()) writeProgrammeFiles_(step);
    ++step.fittedSteps;
    settlePositivity_(step);
    step.settled = FitStep::Clock::now();
    judgeFit_(step);
    if (!startReport_.judged) addStartStep_(step, step.modelVariance, step.mass);
    advanceSlices_(step, step.pathVariances);
    step.judged = FitStep::Clock::now();
    if (!params_.defectAtTheStep) updateDefect_(step);
    traceStep_(step);
    recordStep_(step);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::prepareStep_(FitStep& step) const {
    const Matrix& state = step.state;
    step.n = constituents_.size();
    step.v = computeNumberOfConstituentProcessValues(state.size2(), step.n);
    ZUR_REQUIRE(step.v > 2, "we need spot,var and total dividends per underlying for "
                                << step.n << " udls, but found only " << step.v << " values");
    step.N = state.size1();
    ZUR_REQUIRE(step.N == pathWeights_.size1() && step.N == averagedSpots_->size1(),
                "Error: #paths " << step.N << " != #paths of the calibration " << pathWeights_.size1());
    step.L = moneynessGrid().size();
    step.K = strikeGrid_.size();
    step.q = step.L * step.L;
    step.m = step.L * (step.L + 1) / 2;

    if (localCorrelationLogs(DEBUG)) {
        std::ostringstream forwards;
        forwards.precision(20);
        for (std::size_t c = 0; c < step.n; ++c) {
            double sum = 0.0;
            for (std::size_t p = 0; p < step.N; ++p) sum += state(p, c * step.v);
            forwards << " " << sum / static_cast<double>(step.N);
        }
        ZUR_LOG(DEBUG) << "local correlation fit " << step.b << ": constituent forwards" << forwards.str();
    }
    if (performanceBasket_) {
        step.weights = pathWeights_;
        updateIndexWeightsForPerformanceBasket(step.weights, state, constituents_);
    }
    computeIndexValues(step.indexValues, state, performanceBasket_ ? step.weights : pathWeights_);
    computeSimulatedIndexForward(step.simulatedForward, step.standardError, step.indexValues);
    step.forward = indexForwards_[step.timeIndex];
    step.dividends = indexDividends_[step.timeIndex];
    ZUR_LOG(DEBUG) << "local correlation fit " << step.b << ": index forward " << step.forward << " simulated "
                   << step.simulatedForward << " stdError " << step.standardError;
    if (params_.useWindowAveragedSpots) {
        step.averaged = *averagedSpots_;
        updateWindowAveragedSpots(step.averaged, state, timeGrid_, step.timeIndex, params_.averagingDecay);
    }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::assembleProgramme_(FitStep& step) const {
    const std::size_t K = step.K, q = step.q, m = step.m, L = step.L, timeIndex = step.timeIndex;
    buildPUandPM(step.PUA, step.PUB, step.PUD, step.PM, step.mass, step.state, constituentDividends_[timeIndex],
                 performanceBasket_ ? step.weights : pathWeights_, generator_->corr0(), generator_->corr1(),
                 generator_->F(), moneynessGrid(), strikeGrid_, step.indexValues);
    computeFittingWeights(step.w, step.mass, indexDensity_[timeIndex], strikeGrid_, params_.fittingWeightExponent);
    // The paths beyond the strike grid lie on its end nodes: there the
    // targets hold each path to the index's own local volatility at its
    // level, so that the end nodes ask for what their paths need.
    const std::vector<double>& strikes = strikeGrid_.getGridPoints();
    std::vector<double> levels, nodeVariances(K);
    computeSquaredIndexLevels(levels, step.mass, step.indexValues, strikes);
    computePathLocalVariances_(step, step.pathLocalVariance);
    for (std::size_t i = 0; i < K; ++i) {
        const double lv = indexLocalVol_(timeIndex, i) * strikes[i];
        nodeVariances[i] = lv * lv;
    }
    computeEndNodeAverages(step.localVariance, nodeVariances, step.mass, step.indexValues, strikes,
                           step.pathLocalVariance);
    computeDefectShift_(step, levels);
    step.target.assign(K, 0.0);
    step.targetVariance.assign(K, 0.0);
    for (std::size_t i = 0; i < K; ++i) {
        step.targetVariance[i] = step.defectShift[i] + step.localVariance[i];
        if (std::fabs(step.PUB(i, 0)) > 0.0) step.target[i] = (step.targetVariance[i] - step.PUB(i, 0)) * step.w[i];
    }
    const bool prior = !previousBeta_.empty();
    ZUR_REQUIRE(!prior || previousBeta_.size() == q,
                "Error: #previous solution " << previousBeta_.size() << " != L*L = " << q);

    // The programme over the packed grid values y (G = E y) at once:
    // C2 = E'(penaltyWeight P + PM' W PM + priorWeight I) E and d2 = E'(-PM' t
    // - priorWeight beta_prev), the reduction of the full programme without
    // forming it.
    std::vector<std::size_t> packed(q);
    for (std::size_t a = 0; a < L; ++a)
        for (std::size_t c = 0; c < L; ++c) packed[a * L + c] = localCorrelationPacked(a, c);
    const Eigen::Index rows = static_cast<Eigen::Index>(K), columns = static_cast<Eigen::Index>(m);
    Eigen::MatrixXd& PM2 = step.PM2;
    PM2 = Eigen::MatrixXd::Zero(rows, columns);
    for (std::size_t i = 0; i < K; ++i)
        for (std::size_t j = 0; j < q; ++j)
            PM2(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(packed[j])) += step.PM(i, j);
    Eigen::VectorXd sqrtW(rows), t(rows);
    for (std::size_t i = 0; i < K; ++i) {
        sqrtW(static_cast<Eigen::Index>(i)) = std::sqrt(std::max(step.w[i], 0.0));
        t(static_cast<Eigen::Index>(i)) = step.target[i];
    }
    const Eigen::MatrixXd WPM2 = sqrtW.asDiagonal() * PM2;
    step.H2 = Eigen::MatrixXd::Zero(columns, columns);
    step.H2.selfadjointView<Eigen::Lower>().rankUpdate(WPM2.transpose());
    step.H2.triangularView<Eigen::StrictlyUpper>() = step.H2.transpose();
    for (std::size_t r = 0; r < q; ++r)
        for (std::size_t c = 0; c < q; ++c)
            step.H2(static_cast<Eigen::Index>(packed[r]), static_cast<Eigen::Index>(packed[c])) +=
                params_.penaltyWeight * penaltyMatrix_(r, c);
    step.d2 = -(PM2.transpose() * t);
    if (prior) {
        for (std::size_t j = 0; j < q; ++j) {
            const Eigen::Index k = static_cast<Eigen::Index>(packed[j]);
            step.H2(k, k) += params_.priorWeight;
            step.d2(k) -= params_.priorWeight * previousBeta_[j];
        }
    }
    step.lower2 = Eigen::VectorXd::Constant(columns, params_.lowerBound);
    step.upper2 = Eigen::VectorXd::Constant(columns, params_.upperBound);
    step.boundSize = std::max({std::fabs(params_.lowerBound), std::fabs(params_.upperBound), 1.0});
    step.minimal = minimalVectors_;
    localCorrelationBaseCuts(step.cutPaths, step.cutDirections, step.minimal, step.N, params_.pathStride);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::solveProgramme_(FitStep& step) {
    const LocalCorrelationCuts cuts(step.cutDirections, step.cutPaths, step.state, generator_->corr0(),
                                    generator_->corr1(), generator_->F(), moneynessGrid(), step.boundSize,
                                    step.builtCuts, cutRows_);
    step.builtCuts = step.cutPaths.size();
    if (step.y.size() != static_cast<Eigen::Index>(step.m)) step.y = Eigen::VectorXd::Ones(static_cast<Eigen::Index>(step.m));
    LocalCorrelationProgramme::Report& programme = step.programme;
    try {
        if (!step.session)
            step.session.reset(new LocalCorrelationProgramme::Session(step.H2, step.d2, step.lower2, step.upper2, 1e-12));
        programme = step.session->solve(step.y, cuts.rows());
    } catch (const std::exception& e) {
        ZUR_THROW("Error: the local correlation fit at time index "
                  << step.timeIndex << " (penaltyType " << params_.penaltyType << ", penaltyWeight "
                  << params_.penaltyWeight << "): " << e.what());
    }
    ZUR_REQUIRE(programme.status != LocalCorrelationProgramme::INFEASIBLE,
                "Error: the local correlation fit at time index "
                    << step.timeIndex << ": its quadratic programme is infeasible, no grid values within ["
                    << params_.lowerBound << ", " << params_.upperBound
                    << "] keep the sampled correlation matrices positive (constraints violated by at least "
                    << programme.infeasibility << ")");
    // Running out of steps leaves the best point, which the step uses; any
    // other failure leaves no point to use.
    ZUR_REQUIRE(programme.status == LocalCorrelationProgramme::SOLVED ||
                    programme.status == LocalCorrelationProgramme::NOT_CONVERGED,
                "Error: the local correlation fit at time index "
                    << step.timeIndex << ": its quadratic programme ended "
                    << LocalCorrelationProgramme::statusName(programme.status));
    if (programme.status == LocalCorrelationProgramme::NOT_CONVERGED) {
        ZUR_LOG(WARNING) << "the local correlation fit at time index " << step.timeIndex
                         << ": its quadratic programme did not converge; the best point violates a positivity cut by "
                         << programme.rowViolation << " of its size";
    }
    std::vector<double> x(step.m);
    for (std::size_t k = 0; k < step.m; ++k) x[k] = step.y(static_cast<Eigen::Index>(k));
    expandSymmetry(step.beta, x, step.L);
    ZUR_LOG(DEBUG) << "local correlation fit " << step.b << ": programme "
                   << LocalCorrelationProgramme::statusName(programme.status) << ", " << programme.activeBounds
                   << " bounds and " << programme.activeRows << " of " << programme.workingRows
                   << " fetched cuts (of " << step.cutPaths.size() << ") active, " << programme.passes
                   << " evaluations of all cuts, " << programme.iterations << " dual steps, "
                   << programme.refinements << " refinements, " << programme.corrections
                   << " corrections, projection " << programme.boundProjection << ", cut violation "
                   << programme.rowViolation;
}

// The corrective solves: each adds a cut along the minimal vector of every
// sampled path still indefinite, keeping the cuts before, so that every
// direction found stays cut, and goes on from the last solution; the best
// solution (the least negative worst eigenvalue) is kept. Returns the number
// of corrective solves.
std::uint64_t UniversalPairLocalCorrelationCalibrationPricingFunction::correctPositivity_(
    FitStep& step, std::vector<std::size_t>& failing) {
    const std::size_t L = step.L;
    // The best solve is kept whole: its grid values, its reduced unknowns
    // (which the verdict reads) and its programme's report.
    std::vector<double> bestBeta = step.beta;
    Eigen::VectorXd bestY = step.y;
    double bestWorst = step.worst;
    std::size_t bestFailing = failing.size();
    LocalCorrelationProgramme::Report bestProgramme = step.programme;
    std::uint64_t k = 0;
    while (step.worst < 0.0 && k < params_.maxCorrectionIterations) {
        for (std::size_t p : failing) {
            const std::size_t row = p / params_.pathStride;
            step.cutPaths.push_back(p);
            for (std::size_t j = 0; j < step.n; ++j) step.cutDirections.push_back(step.minimal(row, j));
        }
        solveProgramme_(step);
        // Rows stay those of the paths r pathStride, whatever stride the check samples.
        step.worst = computeMinimalvectors(step.minimal, step.beta, L, step.state, *generator_,
                                           params_.iterationPathStride, "", params_.pathStride, nullptr, &failing,
                                           true, &step.checkedNodes);
        ZUR_LOG(DEBUG) << "local correlation fit " << step.b << ": corrective solve " << k << ", " << failing.size()
                       << " indefinite sampled paths, worst relative eigenvalue " << step.worst;
        ++k;
        if (step.worst > bestWorst) {
            bestWorst = step.worst;
            bestBeta = step.beta;
            bestY = step.y;
            bestProgramme = step.programme;
            bestFailing = failing.size();
        }
    }
    if (k > 0) {
        step.beta.swap(bestBeta);
        step.y.swap(bestY);
        step.worst = bestWorst;
        step.programme = bestProgramme;
    }
    step.indefinitePaths = step.worst < 0.0 ? bestFailing : 0;
    return k;
}

// The solve with the cuts of the directions kept from the last check, then
// corrective solves: each adds a cut along the minimal vector of every
// sampled path still indefinite, keeping the cuts before, so that every
// direction found stays cut; the best solution (the least negative worst
// eigenvalue) is kept.
void UniversalPairLocalCorrelationCalibrationPricingFunction::settlePositivity_(FitStep& step) {
    const std::size_t L = step.L;
    solveProgramme_(step);
    step.solved = FitStep::Clock::now();

    step.reports.folder = params_.debugFolder;
    step.reports.counter = repairReportCounter_;
    RepairReportFiles* reportFiles = debugFilesOn_() ? &step.reports : nullptr;
    const std::string label =
        "CheckCorrelation t=" + localCorrelationExactText(timeGrid_[step.timeIndex]) + " #misses ";
    std::vector<std::size_t> failing;
    step.worst = computeMinimalvectors(step.minimal, step.beta, L, step.state, *generator_, params_.pathStride, label,
                                       params_.pathStride, reportFiles, &failing, false, &step.checkedNodes);
    step.checked = FitStep::Clock::now();

    const std::uint64_t k = correctPositivity_(step, failing);
    step.corrections = k;
    if (step.worst < 0.0) {
        ZUR_LOG(WARNING) << "the local correlation fit at time index " << step.timeIndex
                         << " leaves indefinite correlation matrices on " << step.indefinitePaths
                         << " sampled paths after " << k << " corrective solves"
                         << (k == params_.maxCorrectionIterations
                                 ? ", stopped at the cap maxCorrectionIterations,"
                                 : "")
                         << " (worst relative eigenvalue " << step.worst
                         << "); the generator projects them to the nearest correlation matrix";
    }
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
