// Positivity checks of the local correlation matrices, variance diagnostics, and
// the path variance rows with their projection onto the index level.
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"
#include "Numerics/LinearAlgebra/ProjectToCorrelation.h"
#include "Numerics/LinearAlgebra/SmallestSymmetricEigenpair.h"
#include "Utilities/DumpFile.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

// ---------------------------------------------------------------------------
// Positivity checks and variance diagnostics; path variance rows and their
// projection onto the index level.

namespace {

typedef UniversalPairLocalCorrelationCalibrationPricingFunction LocalCorrelationCalibration;

// Eigenvalue floor of the repaired correlation matrices.
const double kLocalCorrelationRepairFloor = 1e-5;

// The smallest eigenvalue of a symmetric matrix relative to its largest
// (lambda_min / max(lambda_max, 1e-10), as the repair reports it; a ratio
// below 1e-16 in size counts as 0, and so does every positive one, which the
// callers do not use) and its unit eigenvector (first entry not negative);
// allocates nothing once sized.
class LocalCorrelationSmallestEigenpair {
public:
    explicit LocalCorrelationSmallestEigenpair(std::size_t n) : eigenpair_(std::max<std::size_t>(n, 1)) {}
    double compute(const LocalCorrelationCalibration::Matrix& correlation, std::vector<double>& vector) {
        eigenpair_.compute(correlation);
        const Eigen::VectorXd& e = eigenpair_.vector();
        for (std::size_t i = 0; i < vector.size(); ++i) vector[i] = e(static_cast<Eigen::Index>(i));
        const double smallest = eigenpair_.smallest();
        if (!(smallest < 0.0)) return smallest >= 0.0 ? 0.0 : smallest;  // 0, or no number
        const double largest = std::max(eigenpair_.largest(), 1e-10);
        return std::fabs(smallest / largest) < 1e-16 ? 0.0 : smallest / largest;
    }

private:
    Numerics::LinearAlgebra::SmallestSymmetricEigenpair eigenpair_;
};

// Whether the symmetric matrix has a Cholesky factor with positive pivots
// (factor: n x n scratch).
bool localCorrelationPositiveDefinite(const LocalCorrelationCalibration::Matrix& matrix, std::vector<double>& factor) {
    const std::size_t n = matrix.size1();
    for (std::size_t j = 0; j < n; ++j) {
        double pivot = matrix(j, j);
        for (std::size_t k = 0; k < j; ++k) pivot -= factor[j * n + k] * factor[j * n + k];
        if (!(pivot > 0.0)) return false;
        const double root = std::sqrt(pivot);
        factor[j * n + j] = root;
        for (std::size_t i = j + 1; i < n; ++i) {
            double sum = matrix(i, j);
            for (std::size_t k = 0; k < j; ++k) sum -= factor[i * n + k] * factor[j * n + k];
            factor[i * n + j] = sum / root;
        }
    }
    return true;
}

// Rows a path stride of `stride` samples from `paths` paths; a stride of 0
// samples nothing sensible and is refused.
std::uint64_t localCorrelationSampledRows(std::uint64_t paths, std::uint64_t stride) {
    ZUR_REQUIRE(stride > 0, "Error: the path stride must be positive");
    return paths / stride;
}

void requireLocalCorrelationMatrices(const LocalCorrelationCalibration::Matrix& A, const LocalCorrelationCalibration::Matrix& B,
                                     const std::vector<double>& F, std::uint64_t gridSize) {
    const std::size_t n = A.size1();
    ZUR_REQUIRE(A.size2() == n && B.size1() == n && B.size2() == n,
                "Error: base correlation " << A.size1() << "x" << A.size2() << " and worst-case correlation "
                                           << B.size1() << "x" << B.size2() << " must both be " << n << "x" << n);
    ZUR_REQUIRE(F.size() >= n, "Error: #moneyness references " << F.size() << " < #constituents " << n);
    ZUR_REQUIRE(gridSize > 0, "Error: the moneyness grid is empty");
}

// The hat decomposition of every constituent's moneyness spot / F on path p.
void decomposeLocalCorrelationMoneyness(std::uint64_t* nodes, double* weights, const LocalCorrelationCalibration::Matrix& states,
                                        std::size_t p, std::uint64_t v, std::size_t n, const std::vector<double>& F,
                                        const std::vector<double>& points) {
    for (std::size_t i = 0; i < n; ++i)
        LocalCorrelationCalibration::computeFirstNonVanishingDecompositionFunction(nodes[i], weights[i],
                                                                                   states(p, i * v) / F[i], points);
}

// u_A = z^T A z, u_B = z^T B z and u_D = z^T z of one path, and its row q
// (every pair value (A_ij - B_ij) z_i z_j spread onto the four grid
// positions of its hat decompositions) added with factor s0 to row q0 and,
// when q1 is given, with factor s1 to row q1.
void addLocalCorrelationPathRow(double& uA, double& uB, double& uD, double* q0, double s0, double* q1, double s1,
                                const double* z, std::size_t n, const std::uint64_t* nodes, const double* weights,
                                const LocalCorrelationCalibration::Matrix& A, const LocalCorrelationCalibration::Matrix& B, std::size_t L) {
    double sumA = 0.0, sumB = 0.0, sumD = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sumD += z[i] * z[i];
        const std::size_t a = nodes[i];
        const double wi = weights[i];
        const bool nextA = a + 1 < L;
        for (std::size_t j = 0; j < n; ++j) {
            const double zz = z[i] * z[j];
            sumA += A(i, j) * zz;
            sumB += B(i, j) * zz;
            const double c = (A(i, j) - B(i, j)) * zz;
            const std::size_t b = nodes[j];
            const double wj = weights[j];
            const bool nextB = b + 1 < L;
            const double c00 = wi * wj * c, c10 = (1.0 - wi) * wj * c;
            const double c01 = wi * (1.0 - wj) * c, c11 = (1.0 - wi) * (1.0 - wj) * c;
            const std::size_t at = a * L + b;
            q0[at] += s0 * c00;
            if (nextA) q0[at + L] += s0 * c10;
            if (nextB) q0[at + 1] += s0 * c01;
            if (nextA && nextB) q0[at + L + 1] += s0 * c11;
            if (q1 != nullptr) {
                q1[at] += s1 * c00;
                if (nextA) q1[at + L] += s1 * c10;
                if (nextB) q1[at + 1] += s1 * c01;
                if (nextA && nextB) q1[at + L + 1] += s1 * c11;
            }
        }
    }
    uA = sumA;
    uB = sumB;
    uD = sumD;
}

// Values per constituent of states that must hold a spot and a variance.
std::uint64_t localCorrelationSpotAndVarianceValues(const LocalCorrelationCalibration::Matrix& states, std::size_t n) {
    const std::uint64_t v = LocalCorrelationCalibration::computeNumberOfConstituentProcessValues(states.size2(), n);
    ZUR_REQUIRE(v >= 2, "Error: we need at least spot and vol per constituent, but found only " << v << " values ");
    return v;
}

// Index weights (paths x n, at least n columns) and dividends (n) that fit the states.
void requireLocalCorrelationIndexInputs(const LocalCorrelationCalibration::Matrix& states, const std::vector<double>& dividends,
                                        const LocalCorrelationCalibration::Matrix& weights, std::size_t n) {
    ZUR_REQUIRE(weights.size2() == n, "Error: dimension of base correlation matrix "
                                          << n << " does not match #index weights " << weights.size2());
    ZUR_REQUIRE(weights.size1() == states.size1(),
                "Error: #paths " << states.size1() << " != #rows of index weights " << weights.size1());
    ZUR_REQUIRE(dividends.size() == n, "Error: #dividends " << dividends.size() << " != #constituents " << n);
}

// The index diffusion (spot - dividends) weight sqrt(variance) of every constituent on path p.
void localCorrelationIndexDiffusion(double* z, const LocalCorrelationCalibration::Matrix& states, std::size_t p, std::uint64_t v,
                                    const std::vector<double>& dividends, const LocalCorrelationCalibration::Matrix& weights,
                                    std::size_t n) {
    for (std::size_t j = 0; j < n; ++j)
        z[j] = (states(p, j * v) - dividends[j]) * weights(p, j) * std::sqrt(states(p, j * v + 1));
}

// Divides every row of the matrices by its kernel mass; rows of mass at most
// 1e-10 (in absolute value) become zero.
void normaliseLocalCorrelationKernelRows(const std::vector<double>& mass,
                                         std::initializer_list<LocalCorrelationCalibration::Matrix*> matrices) {
    for (std::size_t k = 0; k < mass.size(); ++k) {
        const bool reached = std::fabs(mass[k]) > 1e-10;
        for (LocalCorrelationCalibration::Matrix* m : matrices)
            for (std::size_t c = 0; c < m->size2(); ++c) (*m)(k, c) = reached ? (*m)(k, c) / mass[k] : 0.0;
    }
}

// The rows a tested path writes into a minimal-vector matrix: the matrix
// keeps its shape when it has paths rows or n columns, and becomes a zero
// paths x n matrix otherwise; it must then have n columns and `rows` rows.
void prepareLocalCorrelationMinimalVectors(LocalCorrelationCalibration::Matrix& minimalVectors, std::size_t paths, std::size_t n,
                                           std::size_t rows) {
    if (minimalVectors.size1() != paths && minimalVectors.size2() != n) {
        minimalVectors.resize(paths, n, false);
        minimalVectors.clear();
    }
    ZUR_REQUIRE(minimalVectors.size2() == n && minimalVectors.size1() >= rows,
                "Error: the minimal vectors have " << minimalVectors.size1() << "x" << minimalVectors.size2()
                                                   << " entries, but " << rows << " rows of " << n
                                                   << " constituents are needed");
}

// Writes the repair report to the next free "LOCILLEGAL_%04d.dat" of the folder.
void writeLocalCorrelationRepairReport(LocalCorrelationCalibration::RepairReportFiles& files,
                                       const LocalCorrelationCalibration::Matrix& report) {
    const std::filesystem::path folder(files.folder.empty() ? std::string(".") : files.folder);
    std::string fileName;
    for (;; ++files.counter) {
        char name[32];
        std::snprintf(name, sizeof name, "LOCILLEGAL_%04llu.dat", static_cast<unsigned long long>(files.counter));
        fileName = (folder / name).string();
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(fileName, error))) break;
    }
    ++files.counter;
    Utilities::DumpFile::write(fileName, "The correlation repair report", [&report] {
        std::ostringstream text;
        Numerics::LinearAlgebra::writeMatlab(text, report);
        return text.str();
    });
}

// The correlation matrix of path p under g; with nodes, from the path's
// nodes kept there (looked up and kept the first time).
void checkedLocalCorrelationMatrix(LocalCorrelationCalibration::Matrix& correlation,
                                   LocalCorrelationCalibration::CheckedNodes* nodes, std::size_t row,
                                   const std::vector<double>& spots, const std::vector<double>& F,
                                   const LocalCorrelationCalibration::Matrix& g,
                                   const LocalCorrelationCalibration::Generator& generator,
                                   std::vector<std::size_t>& leftNodes, std::vector<std::size_t>& rightNodes,
                                   std::vector<double>& leftWeights) {
    typedef PathGeneration::UniversalPairLocalCorrelationGaussianGenerator Blend;
    const std::size_t n = spots.size(), at = row * n;
    if (nodes != nullptr && nodes->known[row]) {
        Blend::blendCorrelationMatrix(correlation, g, generator.corr0(), generator.corr1(), &nodes->left[at],
                                      &nodes->right[at], &nodes->weights[at], n);
        return;
    }
    Blend::computeCorrelationMatrix(correlation, spots, F, g, generator.moneynessGrid(), generator.corr0(),
                                    generator.corr1(), leftNodes, rightNodes, leftWeights);
    if (nodes == nullptr) return;
    std::copy(leftNodes.begin(), leftNodes.end(), nodes->left.begin() + static_cast<std::ptrdiff_t>(at));
    std::copy(rightNodes.begin(), rightNodes.end(), nodes->right.begin() + static_cast<std::ptrdiff_t>(at));
    std::copy(leftWeights.begin(), leftWeights.end(), nodes->weights.begin() + static_cast<std::ptrdiff_t>(at));
    nodes->known[row] = 1;
}

// Row r of the repair report of a failing path p: sum of moneyness, its
// relative minimal eigenvalue lambda, norms of the diagonal and of the whole
// repair, relative change of the equally weighted basket variance.
void fillLocalCorrelationRepairRow(LocalCorrelationCalibration::Matrix& report, std::size_t r, double lambda,
                                   const LocalCorrelationCalibration::Matrix& correlation,
                                   const LocalCorrelationCalibration::Matrix& states, std::size_t p, std::uint64_t v,
                                   const std::vector<double>& spots, const std::vector<double>& F,
                                   LocalCorrelationCalibration::Matrix& factor,
                                   Numerics::LinearAlgebra::ProjectToCorrelation::CholeskyWorkspace& projection) {
    const std::size_t n = spots.size();
    Numerics::LinearAlgebra::ProjectToCorrelation::projectToCorrelationMatrixCholesky(
        factor, nullptr, correlation, kLocalCorrelationRepairFloor, projection);
    double moneyness = 0.0;
    for (std::size_t j = 0; j < n; ++j) moneyness += spots[j] / F[j];
    // Delta = factor factor^T - C, and its effect on the basket of moneyness.
    double diagonal = 0.0, frobenius = 0.0, basket = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        const double xj = spots[j] / F[j] * std::sqrt(states(p, j * v + 1));
        for (std::size_t k = 0; k < n; ++k) {
            double repaired = 0.0;
            for (std::size_t l = 0; l < n; ++l) repaired += factor(j, l) * factor(k, l);
            const double delta = repaired - correlation(j, k);
            frobenius += delta * delta;
            if (j == k) {
                diagonal += delta * delta;
            } else {
                basket += xj * (spots[k] / F[k] * std::sqrt(states(p, k * v + 1))) * delta;
            }
        }
    }
    report(r, 0) = moneyness;
    report(r, 1) = lambda;
    report(r, 2) = std::sqrt(diagonal);
    report(r, 3) = std::sqrt(frobenius);
    report(r, 4) = basket / (moneyness * moneyness);
}

}  // namespace

double UniversalPairLocalCorrelationCalibrationPricingFunction::computeMinimalvectors(
    Matrix& minimalVectors, const std::vector<double>& beta, std::uint64_t L, const Matrix& states,
    const Generator& generator, std::uint64_t stride, const std::string& label, std::uint64_t rowStride,
    RepairReportFiles* reports, std::vector<std::size_t>* failingPaths, bool onlyIndefinite, CheckedNodes* nodes) {
    const Matrix& A = generator.corr0();
    const Matrix& B = generator.corr1();
    const std::vector<double>& F = generator.F();
    const std::size_t n = A.size1();
    const std::uint64_t v = localCorrelationSpotAndVarianceValues(states, n);
    const std::size_t paths = states.size1();
    const std::uint64_t sampled = localCorrelationSampledRows(paths, stride);
    if (rowStride == 0) rowStride = stride;
    // The row of path p is p / rowStride, so every tested path must start a block.
    ZUR_REQUIRE(stride % rowStride == 0,
                "Error: the path stride " << stride << " is no multiple of the row stride " << rowStride);
    requireLocalCorrelationMatrices(A, B, F, generator.moneynessGrid().size());
    Matrix g;
    computeGfromBeta(g, beta, L);
    const std::size_t rows = sampled == 0 ? 0 : (sampled - 1) * stride / rowStride + 1;
    prepareLocalCorrelationMinimalVectors(minimalVectors, paths, n, rows);
    if (nodes != nullptr && (nodes->rows != rows || nodes->n != n)) {
        nodes->rows = rows;
        nodes->n = n;
        nodes->known.assign(rows, 0);
        nodes->left.resize(rows * n);
        nodes->right.resize(rows * n);
        nodes->weights.resize(rows * n);
    }

    // The repaired factors and the report are formed only for a report that is written.
    const bool reporting = !label.empty() && reports != nullptr && Log<Output2FILE>::messageLevel_ >= FILE_OUTPUT;
    Matrix report(reporting ? sampled : 0, 5, 0.0);
    std::vector<double> spots(n), minimal(n), cholesky(n * n);
    std::vector<std::size_t> leftNodes(n), rightNodes(n);
    std::vector<double> leftWeights(n);
    Matrix correlation(n, n), factor(n, n);
    Numerics::LinearAlgebra::ProjectToCorrelation::CholeskyWorkspace projection;
    LocalCorrelationSmallestEigenpair eigenpair(n);
    std::uint64_t misses = 0;
    double sum = 0.0, worst = 0.0;
    if (failingPaths != nullptr) failingPaths->clear();
    for (std::uint64_t r = 0; r < sampled; ++r) {
        const std::size_t p = r * stride, row = p / rowStride;
        for (std::size_t j = 0; j < n; ++j) spots[j] = states(p, j * v);
        checkedLocalCorrelationMatrix(correlation, nodes, row, spots, F, g, generator, leftNodes, rightNodes,
                                      leftWeights);
        if (onlyIndefinite && localCorrelationPositiveDefinite(correlation, cholesky)) continue;
        const double lambda = eigenpair.compute(correlation, minimal);
        for (std::size_t j = 0; j < n; ++j) minimalVectors(row, j) = minimal[j];
        if (!(lambda < 0.0)) continue;
        if (failingPaths != nullptr) failingPaths->push_back(p);
        ++misses;
        sum += lambda;
        worst = std::min(worst, lambda);
        if (reporting)
            fillLocalCorrelationRepairRow(report, r, lambda, correlation, states, p, v, spots, F, factor, projection);
    }
    if (!label.empty()) {
        ZUR_LOG(DEBUG) << label << "  " << misses << " sum " << sum << " min EV " << worst;
        if (reporting) writeLocalCorrelationRepairReport(*reports, report);
    }
    return worst;
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::checkCorrelationMatrices(
    Matrix& minimalVectors, const std::vector<double>& beta, std::uint64_t L, const Matrix& states,
    const Matrix& moneynessScales, const Generator& generator, std::uint64_t n) {
    const std::uint64_t v = computeNumberOfConstituentProcessValues(states.size2(), n);
    const std::size_t paths = states.size1();
    ZUR_REQUIRE(moneynessScales.size1() == paths && moneynessScales.size2() == n,
                "Error: the moneyness scales have " << moneynessScales.size1() << "x" << moneynessScales.size2()
                                                    << " entries for " << paths << " paths of " << n
                                                    << " constituents");
    requireLocalCorrelationMatrices(generator.corr0(), generator.corr1(), generator.F(),
                                    generator.moneynessGrid().size());
    ZUR_REQUIRE(generator.corr0().size1() == n,
                "Error: " << n << " constituents for a generator of " << generator.corr0().size1());
    Matrix g;
    computeGfromBeta(g, beta, L);
    prepareLocalCorrelationMinimalVectors(minimalVectors, paths, n, paths);

    std::vector<double> spots(n), scales(n), minimal(n), leftWeights(n);
    std::vector<std::size_t> leftNodes(n), rightNodes(n);
    Matrix correlation(n, n);
    LocalCorrelationSmallestEigenpair eigenpair(n);
    std::uint64_t misses = 0;
    double sum = 0.0, worst = 0.0;
    for (std::size_t p = 0; p < paths; ++p) {
        for (std::size_t j = 0; j < n; ++j) {
            spots[j] = states(p, j * v);
            scales[j] = moneynessScales(p, j);
        }
        PathGeneration::UniversalPairLocalCorrelationGaussianGenerator::computeCorrelationMatrix(
            correlation, spots, scales, g, generator.moneynessGrid(), generator.corr0(), generator.corr1(),
            leftNodes, rightNodes, leftWeights);
        const double lambda = eigenpair.compute(correlation, minimal);
        for (std::size_t j = 0; j < n; ++j) minimalVectors(p, j) = minimal[j];
        if (lambda < 0.0) {
            ++misses;
            sum += lambda;
            worst = std::min(worst, lambda);
        }
    }
    ZUR_LOG(DEBUG) << "CheckCorrelation #misses " << misses << " sum " << sum << " min EV " << worst;
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::minimalMaximalCorrelationShift(
    double& minimalShift, double& maximalShift, double& maximalNonNegativeShift, double& averageCorrelation,
    const Matrix& correlation) {
    ZUR_REQUIRE(correlation.size1() == correlation.size2(), "input correlation matrix is not quadratic: "
                                                                << correlation.size1() << " != "
                                                                << correlation.size2());
    const double largest = std::numeric_limits<double>::max();
    double low = -largest, high = largest, highNonNegative = largest, sum = 0.0;
    const std::size_t n = correlation.size1();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            if (i == j) continue;
            const double c = correlation(i, j);
            // For c = 1 the quotients are no number or infinite and lose every comparison.
            low = std::max(low, 0.0 / (1.0 - c));
            high = std::min(high, 2.0 / (1.0 - c));
            highNonNegative = std::min(highNonNegative, 1.0 / (1.0 - c));
            sum += c;
        }
    minimalShift = low;
    maximalShift = high;
    maximalNonNegativeShift = highNonNegative;
    averageCorrelation = sum / (static_cast<double>(n) * (static_cast<double>(n) - 1.0));
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::updateSimulatedIndexTotalLocalVariances(
    Matrix& total, Matrix& instantaneous, const Matrix& states, const Matrix& moneynessScales, const Matrix& weights,
    double dt, const Generator& generator) {
    const std::size_t n = weights.size2();
    const std::size_t paths = weights.size1();
    const std::uint64_t v = computeNumberOfConstituentProcessValues(states.size2(), n);
    ZUR_REQUIRE(v >= 2, "we need spot,var for " << n << " udls, but found only " << v << " values");
    ZUR_REQUIRE(paths == states.size1(),
                "Error: #paths " << paths << " != #rows of compressed state " << states.size1());
    ZUR_REQUIRE(paths == total.size1(), "Error: #paths " << paths << " != #rows of result matrix " << total.size1());
    ZUR_REQUIRE(paths == instantaneous.size1(),
                "Error: #paths " << paths << " != #rows of result matrix " << instantaneous.size1());
    ZUR_REQUIRE(total.size2() > 0 && instantaneous.size2() > 0, "Error: the result matrices need a column");
    const std::size_t t = generator.currentTimeIndex();
    requireLocalCorrelationMatrices(generator.corr0(), generator.corr1(), generator.F(),
                                    generator.moneynessGrid().size());
    ZUR_REQUIRE(generator.corr0().size1() == n,
                "Error: " << n << " constituents for a generator of " << generator.corr0().size1());
    if (t != 0) {
        ZUR_REQUIRE(moneynessScales.size1() == paths && moneynessScales.size2() == n,
                    "Error: the moneyness scales have " << moneynessScales.size1() << "x" << moneynessScales.size2()
                                                        << " entries for " << paths << " paths of " << n
                                                        << " constituents");
    }
    const Matrix* g = t != 0 ? &generator.getG(t) : nullptr;

    std::vector<double> spots(n), scales(n), z(n), leftWeights(n);
    std::vector<std::size_t> leftNodes(n), rightNodes(n);
    Matrix correlation(n, n);
    for (std::size_t p = 0; p < paths; ++p) {
        for (std::size_t j = 0; j < n; ++j) {
            spots[j] = states(p, j * v);
            z[j] = spots[j] * std::sqrt(states(p, j * v + 1)) * weights(p, j);
        }
        const Matrix* C = &generator.corr0();
        if (g != nullptr) {
            for (std::size_t j = 0; j < n; ++j) scales[j] = moneynessScales(p, j);
            PathGeneration::UniversalPairLocalCorrelationGaussianGenerator::computeCorrelationMatrix(
                correlation, spots, scales, *g, generator.moneynessGrid(), generator.corr0(), generator.corr1(),
                leftNodes, rightNodes, leftWeights);
            C = &correlation;
        }
        double variance = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) variance += z[i] * (*C)(i, j) * z[j];
        instantaneous(p, 0) = variance;
        total(p, 0) += variance * dt;
    }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::updateIndexTotalLocalVariances(
    Matrix& total, Matrix& instantaneous, const std::vector<double>& indexValues, const Grid1D& strikes,
    const Matrix& localVols, std::uint64_t timeIndex, double dt) {
    const std::size_t paths = indexValues.size();
    ZUR_REQUIRE(paths == total.size1(), "Error: #paths " << paths << " != #rows of result vector " << total.size1());
    ZUR_REQUIRE(paths == instantaneous.size1(),
                "Error: #paths " << paths << " != #rows of result vector " << instantaneous.size1());
    ZUR_REQUIRE(total.size2() > 0 && instantaneous.size2() > 0, "Error: the result vectors need a column");
    ZUR_REQUIRE(timeIndex < localVols.size1() && localVols.size2() >= strikes.size() && !strikes.empty(),
                "Error: local volatilities of " << localVols.size1() << "x" << localVols.size2()
                                                << " entries for time index " << timeIndex << " and "
                                                << strikes.size() << " strikes");
    for (std::size_t p = 0; p < paths; ++p) {
        std::size_t i0 = 0, i1 = 0;
        double w0 = 0.0, w1 = 0.0;
        Numerics::Interpolation::InterpolationLinear1D::interpolationWeights(i0, w0, i1, w1, indexValues[p], strikes,
                                                                              Numerics::Extrapolation::CONSTANT);
        const double a = (w0 * localVols(timeIndex, i0) + w1 * localVols(timeIndex, i1)) * indexValues[p];
        instantaneous(p, 0) = a * a;
        total(p, 0) += a * a * dt;
    }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::buildZandMZ(Matrix& ZAZ, Matrix& ZBZ, Matrix& ZZ,
                                                                          Matrix& MZ, const Matrix& Z,
                                                                          const Matrix& states, const Matrix& A,
                                                                          const Matrix& B, const std::vector<double>& F,
                                                                          const Grid1D& moneynessGrid,
                                                                          std::uint64_t stride) {
    const std::size_t n = A.size1();
    const std::uint64_t v = computeNumberOfConstituentProcessValues(states.size2(), n);
    ZUR_REQUIRE(v > 0, "Error: we need at least spot and vol per constituent, but found only " << v << " values ");
    const std::uint64_t zValues = computeNumberOfConstituentProcessValues(Z.size2(), n);
    ZUR_REQUIRE(zValues == 1, "Error: we need exactly 1 data for Z but found " << zValues << " values ");
    requireLocalCorrelationMatrices(A, B, F, moneynessGrid.size());
    const std::uint64_t rows = localCorrelationSampledRows(states.size1(), stride);
    ZUR_REQUIRE(Z.size1() >= rows,
                "Error: #rows of Z " << Z.size1() << " < " << rows << " sampled paths (stride " << stride << ")");

    const std::size_t L = moneynessGrid.size();
    ZAZ.resize(rows, 1, false);
    ZBZ.resize(rows, 1, false);
    ZZ.resize(rows, 1, false);
    MZ.resize(rows, L * L, false);
    MZ.clear();
    std::vector<std::uint64_t> nodes(n);
    std::vector<double> nodeWeights(n), z(n);
    for (std::uint64_t r = 0; r < rows; ++r) {
        const std::size_t p = r * stride;
        for (std::size_t j = 0; j < n; ++j) z[j] = Z(r, j);
        decomposeLocalCorrelationMoneyness(nodes.data(), nodeWeights.data(), states, p, v, n, F,
                                           moneynessGrid.getGridPoints());
        addLocalCorrelationPathRow(ZAZ(r, 0), ZBZ(r, 0), ZZ(r, 0), &MZ(r, 0), 1.0, nullptr, 0.0, z.data(), n,
                                   nodes.data(), nodeWeights.data(), A, B, L);
    }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::buildUandM(Matrix& UA, Matrix& UB, Matrix& UD,
                                                                         Matrix& M, const Matrix& states,
                                                                         const std::vector<double>& dividends,
                                                                         const Matrix& weights, const Matrix& A,
                                                                         const Matrix& B, const std::vector<double>& F,
                                                                         const Grid1D& moneynessGrid) {
    const std::size_t n = A.size1();
    ZUR_REQUIRE(weights.size2() == n, "Error: dimension of base correlation matrix "
                                          << n << " does not match #index weights " << weights.size2());
    const std::uint64_t v = localCorrelationSpotAndVarianceValues(states, n);
    requireLocalCorrelationIndexInputs(states, dividends, weights, n);
    Matrix Z(states.size1(), n);
    for (std::size_t p = 0; p < states.size1(); ++p)
        localCorrelationIndexDiffusion(&Z(p, 0), states, p, v, dividends, weights, n);
    buildZandMZ(UA, UB, UD, M, Z, states, A, B, F, moneynessGrid, 1);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::buildUandM_slow(
    Matrix& UB, Matrix& M, const Matrix& states, const std::vector<double>& dividends, const Matrix& weights,
    const Matrix& A, const Matrix& B, const std::vector<double>& F, const Grid1D& moneynessGrid) {
    const std::size_t n = A.size1();
    const std::uint64_t v = localCorrelationSpotAndVarianceValues(states, n);
    requireLocalCorrelationIndexInputs(states, dividends, weights, n);
    requireLocalCorrelationMatrices(A, B, F, moneynessGrid.size());
    const std::size_t L = moneynessGrid.size();
    UB.resize(states.size1(), 1, false);
    M.resize(states.size1(), L * L, false);
    std::vector<double> z(n), moneyness(n);
    for (std::size_t p = 0; p < states.size1(); ++p) {
        localCorrelationIndexDiffusion(z.data(), states, p, v, dividends, weights, n);
        for (std::size_t i = 0; i < n; ++i) moneyness[i] = states(p, i * v) / F[i];
        double uB = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) uB += B(i, j) * z[i] * z[j];
        UB(p, 0) = uB;
        for (std::size_t a = 0; a < L; ++a)
            for (std::size_t b = 0; b < L; ++b) {
                double sum = 0.0;
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t j = 0; j < n; ++j)
                        sum += z[i] * z[j] * (A(i, j) - B(i, j)) * computePhilAtM(moneyness[i], moneynessGrid, a) *
                               computePhilAtM(moneyness[j], moneynessGrid, b);
                M(p, a * L + b) = sum;
            }
    }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::buildPUandPM(
    Matrix& PUA, Matrix& PUB, Matrix& PUD, Matrix& PM, std::vector<double>& mass, const Matrix& states,
    const std::vector<double>& dividends, const Matrix& weights, const Matrix& A, const Matrix& B,
    const std::vector<double>& F, const Grid1D& moneynessGrid, const Grid1D& strikes,
    const std::vector<double>& indexValues) {
    const std::size_t n = A.size1();
    const std::uint64_t v = localCorrelationSpotAndVarianceValues(states, n);
    ZUR_REQUIRE(indexValues.size() == states.size1(),
                "Error: #paths " << indexValues.size() << " != #rows of states " << states.size1());
    requireLocalCorrelationIndexInputs(states, dividends, weights, n);
    requireLocalCorrelationMatrices(A, B, F, moneynessGrid.size());
    ZUR_REQUIRE(!strikes.empty(), "Error: the index strike grid is empty");

    const std::size_t L = moneynessGrid.size();
    const std::size_t K = strikes.size();
    mass.assign(K, 0.0);
    PUA.resize(K, 1, false);
    PUB.resize(K, 1, false);
    PUD.resize(K, 1, false);
    PM.resize(K, L * L, false);
    PUA.clear();
    PUB.clear();
    PUD.clear();
    PM.clear();
    std::vector<std::uint64_t> nodes(n);
    std::vector<double> nodeWeights(n), z(n);
    for (std::size_t p = 0; p < states.size1(); ++p) {
        localCorrelationIndexDiffusion(z.data(), states, p, v, dividends, weights, n);
        decomposeLocalCorrelationMoneyness(nodes.data(), nodeWeights.data(), states, p, v, n, F,
                                           moneynessGrid.getGridPoints());
        std::uint64_t k = 0;
        double omega = 0.0;
        computeFirstNonVanishingDecompositionFunction(k, omega, indexValues[p], strikes.getGridPoints());
        const bool next = k + 1 < K;
        double uA = 0.0, uB = 0.0, uD = 0.0;
        addLocalCorrelationPathRow(uA, uB, uD, &PM(k, 0), omega, next ? &PM(k + 1, 0) : nullptr, 1.0 - omega,
                                   z.data(), n, nodes.data(), nodeWeights.data(), A, B, L);
        mass[k] += omega;
        PUA(k, 0) += omega * uA;
        PUB(k, 0) += omega * uB;
        PUD(k, 0) += omega * uD;
        if (next) {
            mass[k + 1] += 1.0 - omega;
            PUA(k + 1, 0) += (1.0 - omega) * uA;
            PUB(k + 1, 0) += (1.0 - omega) * uB;
            PUD(k + 1, 0) += (1.0 - omega) * uD;
        }
    }
    normaliseLocalCorrelationKernelRows(mass, {&PUA, &PUB, &PUD, &PM});
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeP(Matrix& P, const Grid1D& grid,
                                                                      const std::vector<double>& x) {
    const std::size_t K = grid.size();
    Matrix result(K, x.size(), 0.0);
    for (std::size_t k = 0; k < K; ++k) {
        double sum = 0.0;
        for (std::size_t j = 0; j < x.size(); ++j) {
            result(k, j) = computePhilAtM(x[j], grid, k);
            sum += result(k, j);
        }
        if (sum > 0.0)
            for (std::size_t j = 0; j < x.size(); ++j) result(k, j) /= sum;
    }
    P.swap(result);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::multiplyPxQ(Matrix& PQ, std::vector<double>& mass,
                                                                          const Grid1D& grid,
                                                                          const std::vector<double>& x,
                                                                          const Matrix& Q) {
    ZUR_REQUIRE(x.size() == Q.size1(), "Error: #paths " << x.size() << " != #rows of Q " << Q.size1());
    ZUR_REQUIRE(!grid.empty(), "Error: the projection grid is empty");
    const std::size_t K = grid.size();
    const std::size_t columns = Q.size2();
    mass.assign(K, 0.0);
    PQ.resize(K, columns, false);
    PQ.clear();
    for (std::size_t i = 0; i < x.size(); ++i) {
        std::uint64_t k = 0;
        double omega = 0.0;
        computeFirstNonVanishingDecompositionFunction(k, omega, x[i], grid.getGridPoints());
        mass[k] += omega;
        for (std::size_t c = 0; c < columns; ++c) PQ(k, c) += omega * Q(i, c);
        if (k + 1 < K) {
            mass[k + 1] += 1.0 - omega;
            for (std::size_t c = 0; c < columns; ++c) PQ(k + 1, c) += (1.0 - omega) * Q(i, c);
        }
    }
    normaliseLocalCorrelationKernelRows(mass, {&PQ});
}



}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
