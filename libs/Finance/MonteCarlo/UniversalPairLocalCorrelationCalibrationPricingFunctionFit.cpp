// The per-step fit of the local-correlation calibration: the programme over
// the packed grid values, its positivity cuts, the corrective solves and the
// record of the step.
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "Finance/Model/CorrelationModelLocalPairwise.h"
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

// The positivity cuts z_r' rho(G) z_r >= 0.01 z_r' z_r of the sampled paths
// (path r stride, z_r row r of the directions) as rows of the packed
// programme: row r is the packed form of buildZandMZ's MZ row and its offset
// ZBZ - 0.01 ZZ. A row has entries only at the packed grid positions of its
// constituents' hat decompositions (a few dozen of the L (L + 1) / 2, as the
// moneyness of the constituents lies close together), so the rows are kept
// sparse: every evaluation of all cuts and every row formed costs a few
// dozen look-ups per path. The rows live in the calibration's storage,
// which the cuts of each solve refill (one cuts object at a time).
class LocalCorrelationCuts {
public:
    LocalCorrelationCuts(const LocalCorrelationFit::Matrix& directions, const LocalCorrelationFit::Matrix& states,
                         const LocalCorrelationFit::Matrix& A, const LocalCorrelationFit::Matrix& B,
                         const std::vector<double>& F, const LocalCorrelationFit::Grid1D& grid, std::uint64_t stride,
                         double boundSize, LocalCorrelationFit::CutRows& storage)
        : L_(grid.size()), storage_(storage) {
        const std::size_t n = A.size1(), m = L_ * (L_ + 1) / 2;
        const std::uint64_t v = LocalCorrelationFit::computeNumberOfConstituentProcessValues(states.size2(), n);
        rows_ = std::min<std::size_t>(states.size1() / stride, directions.size1());
        ZUR_REQUIRE(directions.size2() == n || rows_ == 0,
                    "Error: we need exactly 1 data for Z but found " << directions.size2() / std::max<std::size_t>(n, 1)
                                                                      << " values ");
        // The pair coefficients D = A - B; the pairs (i, j) and (j, i) meet
        // at the same packed positions, so each unordered pair counts once
        // with D_ij + D_ji.
        std::vector<double> difference(n * n), pair(n * n, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) difference[i * n + j] = A(i, j) - B(i, j);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i; j < n; ++j)
                pair[i * n + j] = i == j ? difference[i * n + i] : difference[i * n + j] + difference[j * n + i];
        std::vector<std::uint32_t> left(n), right(n), nodes;
        std::vector<std::size_t> at(L_, 0), leftAt(n), rightAt(n);
        std::vector<char> reached(L_, 0);
        std::vector<double> zLeft(n), zRight(n), sum;
        storage_.start.assign(1, 0);
        storage_.start.reserve(rows_ + 1);
        storage_.index.clear();
        storage_.coefficient.clear();
        storage_.index.reserve(rows_ * std::min<std::size_t>(m, 32));
        storage_.coefficient.reserve(rows_ * std::min<std::size_t>(m, 32));
        storage_.offset.resize(rows_);
        storage_.scale.resize(rows_);
        const std::vector<double>& points = grid.getGridPoints();
        for (std::size_t r = 0; r < rows_; ++r) {
            const std::size_t p = r * stride;
            const double* z = &directions(r, 0);
            double zbz = 0.0, zz = 0.0, size = 0.0;
            std::size_t lowest = L_, highest = 0;
            for (std::size_t i = 0; i < n; ++i) {
                std::uint64_t node = 0;
                double w = 1.0;
                LocalCorrelationFit::computeFirstNonVanishingDecompositionFunction(node, w, states(p, i * v) / F[i],
                                                                                   points);
                left[i] = static_cast<std::uint32_t>(node);
                right[i] = static_cast<std::uint32_t>(std::min<std::size_t>(node + 1, L_ - 1));
                reached[left[i]] = reached[right[i]] = 1;
                lowest = std::min<std::size_t>(lowest, left[i]);
                highest = std::max<std::size_t>(highest, right[i]);
                zLeft[i] = z[i] * w;
                zRight[i] = z[i] * (1.0 - w);
                zz += z[i] * z[i];
                const double* bi = &B(i, 0);  // row-major
                const double* di = &difference[i * n];
                for (std::size_t j = 0; j < n; ++j) {
                    const double zizj = z[i] * z[j];
                    zbz += bi[j] * zizj;
                    size += std::fabs(di[j] * zizj);
                }
            }
            storage_.offset[r] = zbz - 0.01 * zz;
            storage_.scale[r] = std::fabs(storage_.offset[r]) + size * boundSize;
            // The grid nodes the row reaches, in increasing order, and a
            // lower-triangular accumulator over them.
            nodes.clear();
            for (std::size_t node = lowest; node <= highest; ++node)
                if (reached[node]) {
                    reached[node] = 0;
                    at[node] = nodes.size();
                    nodes.push_back(static_cast<std::uint32_t>(node));
                }
            const std::size_t k = nodes.size();
            for (std::size_t i = 0; i < n; ++i) {
                leftAt[i] = at[left[i]];
                rightAt[i] = at[right[i]];
            }
            sum.assign(k * k, 0.0);
            const auto add = [&](std::size_t a, std::size_t b, double value) {
                sum[a >= b ? a * k + b : b * k + a] += value;
            };
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i; j < n; ++j) {
                    const double c = pair[i * n + j];
                    if (c == 0.0) continue;
                    add(leftAt[i], leftAt[j], c * zLeft[i] * zLeft[j]);
                    add(rightAt[i], leftAt[j], c * zRight[i] * zLeft[j]);
                    add(leftAt[i], rightAt[j], c * zLeft[i] * zRight[j]);
                    add(rightAt[i], rightAt[j], c * zRight[i] * zRight[j]);
                }
            for (std::size_t a = 0; a < k; ++a)
                for (std::size_t b = 0; b <= a; ++b) {
                    const double value = sum[a * k + b];
                    if (value == 0.0) continue;
                    storage_.index.push_back(static_cast<std::uint32_t>(localCorrelationPacked(nodes[a], nodes[b])));
                    storage_.coefficient.push_back(value);
                }
            storage_.start.push_back(storage_.index.size());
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
    std::size_t L_, rows_ = 0;
    LocalCorrelationFit::CutRows& storage_;
};

}  // namespace

void UniversalPairLocalCorrelationCalibrationPricingFunction::updateFwd(const Matrix& state, std::size_t timeIndex,
                                                                       const Matrix&) {
    using Numerics::LinearAlgebra::writeMatlab;
    typedef std::chrono::steady_clock Clock;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    const std::int64_t b = static_cast<std::int64_t>(timeIndex);
    ZUR_REQUIRE(b > lastTimeIndex_, "Error: incorrect order when calling updateFwd() " << lastTimeIndex_ << " " << b);
    ZUR_REQUIRE(timeIndex < timeGrid_.size() && timeIndex < gByStep_.size(),
                "Error: time index " << timeIndex << " outside the time grid of " << timeGrid_.size()
                                     << " points (is the calibration initialised?)");
    const Clock::time_point t0 = Clock::now();
    const bool trace = localCorrelationLogs(DEBUG);

    const std::size_t n = constituents_.size();
    const std::uint64_t v = computeNumberOfConstituentProcessValues(state.size2(), n);
    ZUR_REQUIRE(v > 2, "we need spot,var and total dividends per underlying for " << n << " udls, but found only " << v
                                                                                  << " values");
    const std::size_t N = state.size1();
    ZUR_REQUIRE(N == pathWeights_.size1() && N == averagedSpots_->size1(),
                "Error: #paths " << N << " != #paths of the calibration " << pathWeights_.size1());

    if (trace) {
        std::ostringstream forwards;
        forwards.precision(20);
        for (std::size_t c = 0; c < n; ++c) {
            double sum = 0.0;
            for (std::size_t p = 0; p < N; ++p) sum += state(p, c * v);
            forwards << " " << sum / static_cast<double>(N);
        }
        ZUR_LOG(DEBUG) << "local correlation fit " << b << ": constituent forwards" << forwards.str();
    }

    // The step works on copies; the calibration takes them over at the end.
    Matrix weights;
    if (performanceBasket_) {
        weights = pathWeights_;
        updateIndexWeightsForPerformanceBasket(weights, state, constituents_);
    }
    const Matrix& stepWeights = performanceBasket_ ? weights : pathWeights_;
    std::vector<double> indexValues;
    computeIndexValues(indexValues, state, stepWeights);
    double simulatedForward = 0.0, standardError = 0.0;
    computeSimulatedIndexForward(simulatedForward, standardError, indexValues);
    const double forward = indexForwards_[timeIndex], dividends = indexDividends_[timeIndex];
    ZUR_LOG(DEBUG) << "local correlation fit " << b << ": index forward " << forward << " simulated "
                   << simulatedForward << " stdError " << standardError;
    Matrix averaged;
    if (params_.useWindowAveragedSpots) {
        averaged = *averagedSpots_;
        updateWindowAveragedSpots(averaged, state, timeGrid_, timeIndex, params_.averagingDecay);
    }
    const std::size_t L = moneynessGrid().size();

    if (b < 2) {
        gByStep_[timeIndex] = Matrix(L, L, 1.0);
        if (performanceBasket_) pathWeights_.swap(weights);
        if (params_.useWindowAveragedSpots) averagedSpots_->swap(averaged);
        lastTimeIndex_ = b;
        return;
    }

    generator_->getG(timeIndex);  // the generator must hold a function for this step
    const Matrix& A = generator_->corr0();
    const Matrix& B = generator_->corr1();
    const std::vector<double>& F = generator_->F();
    const Grid1D& moneyness = moneynessGrid();
    const std::size_t K = strikeGrid_.size(), q = L * L, m = L * (L + 1) / 2;
    Matrix PUA, PUB, PUD, PM;
    std::vector<double> mass;
    buildPUandPM(PUA, PUB, PUD, PM, mass, state, constituentDividends_[timeIndex], stepWeights, A, B, F, moneyness,
                 strikeGrid_, indexValues);

    std::vector<double> w;
    computeFittingWeights(w, mass, indexDensity_[timeIndex], strikeGrid_, params_.fittingWeightExponent);
    std::vector<double> target(K, 0.0), localVariance(K, 0.0);
    for (std::size_t i = 0; i < K; ++i) {
        const double lv = indexLocalVol_(timeIndex, i) * strikeGrid_[i];
        localVariance[i] = lv * lv;
        if (std::fabs(PUB(i, 0)) > 0.0)
            target[i] = (varianceDefect_[i] * params_.defectWeight * strikeGrid_[i] * strikeGrid_[i] +
                         localVariance[i] - PUB(i, 0)) *
                        w[i];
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
    Eigen::MatrixXd PM2 = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(K), static_cast<Eigen::Index>(m));
    for (std::size_t i = 0; i < K; ++i)
        for (std::size_t j = 0; j < q; ++j) PM2(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(packed[j])) += PM(i, j);
    Eigen::VectorXd sqrtW(static_cast<Eigen::Index>(K)), t(static_cast<Eigen::Index>(K));
    for (std::size_t i = 0; i < K; ++i) {
        sqrtW(static_cast<Eigen::Index>(i)) = std::sqrt(std::max(w[i], 0.0));
        t(static_cast<Eigen::Index>(i)) = target[i];
    }
    const Eigen::MatrixXd WPM2 = sqrtW.asDiagonal() * PM2;
    Eigen::MatrixXd H2 = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(m), static_cast<Eigen::Index>(m));
    H2.selfadjointView<Eigen::Lower>().rankUpdate(WPM2.transpose());
    H2.triangularView<Eigen::StrictlyUpper>() = H2.transpose();
    for (std::size_t r = 0; r < q; ++r)
        for (std::size_t c = 0; c < q; ++c)
            H2(static_cast<Eigen::Index>(packed[r]), static_cast<Eigen::Index>(packed[c])) +=
                params_.penaltyWeight * penaltyMatrix_(r, c);
    Eigen::VectorXd d2 = -(PM2.transpose() * t);
    if (prior) {
        for (std::size_t j = 0; j < q; ++j) {
            const Eigen::Index k = static_cast<Eigen::Index>(packed[j]);
            H2(k, k) += params_.priorWeight;
            d2(k) -= params_.priorWeight * previousBeta_[j];
        }
    }
    const Eigen::VectorXd lower2 = Eigen::VectorXd::Constant(static_cast<Eigen::Index>(m), params_.lowerBound);
    const Eigen::VectorXd upper2 = Eigen::VectorXd::Constant(static_cast<Eigen::Index>(m), params_.upperBound);
    const double boundSize = std::max({std::fabs(params_.lowerBound), std::fabs(params_.upperBound), 1.0});
    const Clock::time_point tSetUp = Clock::now();

    std::uint64_t fittedSteps = fittedSteps_;
    Matrix minimal = minimalVectors_;
    if (fittedSteps == 203 && debugFilesOn_()) {
        // The programme files of the 204th fitted step, in the full form.
        Matrix ZAZ, ZBZ, ZZ, MZ, C2, M2, H(q, q, 0.0);
        std::vector<double> offsets, linear(q, 0.0), d2Full, lower2Full, upper2Full;
        buildZandMZ(ZAZ, ZBZ, ZZ, MZ, minimal, state, A, B, F, moneyness, params_.pathStride);
        offsets.resize(ZBZ.size1());
        for (std::size_t r = 0; r < offsets.size(); ++r) offsets[r] = ZBZ(r, 0) - 0.01 * ZZ(r, 0);
        for (std::size_t r = 0; r < q; ++r) {
            for (std::size_t c = 0; c < q; ++c) {
                double sum = params_.penaltyWeight * penaltyMatrix_(r, c);
                for (std::size_t i = 0; i < K; ++i) sum += PM(i, r) * w[i] * PM(i, c);
                H(r, c) = sum;
            }
            if (prior) H(r, r) += params_.priorWeight;
            for (std::size_t i = 0; i < K; ++i) linear[r] -= PM(i, r) * target[i];
            if (prior) linear[r] -= params_.priorWeight * previousBeta_[r];
        }
        eliminateSymmetryConstraints(C2, d2Full, M2, lower2Full, upper2Full, H, linear, MZ,
                                     std::vector<double>(q, params_.lowerBound),
                                     std::vector<double>(q, params_.upperBound), L);
        writeDebugFile_(localCorrelationFileNumber("C2", fittedSteps), [&](std::ostream& os) { writeMatlab(os, C2); });
        writeDebugFile_(localCorrelationFileNumber("d2", fittedSteps),
                        [&](std::ostream& os) { writeMatlab(os, d2Full, false); });
        writeDebugFile_(localCorrelationFileNumber("M2", fittedSteps), [&](std::ostream& os) { writeMatlab(os, M2); });
        writeDebugFile_(localCorrelationFileNumber("bl2", fittedSteps),
                        [&](std::ostream& os) { writeMatlab(os, lower2Full, false); });
        writeDebugFile_(localCorrelationFileNumber("bu2", fittedSteps),
                        [&](std::ostream& os) { writeMatlab(os, upper2Full, false); });
        writeDebugFile_(localCorrelationFileNumber("b", fittedSteps),
                        [&](std::ostream& os) { writeMatlab(os, offsets, false); });
    }
    ++fittedSteps;

    // One solve of the packed programme with the cuts of the current
    // directions; an infeasible programme stops the step.
    Eigen::VectorXd y = Eigen::VectorXd::Ones(static_cast<Eigen::Index>(m));
    std::vector<double> x(m), beta;
    LocalCorrelationProgramme::Report programme;
    const auto solve = [&]() {
        const LocalCorrelationCuts cuts(minimal, state, A, B, F, moneyness, params_.pathStride, boundSize, cutRows_);
        try {
            programme = LocalCorrelationProgramme::solve(y, H2, d2, lower2, upper2, cuts.rows(), 1e-12);
        } catch (const std::exception& e) {
            ZUR_THROW("Error: the local correlation fit at time index "
                      << timeIndex << " (penaltyType " << params_.penaltyType << ", penaltyWeight "
                      << params_.penaltyWeight << "): " << e.what());
        }
        ZUR_REQUIRE(programme.status != LocalCorrelationProgramme::INFEASIBLE,
                    "Error: the local correlation fit at time index "
                        << timeIndex << ": its quadratic programme is infeasible, no grid values within ["
                        << params_.lowerBound << ", " << params_.upperBound
                        << "] keep the sampled correlation matrices positive (constraints violated by at least "
                        << programme.infeasibility << ")");
        if (programme.status == LocalCorrelationProgramme::NOT_CONVERGED) {
            ZUR_LOG(WARNING) << "the local correlation fit at time index " << timeIndex
                             << ": its quadratic programme did not converge; the best point violates a positivity cut "
                                "by "
                             << programme.rowViolation << " of its size";
        }
        for (std::size_t k = 0; k < m; ++k) x[k] = y(static_cast<Eigen::Index>(k));
        expandSymmetry(beta, x, L);
        ZUR_LOG(DEBUG) << "local correlation fit " << b << ": programme "
                       << LocalCorrelationProgramme::statusName(programme.status) << ", " << programme.activeBounds
                       << " bounds and " << programme.activeRows << " of " << programme.workingRows
                       << " fetched cuts active, " << programme.passes << " evaluations of all cuts, "
                       << programme.iterations << " dual steps, " << programme.refinements << " refinements, "
                       << programme.corrections << " corrections, projection " << programme.boundProjection
                       << ", cut violation " << programme.rowViolation;
    };
    solve();
    const Clock::time_point tSolve = Clock::now();

    std::vector<double> fitted(K, 0.0);
    for (std::size_t i = 0; i < K; ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < q; ++j) sum += PM(i, j) * beta[j];
        fitted[i] = w[i] * sum;
    }
    writeDebugFile_(localCorrelationFileNumber("DBGS", timeIndex), [&](std::ostream& os) {
        Matrix rows(K, 7);
        for (std::size_t i = 0; i < K; ++i) {
            rows(i, 0) = strikeGrid_[i];
            rows(i, 1) = PUA(i, 0);
            rows(i, 2) = PUB(i, 0);
            rows(i, 3) = PUD(i, 0);
            rows(i, 4) = localVariance[i];
            rows(i, 5) = w[i];
            rows(i, 6) = fitted[i];
        }
        writeMatlab(os, rows);
    });

    std::vector<double> residual;
    computeErrors(residual, strikeGrid_, w, Matrix(), Matrix(), Matrix(), PM, target, beta, 0);

    RepairReportFiles reports;
    reports.folder = params_.debugFolder;
    reports.counter = repairReportCounter_;
    RepairReportFiles* reportFiles = debugFilesOn_() ? &reports : nullptr;
    const std::string label = "CheckCorrelation t=" + localCorrelationExactText(timeGrid_[timeIndex]) + " #misses ";
    double worst = computeMinimalvectors(minimal, beta, L, state, *generator_, params_.pathStride, label,
                                         params_.pathStride, reportFiles);
    const Clock::time_point tCheck = Clock::now();

    // Corrective solves with the cuts of the directions just found; the
    // best solution (the least negative worst eigenvalue) is kept.
    std::vector<double> bestBeta = beta;
    double bestWorst = worst;
    LocalCorrelationProgramme::Report bestProgramme = programme;
    std::uint64_t k = 0;
    while (worst < 0.0 && k < params_.maxCorrectionIterations) {
        solve();
        // Rows stay those of the paths r pathStride, whatever stride the check samples.
        worst = computeMinimalvectors(minimal, beta, L, state, *generator_, params_.iterationPathStride, "",
                                      params_.pathStride, nullptr);
        ZUR_LOG(DEBUG) << "local correlation fit " << b << ": corrective solve " << k << ", worst relative eigenvalue "
                       << worst;
        ++k;
        if (worst > bestWorst) {
            bestWorst = worst;
            bestBeta = beta;
            bestProgramme = programme;
        }
    }
    if (k > 0) {
        beta.swap(bestBeta);
        worst = bestWorst;
        programme = bestProgramme;
        residual.clear();
        computeErrors(residual, strikeGrid_, w, Matrix(), Matrix(), Matrix(), PM, target, beta, 0);
    }
    if (worst < 0.0) {
        ZUR_LOG(WARNING) << "the local correlation fit at time index " << timeIndex
                         << " leaves indefinite correlation matrices on some sampled paths after " << k
                         << " corrective solves (worst relative eigenvalue " << worst
                         << "); the generator projects them to the nearest correlation matrix";
    }
    double fitError = 0.0;
    for (double r : residual) fitError += r * r;

    std::vector<double> simulatedVols;
    std::uint64_t first = 0, last = 0;
    computeSimulatedIndexImpliedVolatilities(simulatedVols, first, last, timeGrid_[timeIndex], indexValues,
                                             simulatedForward, forward, strikeGrid_, dividends);
    std::vector<double> indexVols(K);
    for (std::size_t i = 0; i < K; ++i) indexVols[i] = indexImpliedVol_(timeIndex, i);
    std::vector<double> defect = varianceDefect_;
    double indexAtmVariance = 0.0, simulatedAtmVariance = 0.0;
    if (params_.defectWeight != 0.0) {
        std::size_t i0 = 0, i1 = 0;
        double w0 = 0.0, w1 = 0.0;
        Numerics::Interpolation::InterpolationLinear1D::interpolationWeights(i0, w0, i1, w1, forward, strikeGrid_,
                                                                             Numerics::Extrapolation::CONSTANT);
        const double simulatedAtm = w0 * simulatedVols[i0] + w1 * simulatedVols[i1];
        const double indexAtm = w0 * indexVols[i0] + w1 * indexVols[i1];
        simulatedAtmVariance = simulatedAtm * simulatedAtm;
        indexAtmVariance = indexAtm * indexAtm;
        // The defect is measured where the simulated smile has volatilities
        // of its own; elsewhere its current value is 0.
        std::vector<double> measured(simulatedVols);
        for (std::size_t i = 0; i < K; ++i)
            if (i < first || i > last) measured[i] = indexVols[i];
        computeDefectImpliedVariance(defect, measured, indexVols, first, last, std::vector<double>(), 0.0, b,
                                     params_.maxDefectAveraging);
    }
    ZUR_LOG(DEBUG) << "local correlation fit " << b << ": Fwd Adjustment " << b << " " << timeGrid_[timeIndex] << " "
                   << simulatedForward - forward << " ATM Vars " << indexAtmVariance << " : " << simulatedAtmVariance;
    if (trace) {
        for (std::size_t i = 0; i < K; ++i) {
            const double indexLocalVariance = std::fabs(PUB(i, 0)) > 0.0 ? indexLocalVol_(timeIndex, i) *
                                                                               indexLocalVol_(timeIndex, i)
                                                                         : 0.0;
            ZUR_LOG(DEBUG) << "local correlation fit " << b << ": Errors " << b << " " << i << " " << strikeGrid_[i]
                           << " indexLVar " << indexLocalVariance << " fitted " << indexLocalVariance - residual[i]
                           << " diff " << -residual[i] << " indexIV " << indexVols[i] << " simulated "
                           << simulatedVols[i];
        }
    }
    writeDebugFile_(localCorrelationFileNumber("IV_Index", timeIndex),
                    [&](std::ostream& os) { writeMatlab(os, indexVols, false); });
    writeDebugFile_(localCorrelationFileNumber("IV_Simulated", timeIndex),
                    [&](std::ostream& os) { writeMatlab(os, simulatedVols, false); });
    writeDebugFile_(localCorrelationFileNumber("IV_Defect", timeIndex),
                    [&](std::ostream& os) { writeMatlab(os, defect, false); });

    Matrix g;
    computeGfromBeta(g, beta, L);
    writeDebugFile_(localCorrelationFileNumber("G", timeIndex), [&](std::ostream& os) { writeMatlab(os, g); });

    // The model after the last step, built before anything is changed.
    std::shared_ptr<CorrelationModelLocalPairwise> model;
    if (timeIndex + 1 == timeGrid_.size()) {
        model = std::make_shared<CorrelationModelLocalPairwise>(A, B, constituents_, moneyness, F);
        for (std::size_t j = 0; j < timeGrid_.size(); ++j)
            model->addLocalCorrelationFunction(timeGrid_[j], j == timeIndex ? g : gByStep_[j]);
        model->checkSizes();
    }
    if (!params_.skipSetG) generator_->setG(timeIndex, g);

    // Take the step over; nothing below raises.
    lastFitReport_.solverStatus = static_cast<std::int32_t>(programme.status);
    lastFitReport_.correctionIterations = k;
    lastFitReport_.worstRelativeEigenvalue = worst;
    lastFitReport_.calibrationError = fitError;
    lastFitReport_.boundProjection = programme.boundProjection;
    lastFitReport_.cutViolation = programme.rowViolation;
    lastFitReport_.activeBounds = programme.activeBounds;
    lastFitReport_.activeCuts = programme.activeRows;
    for (std::size_t i = 0; i < K; ++i) simulatedImpliedVols_(timeIndex, i) = simulatedVols[i];
    varianceDefect_.swap(defect);
    previousBeta_ = beta;
    gByStep_[timeIndex].swap(g);
    minimalVectors_.swap(minimal);
    if (performanceBasket_) pathWeights_.swap(weights);
    if (params_.useWindowAveragedSpots) averagedSpots_->swap(averaged);
    fittedSteps_ = fittedSteps;
    repairReportCounter_ = reports.counter;
    if (model) fittedModel_ = model;
    lastTimeIndex_ = b;

    const Clock::time_point tEnd = Clock::now();
    ZUR_LOG(INFO) << "local correlation fit at time index " << b << " (t = " << timeGrid_[timeIndex]
                  << "): error " << fitError << ", programme "
                  << LocalCorrelationProgramme::statusName(programme.status) << " (" << programme.activeBounds
                  << " bounds, " << programme.activeRows << " cuts active, projection " << programme.boundProjection
                  << "), " << k << " corrective solves, worst relative eigenvalue " << worst << ", "
                  << seconds(t0, tEnd) << " s";
    ZUR_LOG(DEBUG) << "local correlation fit " << b << ": times set-up " << seconds(t0, tSetUp) << " s, solve "
                   << seconds(tSetUp, tSolve) << " s, check " << seconds(tSolve, tCheck) << " s, corrections and record "
                   << seconds(tCheck, tEnd) << " s";
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
