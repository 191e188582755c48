// The per-step fit of the local-correlation calibration: the programme over
// the packed grid values, its positivity cuts, the corrective solves and the
// record of the step.
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationVerdict.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"
#include "Numerics/Optimization/ActiveSetQuadraticProgramming.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

namespace {

typedef UniversalPairLocalCorrelationCalibrationPricingFunction LocalCorrelationFit;
typedef Numerics::Optimization::ActiveSetQuadraticProgramming LocalCorrelationProgramme;

// "%04d" of a number.
std::string localCorrelationFileNumber(const char* stem, std::uint64_t number) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%04llu.dat", stem, static_cast<unsigned long long>(number));
    return name;
}

// A number as "%.*g" with 17 significant digits.
std::string localCorrelationExactText(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", 17, x);
    return text;
}

bool localCorrelationLogs(TLogLevel level) { return level <= Log<Output2FILE>::messageLevel_; }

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
            const double* y = x.data();
            const std::uint32_t* index = storage_.index.data();
            const double* coefficient = storage_.coefficient.data();
            for (std::size_t r = 0; r < rows_; ++r) {
                double sum = storage_.offset[r];
                for (std::size_t k = storage_.start[r]; k < storage_.start[r + 1]; ++k) sum += coefficient[k] * y[index[k]];
                values(static_cast<Eigen::Index>(r)) = sum;
            }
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
    // 0) and sizes it for rows_ rows.
    void prepareStorage(std::size_t built) {
        const std::size_t m = L_ * (L_ + 1) / 2;
        if (built == 0) {
            storage_.start.assign(1, 0);
            storage_.index.clear();
            storage_.coefficient.clear();
        }
        storage_.start.reserve(rows_ + 1);
        storage_.index.reserve(rows_ * std::min<std::size_t>(m, 32));
        storage_.coefficient.reserve(rows_ * std::min<std::size_t>(m, 32));
        storage_.offset.resize(rows_);
        storage_.scale.resize(rows_);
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
        for (std::size_t a = 0; a < k; ++a)
            for (std::size_t b = 0; b <= a; ++b) {
                const double value = sum_[a * k + b];
                if (value == 0.0) continue;
                storage_.index.push_back(static_cast<std::uint32_t>(localCorrelationPacked(nodes_[a], nodes_[b])));
                storage_.coefficient.push_back(value);
            }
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

// The working data of one fitted step; the calibration takes over what it
// keeps in recordStep_.
struct UniversalPairLocalCorrelationCalibrationPricingFunction::FitStep {
    typedef std::chrono::steady_clock Clock;
    FitStep(const Matrix& s, std::size_t k) : state(s), timeIndex(k), b(static_cast<std::int64_t>(k)) {}

    const Matrix& state;
    const std::size_t timeIndex;
    const std::int64_t b;
    std::size_t n = 0, v = 0, N = 0, L = 0, K = 0, q = 0, m = 0;
    Clock::time_point start = Clock::now(), setUp, solved, checked, settled, judged;

    // The paths: index weights and averaged spots after this step (copies
    // of the calibration's when they change), the index values.
    Matrix weights, averaged;
    std::vector<double> indexValues;
    double simulatedForward = 0.0, standardError = 0.0, forward = 0.0, dividends = 0.0;

    // The programme: index rows, fitting weights w, the index's local
    // variance (LV K)^2 and the target variance with the defect term per
    // strike, the weighted target t, and the packed programme.
    Matrix PUA, PUB, PUD, PM;
    std::vector<double> mass, w, localVariance, targetVariance, target;
    std::vector<double> pathLocalVariance;  // the index's local variance of each path
    Eigen::MatrixXd PM2, H2;  // PM over the packed grid values
    Eigen::VectorXd d2, lower2, upper2;
    double boundSize = 1.0;

    // The solve: cuts (paths and directions, n per cut), the directions of
    // the sampled paths, the solution and its report.
    std::vector<std::size_t> cutPaths;
    std::vector<double> cutDirections;
    std::size_t builtCuts = 0;  // cut rows formed by the last solve
    Matrix minimal;
    Eigen::VectorXd y;
    std::vector<double> beta;
    // The programme's solves of the step: the corrective ones go on from
    // the last solution with the cuts added.
    std::unique_ptr<LocalCorrelationProgramme::Session> session;
    LocalCorrelationProgramme::Report programme;
    std::uint64_t corrections = 0;
    std::size_t indefinitePaths = 0;
    double worst = 0.0;
    std::uint64_t fittedSteps = 0;
    RepairReportFiles reports;

    // The verdict: the model's index variance per strike.
    std::vector<double> modelVariance;
    FitReport report;

    // The defect and the simulated smile.
    std::vector<double> simulatedVols, indexVols, defect;
    double indexAtmVariance = 0.0, simulatedAtmVariance = 0.0;

    Matrix g;
    std::shared_ptr<CorrelationModelLocalPairwise> model;
};

bool UniversalPairLocalCorrelationCalibrationPricingFunction::attained() const {
    for (const FitReport& report : fitReports_)
        if (!report.attained) return false;
    return true;
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::setConstituentProcesses(
    const std::vector<LocalVolProcess>& processes) {
    ZUR_REQUIRE(processes.empty() || processes.size() == constituents_.size(),
                "Error: " << processes.size() << " constituent processes for " << constituents_.size()
                          << " constituents");
    constituentProcesses_ = processes;
    if (std::none_of(constituentProcesses_.begin(), constituentProcesses_.end(),
                     [](const LocalVolProcess& process) { return static_cast<bool>(process); }))
        constituentProcesses_.clear();
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::setScenarioProcesses(
    const std::vector<std::shared_ptr<const PathGeneration::DiscretizedProcess> >& processes) {
    scenarioProcesses_ = processes;
}

// The process that tells the coming step's variance of each constituent: the
// one the host handed, otherwise that of the scenario the path generator
// runs (one process per constituent, in the order of the weights).
void UniversalPairLocalCorrelationCalibrationPricingFunction::varianceReaders_(
    std::vector<const PathGeneration::DiscretizedProcess*>& readers, std::uint64_t v) const {
    const std::size_t n = constituents_.size();
    readers.assign(n, nullptr);
    if (!scenarioProcesses_.empty()) {
        ZUR_REQUIRE(scenarioProcesses_.size() == n,
                    "Error: the scenario of the calibration has " << scenarioProcesses_.size() << " processes for "
                                                                  << n << " constituents");
        for (std::size_t j = 0; j < n; ++j) {
            const PathGeneration::DiscretizedProcess* process = scenarioProcesses_[j].get();
            ZUR_REQUIRE(process && process->stateDimension() == v,
                        "Error: the process of constituent " << constituents_[j] << " in the scenario of the "
                                                             << "calibration has " << (process ? process->stateDimension() : 0)
                                                             << " state values, not the " << v << " of every constituent");
            readers[j] = process;
        }
    }
    for (std::size_t j = 0; j < constituentProcesses_.size(); ++j)
        if (constituentProcesses_[j]) readers[j] = constituentProcesses_[j].get();
}

const UniversalPairLocalCorrelationCalibrationPricingFunction::Matrix&
UniversalPairLocalCorrelationCalibrationPricingFunction::comingStepState_(const Matrix& state,
                                                                         std::size_t timeIndex) {
    if (constituentProcesses_.empty() && scenarioProcesses_.empty()) return state;
    const std::size_t n = constituents_.size();
    const std::uint64_t v = computeNumberOfConstituentProcessValues(state.size2(), n);
    ZUR_REQUIRE(v >= 2, "Error: we need at least spot and vol per constituent, but found only " << v << " values ");
    std::vector<const PathGeneration::DiscretizedProcess*> readers;
    varianceReaders_(readers, v);
    for (std::size_t j = 0; j < n; ++j) {
        if (readers[j] == nullptr) continue;  // read as stored
        const std::vector<double>& times = readers[j]->timeGrid();
        ZUR_REQUIRE(times.size() == timeGrid_.size() && std::equal(times.begin(), times.end(), timeGrid_.begin()),
                    "Error: the " << (j < constituentProcesses_.size() && constituentProcesses_[j] ? "local-volatility " : "")
                                  << "process of constituent " << constituents_[j] << " has a time grid of " << times.size()
                        << " points other than the simulation's of " << timeGrid_.size());
    }
    // Allocated at the first step; every later step has the same shape.
    if (pointState_.size1() != state.size1() || pointState_.size2() != state.size2())
        pointState_.resize(state.size1(), state.size2(), false);
    std::copy(state.data().begin(), state.data().end(), pointState_.data().begin());
    for (std::size_t j = 0; j < n; ++j) {
        if (readers[j] == nullptr) continue;
        const std::size_t spot = j * v;
        for (std::size_t p = 0; p < state.size1(); ++p)
            pointState_(p, spot + 1) = readers[j]->comingStepVariance(timeIndex, &state(p, spot));
    }
    return pointState_;
}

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
        gByStep_[timeIndex] = Matrix(step.L, step.L, 1.0);
        if (performanceBasket_) pathWeights_.swap(step.weights);
        if (params_.useWindowAveragedSpots) averagedSpots_->swap(step.averaged);
        lastTimeIndex_ = step.b;
        return;
    }
    generator_->getG(timeIndex);  // the generator must hold a function for this step
    assembleProgramme_(step);
    step.setUp = FitStep::Clock::now();
    step.fittedSteps = fittedSteps_;
    if (step.fittedSteps == 203 && debugFilesOn_()) writeProgrammeFiles_(step);
    ++step.fittedSteps;
    settlePositivity_(step);
    step.settled = FitStep::Clock::now();
    judgeFit_(step);
    step.judged = FitStep::Clock::now();
    updateDefect_(step);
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
    step.target.assign(K, 0.0);
    step.targetVariance.assign(K, 0.0);
    for (std::size_t i = 0; i < K; ++i) {
        step.targetVariance[i] = varianceDefect_[i] * params_.defectWeight * levels[i] + step.localVariance[i];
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
                                           true);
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
                                       params_.pathStride, reportFiles, &failing);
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

// The model's index variance at each strike, PUB + PM beta, against the
// target, bin by bin (see UniversalPairLocalCorrelationCalibrationVerdict),
// and the record of the verdict in the step's report.
void UniversalPairLocalCorrelationCalibrationPricingFunction::judgeFit_(FitStep& step) const {
    typedef UniversalPairLocalCorrelationCalibrationVerdict Verdict;
    const std::size_t K = step.K;
    const std::vector<double>& strikes = strikeGrid_.getGridPoints();
    computeGfromBeta(step.g, step.beta, step.L);
    const Eigen::VectorXd fittedRows = step.PM2 * step.y;
    step.modelVariance.assign(K, 0.0);
    for (std::size_t i = 0; i < K; ++i)
        step.modelVariance[i] = step.PUB(i, 0) + fittedRows(static_cast<Eigen::Index>(i));

    std::vector<Verdict::Bin> bins = Verdict::formBins(step.mass, kVerdictPaths);
    Verdict::averageBins(bins, strikes, step.mass, step.modelVariance, step.localVariance, step.targetVariance);
    std::vector<double> pathVariances;
    computePathIndexVariances_(step, pathVariances);
    Verdict::addPathNoise(bins, strikes, step.indexValues, pathVariances, step.pathLocalVariance);
    // Every bin of every fitted step of the fit is one test, and so is every
    // step as a whole; each kind of test has half the false-alarm rate.
    const double fittedSteps = static_cast<double>(std::max<std::size_t>(timeGrid_.size(), 3) - 2);
    const double threshold =
        bins.empty() ? 0.0
                     : Verdict::standardErrorsForMiss(fittedSteps * static_cast<double>(bins.size()),
                                                      0.5 * kVerdictFalseAlarmRate);
    const double stepThreshold = bins.empty() ? 0.0 : Verdict::standardErrorsForMiss(fittedSteps, 0.5 * kVerdictFalseAlarmRate);
    double pooledZ = 0.0;
    const std::size_t missedBins = Verdict::judge(bins, threshold, stepThreshold, pooledZ);
    ZUR_LOG(DEBUG) << "local correlation fit " << step.b << ": average relative miss of the step " << pooledZ
                   << " standard errors, threshold " << stepThreshold << " (a bin's " << threshold << ")";
    bool referenceSolved = false;
    if (missedBins > 0) {
        std::vector<double> referenceVariance, lowestVariance, highestVariance;
        referenceSolved = solveReferenceProgramme_(step, referenceVariance);
        if (!referenceSolved) referenceVariance.clear();
        computeModelReach_(step, lowestVariance, highestVariance);
        Verdict::averageReach(bins, step.mass, lowestVariance, highestVariance);
        Verdict::blame(bins, step.mass, referenceVariance, threshold, stepThreshold);
    }

    FitReport& report = step.report;
    report.judgedBins = bins.size();
    report.missThreshold = threshold;
    report.stepMissThreshold = stepThreshold;
    report.stepMiss = pooledZ;
    double squares = 0.0, judgedMass = 0.0;
    for (const Verdict::Bin& bin : bins) {
        squares += bin.mass * bin.miss * bin.miss;
        judgedMass += bin.mass;
    }
    report.calibrationError = judgedMass > 0.0 ? std::sqrt(squares / judgedMass) : 0.0;
    const Verdict::Bin* worst = nullptr;
    static const char* const causes[] = {"", ", missed: the bounds or cuts", ", missed: out of reach",
                                         ", missed within reach"};
    for (const Verdict::Bin& bin : bins) {
        ZUR_LOG(DEBUG) << "local correlation fit " << step.b << ": bin of strikes " << strikes[bin.from] << " to "
                       << strikes[bin.to] << ", " << bin.effectivePaths << " effective paths, model "
                       << bin.vol(bin.model) << " target " << bin.vol(bin.target) << " reach "
                       << bin.vol(bin.reachLow) << " to " << bin.vol(bin.reachHigh) << " reference "
                       << bin.vol(bin.reference) << ", " << bin.z << " standard errors (reference "
                       << bin.referenceZ << ")" << (bin.missed ? causes[bin.cause] : "");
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
    if (report.attained) return;

    // What keeps the fit from its target, bin by bin: the caller's bounds
    // (the grid values on a bound inside the model's limits) or the cuts
    // where the reference programme clearly reaches it; the model's reach
    // where no correlation within its limits gets there; otherwise the fit.
    double lowest = 0.0, highest = 0.0;
    modelLimits_(lowest, highest);
    std::size_t onLower = 0, onUpper = 0;
    for (std::size_t k = 0; k < step.m; ++k) {
        const double y = step.y(static_cast<Eigen::Index>(k));
        if (params_.lowerBound > lowest && y <= params_.lowerBound) ++onLower;
        if (params_.upperBound < highest && y >= params_.upperBound) ++onUpper;
    }
    std::ostringstream binding;
    if (onLower + onUpper > 0) {
        binding << "the bounds [" << params_.lowerBound << ", " << params_.upperBound
                << "] of the correlation function (" << onLower << " grid values on the lower, " << onUpper
                << " on the upper bound)";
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
    ZUR_LOG(WARNING) << "the local correlation fit at time index " << step.timeIndex << " (t = " << report.time
                     << ") misses its target index local volatility beyond the noise of the paths at "
                     << report.missedStrikes << " strikes from " << report.missFrom << " to " << report.missTo
                     << ", by up to " << report.worstMiss << " volatility points at strike " << report.worstMissStrike
                     << " (model " << worst->vol(worst->model) << ", target " << worst->vol(worst->target) << ", "
                     << std::fabs(worst->z) << " standard errors of the paths against " << threshold
                     << "; the step as a whole " << pooledZ << " against " << stepThreshold << "), with "
                     << report.activeBounds << " bounds and " << report.activeCuts << " positivity cuts binding: "
                     << cause.str();
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::updateDefect_(FitStep& step) const {
    const std::size_t K = step.K, timeIndex = step.timeIndex;
    std::uint64_t first = 0, last = 0;
    computeSimulatedIndexImpliedVolatilities(step.simulatedVols, first, last, timeGrid_[timeIndex], step.indexValues,
                                             step.simulatedForward, step.forward, strikeGrid_, step.dividends);
    step.indexVols.resize(K);
    for (std::size_t i = 0; i < K; ++i) step.indexVols[i] = indexImpliedVol_(timeIndex, i);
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
    computeDefectImpliedVariance(step.defect, measured, step.indexVols, first, last, std::vector<double>(), 0.0, step.b,
                                 params_.maxDefectAveraging);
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
