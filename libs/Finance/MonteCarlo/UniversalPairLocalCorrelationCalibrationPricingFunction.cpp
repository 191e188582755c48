#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <sstream>
#include <system_error>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/random/mersenne_twister.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/Model/LocalVolParametersFromImpliedVol.h"
#include "Finance/Specification/OptionType.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Finance/Utils/BuehlerUtils.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"
#include "Numerics/LinearAlgebra/ProjectToCorrelation.h"
#include "Numerics/Optimization/LinearQuadraticProgramming.h"
#include "Utilities/DumpFile.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

std::uint64_t UniversalPairLocalCorrelationCalibrationPricingFunction::computeNumberOfConstituentProcessValues(
    std::uint64_t size, std::uint64_t n) {
    // n = 0 is no basket at all; refuse it instead of dividing by zero.
    ZUR_REQUIRE(n > 0 && size % n == 0,
                "Error: the compressed state has a size " << size << " which is no multiple of " << n);
    return size / n;
}

namespace {

// (1 - exp(-decay t)) / decay, the weight mass of [0, t] under exp(-decay (t - s));
// its limit t for a vanishing decay.
double localCorrelationWindowMass(double decay, double t) {
    if (decay == 0.0) return t;
    return -std::expm1(-decay * t) / decay;
}

}  // namespace

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeIndexValues(std::vector<double>& values,
                                                                                 const Matrix& state,
                                                                                 const Matrix& weights) {
    const std::uint64_t v = computeNumberOfConstituentProcessValues(state.size2(), weights.size2());
    ZUR_REQUIRE(v > 0, "Error: we need at least spot per constituent, but found only " << v << " values ");
    ZUR_REQUIRE(state.size1() == weights.size1(),
                "Error: #paths " << state.size1() << " != #weights " << weights.size1());
    values.resize(state.size1());
    for (std::size_t p = 0; p < state.size1(); ++p) {
        double sum = 0.0;
        for (std::size_t c = 0; c < weights.size2(); ++c) sum += weights(p, c) * state(p, c * v);
        values[p] = sum;
    }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::updateIndexWeightsForPerformanceBasket(
    Matrix& weights, const Matrix& state, const std::vector<std::string>&) {
    const std::uint64_t v = computeNumberOfConstituentProcessValues(state.size2(), weights.size2());
    ZUR_REQUIRE(v > 2, "Error: we need at least spot, (vol) , and dividend per constituent, but found only "
                           << v << " values ");
    // Every path needs its row of weights; checked before anything is changed.
    ZUR_REQUIRE(state.size1() == weights.size1(),
                "Error: #paths " << state.size1() << " != #weights " << weights.size1());
    for (std::size_t p = 0; p < state.size1(); ++p)
        for (std::size_t c = 0; c < weights.size2(); ++c) {
            const double spot = state(p, c * v);
            const double dividends = state(p, c * v + 2);
            weights(p, c) *= spot / std::max(spot - dividends, 0.01);
        }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::updateWindowAveragedSpots(
    Matrix& averagedSpots, const Matrix& state, const std::vector<double>& timeGrid, std::uint64_t timeIndex,
    double decay) {
    const std::uint64_t v = computeNumberOfConstituentProcessValues(state.size2(), averagedSpots.size2());
    ZUR_REQUIRE(state.size1() == averagedSpots.size1(),
                "Error: #paths " << state.size1() << " != #rows of windowAveragedSpots " << averagedSpots.size1());
    ZUR_REQUIRE(timeIndex < timeGrid.size(),
                "Error: time index " << timeIndex << " outside the time grid of " << timeGrid.size() << " points");
    double alpha = 1.0, gamma = 0.0;
    if (timeIndex > 0) {
        const double t1 = timeGrid[timeIndex], t0 = timeGrid[timeIndex - 1];
        gamma = localCorrelationWindowMass(decay, t0) * std::exp(-decay * (t1 - t0)) /
                localCorrelationWindowMass(decay, t1);
        alpha = 1.0 - gamma;
    }
    ZUR_REQUIRE(std::isfinite(gamma), "Error: no window average at time index " << timeIndex << " (time "
                                                                                 << timeGrid[timeIndex] << ")");
    for (std::size_t p = 0; p < state.size1(); ++p)
        for (std::size_t c = 0; c < averagedSpots.size2(); ++c)
            averagedSpots(p, c) = alpha * state(p, c * v) + gamma * averagedSpots(p, c);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeSimulatedIndexForward(
    double& mean, double& standardError, const std::vector<double>& values) {
    ZUR_REQUIRE(!values.empty(), "Error: no index values for the simulated forward");
    double sum = 0.0, sumOfSquares = 0.0;
    for (double value : values) {
        sum += value;
        sumOfSquares += value * value;
    }
    const double n = static_cast<double>(values.size());
    const double m = sum / n;
    const double variance = std::max(sumOfSquares / n - m * m, 0.0);
    mean = m;
    standardError = std::sqrt(variance / n);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeSimulatedIndexImpliedVolatilities(
    std::vector<double>& vols, std::uint64_t& first, std::uint64_t& last, double expiry,
    const std::vector<double>& indexValues, double simulatedForward, double forward, const Grid1D& strikes,
    double dividends) {
    ZUR_REQUIRE(!indexValues.empty(), "Error: no index values for the implied volatilities");
    ZUR_REQUIRE(forward - dividends > 0.0,
                "Error: the index forward " << forward << " is not above its dividends " << dividends);
    const double shift = simulatedForward - forward;
    const double n = static_cast<double>(indexValues.size());
    const std::size_t K = strikes.size();
    std::vector<double> result(K, 0.0);
    std::vector<bool> usable(K, false);
    for (std::size_t k = 0; k < K; ++k) {
        const double strike = strikes[k];
        double payoff = 0.0;
        for (double value : indexValues) payoff += std::max(value - shift - strike, 0.0);
        const double price = payoff / n / (forward - dividends);
        const double xStrike = Buehler::computeXStrike(strike, forward, dividends);
        // Only a price strictly between those of the solver's volatility
        // range has an implied volatility; a deep strike's price is its
        // intrinsic value or 0 up to rounding.
        if (!(xStrike > 0.0) || !(expiry > 0.0)) continue;
        const double lowest = BlackScholes::calcEuropeanPrice(xStrike, expiry, 1.0, 1.0, 0.01, OptionType::Call);
        const double highest = BlackScholes::calcEuropeanPrice(xStrike, expiry, 1.0, 1.0, 3.5, OptionType::Call);
        if (!(price > lowest && price < highest)) continue;
        result[k] = BlackScholes::calcImpliedVol(price, xStrike, expiry, 1.0, 1.0, OptionType::Call, 0.001);
        usable[k] = true;
    }
    std::size_t firstUsable = 0;
    while (firstUsable < K && !usable[firstUsable]) ++firstUsable;
    if (firstUsable == K) {
        vols.swap(result);
        first = K > 0 ? K : 1;
        last = 0;
        return;
    }
    std::size_t lastUsable = K - 1;
    while (!usable[lastUsable]) --lastUsable;
    for (std::size_t k = 0; k < firstUsable; ++k) result[k] = result[firstUsable];
    for (std::size_t k = firstUsable + 1; k < K; ++k)
        if (!usable[k]) result[k] = result[k - 1];
    vols.swap(result);
    first = firstUsable;
    last = lastUsable;
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeDefectImpliedVariance(
    std::vector<double>& defect, const std::vector<double>& simulatedVols, const std::vector<double>& targetVols,
    std::uint64_t, std::uint64_t, const std::vector<double>&, double, std::int64_t step, double cap) {
    ZUR_REQUIRE(targetVols.size() >= simulatedVols.size(),
                "Error: #target vols " << targetVols.size() << " < #simulated vols " << simulatedVols.size());
    // A cap below one would weigh the new defect by more than one.
    ZUR_REQUIRE(cap >= 1.0, "Error: the defect averaging cap " << cap << " is below 1");
    const double length = std::min(static_cast<double>(std::max<std::int64_t>(step - 5, 1)), cap);
    const double omega = 1.0 / length;
    std::cout << "Defect " << step << " " << omega << std::endl;
    defect.resize(simulatedVols.size(), 0.0);
    for (std::size_t k = 0; k < simulatedVols.size(); ++k)
        defect[k] = (1.0 - omega) * defect[k] +
                    omega * (targetVols[k] * targetVols[k] - simulatedVols[k] * simulatedVols[k]);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeFittingWeights(
    std::vector<double>& weights, const std::vector<double>&, const std::vector<double>& density,
    const Grid1D& strikes, double exponent) {
    ZUR_REQUIRE(density.size() >= strikes.size(),
                "Error: #density " << density.size() << " < #strikes " << strikes.size());
    ZUR_REQUIRE(strikes.empty() || strikes[0] > 0.0, "Error: the fitting weights need positive strikes, found "
                                                         << (strikes.empty() ? 0.0 : strikes[0]));
    std::vector<double> result(strikes.size());
    double largest = 0.0;
    for (std::size_t k = 0; k < strikes.size(); ++k) {
        result[k] = std::pow(std::max(density[k], 1e-10), exponent);
        largest = std::max(largest, result[k]);
    }
    for (std::size_t k = 0; k < strikes.size(); ++k) result[k] = result[k] / largest / (strikes[k] * strikes[k]);
    weights.swap(result);
}

double UniversalPairLocalCorrelationCalibrationPricingFunction::computeErrors(
    std::vector<double>& residual, const Grid1D&, const std::vector<double>&, const Matrix&, const Matrix&,
    const Matrix&, const Matrix& A, const std::vector<double>& target, const std::vector<double>& beta, int) {
    ZUR_REQUIRE(A.size1() == target.size(), "Error: #rows of A " << A.size1() << " != #target " << target.size());
    ZUR_REQUIRE(A.size2() == beta.size(), "Error: #columns of A " << A.size2() << " != #beta " << beta.size());
    residual.resize(target.size());
    double sum = 0.0;
    for (std::size_t r = 0; r < A.size1(); ++r) {
        double fitted = 0.0;
        for (std::size_t c = 0; c < A.size2(); ++c) fitted += A(r, c) * beta[c];
        residual[r] = target[r] - fitted;
        sum += residual[r] * residual[r];
    }
    return sum;
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeGfromBeta(Matrix& g,
                                                                               const std::vector<double>& beta,
                                                                               std::uint64_t L) {
    ZUR_REQUIRE(beta.size() == L * L, "Error: #beta " << beta.size() << " != L*L = " << L * L);
    g.resize(L, L, false);
    for (std::uint64_t i = 0; i < L; ++i)
        for (std::uint64_t j = 0; j < L; ++j) g(i, j) = beta[index(i, j, L)];
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::smooth_(std::vector<double>& values, int passes) {
    if (values.size() < 3) return;
    std::vector<double> previous;
    for (int pass = 0; pass < passes; ++pass) {
        previous = values;
        for (std::size_t i = 1; i + 1 < values.size(); ++i)
            values[i] = 0.25 * previous[i - 1] + 0.5 * previous[i] + 0.25 * previous[i + 1];
    }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::shiftCorrelationMatrix(Matrix& matrix,
                                                                                     double relativeShift,
                                                                                     double absoluteShift) {
    std::cout << "Shift correlation matrix | relative shift " << relativeShift << " | absolute shift "
              << absoluteShift << std::endl;
    for (std::size_t i = 0; i < matrix.size1(); ++i)
        for (std::size_t j = 0; j < matrix.size2(); ++j)
            matrix(i, j) = relativeShift * matrix(i, j) + (1.0 - relativeShift) + (i == j ? 0.0 : absoluteShift);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeFirstNonVanishingDecompositionFunction(
    std::uint64_t& index, double& weight, double x, const std::vector<double>& points) {
    ZUR_REQUIRE(!points.empty(), "Error: no moneyness grid points to decompose " << x);
    ZUR_REQUIRE(!std::isnan(x), "Error: the moneyness to decompose is not a number");
    const std::size_t n = points.size();
    if (x <= points[0]) {
        index = 0;
        weight = 1.0;
    } else if (x >= points[n - 1]) {
        index = n - 1;
        weight = 1.0;
    } else {
        const std::size_t k =
            static_cast<std::size_t>(std::lower_bound(points.begin(), points.end(), x) - points.begin());
        index = k - 1;
        weight = (points[k] - x) / (points[k] - points[k - 1]);
    }
}

double UniversalPairLocalCorrelationCalibrationPricingFunction::computePhilAtM(double x, const Grid1D& grid,
                                                                               std::uint64_t l) {
    const std::uint64_t L = grid.size();
    ZUR_REQUIRE(l < L, "Error: illegal index " << l << " " << L);
    if (L == 1) return 1.0;
    ZUR_REQUIRE(!std::isnan(x), "Error: incomplete cases");
    if (l == 0) {
        if (x >= grid[1]) return 0.0;
        if (x <= grid[0]) return 1.0;
        return (grid[1] - x) / (grid[1] - grid[0]);
    }
    if (l == L - 1) {
        if (x <= grid[L - 2]) return 0.0;
        if (x >= grid[L - 1]) return 1.0;
        return (x - grid[L - 2]) / (grid[L - 1] - grid[L - 2]);
    }
    if (x <= grid[l - 1] || x >= grid[l + 1]) return 0.0;
    if (x <= grid[l]) return (x - grid[l - 1]) / (grid[l] - grid[l - 1]);
    return (grid[l + 1] - x) / (grid[l + 1] - grid[l]);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::computePenaltyMatrix(Matrix& penalty,
                                                                                   const Grid1D& grid,
                                                                                   std::uint64_t type) {
    ZUR_REQUIRE(type <= 3, "penalty type " << type << " is not supported");
    const std::size_t L = grid.size();
    ZUR_REQUIRE(L == 0 || grid[0] > 0.0, "Error: the moneyness grid needs positive points, found " << grid[0]);
    std::vector<double> x(L);
    for (std::size_t i = 0; i < L; ++i) x[i] = std::log(grid[i]);

    // Node weights: the log-moneyness cell of each node for type 3 (the
    // boundary nodes take their neighbour's), one otherwise.
    std::vector<double> w(L, 1.0);
    if (type == 3 && L >= 3) {
        for (std::size_t i = 1; i + 1 < L; ++i) w[i] = 0.5 * (x[i + 1] - x[i - 1]);
        w[0] = w[1];
        w[L - 1] = w[L - 2];
    }

    // Minus the second derivative on the non-uniform grid; no row at the ends.
    Matrix D(L, L, 0.0);
    for (std::size_t i = 1; i + 1 < L; ++i) {
        const double hMinus = x[i] - x[i - 1], hPlus = x[i + 1] - x[i];
        const double hMean = 0.5 * (hMinus + hPlus);
        D(i, i - 1) = -1.0 / (hMinus * hMean);
        D(i, i + 1) = -1.0 / (hPlus * hMean);
        D(i, i) = 1.0 / (hMinus * hMean) + 1.0 / (hPlus * hMean);
    }
    Matrix P1;
    if (type <= 1) {
        P1 = D;
    } else {
        Numerics::LinearAlgebra::multiplyTransposeAbyB(P1, D, D);
        if (type == 3) {
            const Matrix DtD = P1;
            Numerics::LinearAlgebra::multiplyTransposeAbyB(P1, DtD, DtD);
        }
    }

    const std::size_t n = L * L;
    Matrix R(n, n, 0.0);
    for (std::size_t a = 0; a < L; ++a)
        for (std::size_t b = 0; b < L; ++b) {
            const std::size_t row = a * L + b;
            const double wab = w[a] * w[b];
            for (std::size_t c = 0; c < L; ++c) {
                R(row, c * L + b) += wab * P1(a, c);
                R(row, a * L + c) += wab * P1(b, c);
            }
        }
    Matrix P(n, n);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t s = 0; s < n; ++s) P(r, s) = 0.5 * (R(r, s) + R(s, r));
    penalty.swap(P);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::expandSymmetry(std::vector<double>& beta,
                                                                             const std::vector<double>& beta2,
                                                                             std::uint64_t L) {
    const std::uint64_t packed = L * (L + 1) / 2;
    ZUR_REQUIRE(beta2.size() == packed, "Error: #beta2 " << beta2.size() << " != L*(L+1)/2 = " << packed);
    beta.resize(L * L);
    for (std::uint64_t a = 0; a < L; ++a)
        for (std::uint64_t b = 0; b <= a; ++b) {
            const double value = beta2[a * (a + 1) / 2 + b];
            beta[a * L + b] = value;
            beta[b * L + a] = value;
        }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::eliminateSymmetryConstraints(
    Matrix& C2, std::vector<double>& d2, Matrix& MZ2, std::vector<double>& lb2, std::vector<double>& ub2,
    const Matrix& C, const std::vector<double>& d, const Matrix& MZ, const std::vector<double>& lb,
    const std::vector<double>& ub, std::uint64_t L) {
    const std::uint64_t N = C.size1();
    ZUR_REQUIRE(N == L * L, "Error: C.size1 " << N << " != L*L = " << L * L);
    ZUR_REQUIRE(C.size2() == N, "Error: C.size2 " << C.size2() << " != C.size1 = " << N);
    // No constraint rows at all may come as an empty matrix.
    ZUR_REQUIRE(MZ.size2() == N || MZ.size1() == 0, "Error: C.size2 " << N << " != MZ.size2 = " << MZ.size2());
    ZUR_REQUIRE(lb.size() == N, "Error: C.size2 " << N << " != #lower bounds = " << lb.size());
    ZUR_REQUIRE(ub.size() == N, "Error: C.size2 " << N << " != #upper bounds = " << ub.size());
    ZUR_REQUIRE(d.size() == N, "Error: C.size2 " << N << " != #d = " << d.size());
    const std::uint64_t n = L * (L + 1) / 2;
    std::cout << "Eliminate " << N << " " << n << std::endl;

    // The one or two grid positions of each packed unknown; second = first on the diagonal.
    std::vector<std::uint64_t> first(n), second(n);
    for (std::uint64_t a = 0, k = 0; a < L; ++a)
        for (std::uint64_t b = 0; b <= a; ++b, ++k) {
            first[k] = a * L + b;
            second[k] = b * L + a;
        }
    C2.resize(n, n, false);
    d2.resize(n);
    lb2.resize(n);
    ub2.resize(n);
    MZ2.resize(MZ.size1(), n, false);
    for (std::uint64_t k = 0; k < n; ++k) {
        const bool pairK = second[k] != first[k];
        lb2[k] = lb[first[k]];
        ub2[k] = ub[first[k]];
        d2[k] = d[first[k]] + (pairK ? d[second[k]] : 0.0);
        for (std::size_t r = 0; r < MZ.size1(); ++r)
            MZ2(r, k) = MZ(r, first[k]) + (pairK ? MZ(r, second[k]) : 0.0);
        for (std::uint64_t l = 0; l < n; ++l) {
            const bool pairL = second[l] != first[l];
            double sum = C(first[k], first[l]);
            if (pairL) sum += C(first[k], second[l]);
            if (pairK) {
                sum += C(second[k], first[l]);
                if (pairL) sum += C(second[k], second[l]);
            }
            C2(k, l) = sum;
        }
    }
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::addSymmetryConstraints(Matrix& A2,
                                                                                     std::vector<double>& b2,
                                                                                     std::uint64_t& count,
                                                                                     const Matrix& A,
                                                                                     const std::vector<double>& b,
                                                                                     std::uint64_t L) {
    // The symmetry rows need the L^2 columns of the grid values.
    ZUR_REQUIRE(A.size2() == L * L || A.size1() == 0, "Error: A.size2 " << A.size2() << " != L*L = " << L * L);
    ZUR_REQUIRE(A.size1() == b.size(), "Error: A.size1 " << A.size1() << " != #b = " << b.size());
    const std::uint64_t symmetryRows = L * (L - (L > 0 ? 1 : 0)) / 2;
    Matrix rows(symmetryRows + A.size1(), L * L, 0.0);
    std::vector<double> rhs(symmetryRows + A.size1(), 0.0);
    std::uint64_t r = 0;
    for (std::uint64_t a = 0; a + 1 < L; ++a)
        for (std::uint64_t c = a + 1; c < L; ++c, ++r) {
            rows(r, a * L + c) = 1.0;
            rows(r, c * L + a) = -1.0;
        }
    for (std::size_t i = 0; i < A.size1(); ++i, ++r) {
        for (std::size_t j = 0; j < A.size2(); ++j) rows(r, j) = A(i, j);
        rhs[r] = b[i];
    }
    A2.swap(rows);
    b2.swap(rhs);
    count = symmetryRows;
}

// ---------------------------------------------------------------------------
// Positivity checks and variance diagnostics; path variance rows and their
// projection onto the index level.

namespace {

typedef UniversalPairLocalCorrelationCalibrationPricingFunction LocalCorrelationCalibration;

// Eigenvalue floor of the repaired correlation matrices.
const double kLocalCorrelationRepairFloor = 1e-5;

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

}  // namespace

double UniversalPairLocalCorrelationCalibrationPricingFunction::computeMinimalvectors(
    Matrix& minimalVectors, const std::vector<double>& beta, std::uint64_t L, const Matrix& states,
    const Generator& generator, std::uint64_t stride, const std::string& label, std::uint64_t rowStride,
    RepairReportFiles* reports) {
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
    prepareLocalCorrelationMinimalVectors(minimalVectors, paths, n,
                                          sampled == 0 ? 0 : (sampled - 1) * stride / rowStride + 1);

    Matrix report(sampled, 5, 0.0);
    std::vector<double> spots(n), minimal(n);
    std::vector<std::size_t> leftNodes(n), rightNodes(n);
    std::vector<double> leftWeights(n);
    Matrix correlation(n, n), factor(n, n);
    Numerics::LinearAlgebra::ProjectToCorrelation::CholeskyWorkspace projection;
    std::uint64_t misses = 0;
    double sum = 0.0, worst = 0.0;
    for (std::uint64_t r = 0; r < sampled; ++r) {
        const std::size_t p = r * stride;
        for (std::size_t j = 0; j < n; ++j) spots[j] = states(p, j * v);
        PathGeneration::UniversalPairLocalCorrelationGaussianGenerator::computeCorrelationMatrix(
            correlation, spots, F, g, generator.moneynessGrid(), A, B, leftNodes, rightNodes, leftWeights);
        const double lambda = Numerics::LinearAlgebra::ProjectToCorrelation::projectToCorrelationMatrixCholesky(
            factor, &minimal, correlation, kLocalCorrelationRepairFloor, projection);
        const std::size_t row = p / rowStride;
        for (std::size_t j = 0; j < n; ++j) minimalVectors(row, j) = minimal[j];
        if (!(lambda < 0.0)) continue;
        ++misses;
        sum += lambda;
        worst = std::min(worst, lambda);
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
    if (!label.empty()) {
        std::cout << label << "  " << misses << " sum " << sum << " min EV " << worst << std::endl;
        if (reports != nullptr && Log<Output2FILE>::messageLevel_ >= FILE_OUTPUT)
            writeLocalCorrelationRepairReport(*reports, report);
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
    Matrix correlation(n, n), factor(n, n);
    Numerics::LinearAlgebra::ProjectToCorrelation::CholeskyWorkspace projection;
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
        const double lambda = Numerics::LinearAlgebra::ProjectToCorrelation::projectToCorrelationMatrixCholesky(
            factor, &minimal, correlation, kLocalCorrelationRepairFloor, projection);
        for (std::size_t j = 0; j < n; ++j) minimalVectors(p, j) = minimal[j];
        if (lambda < 0.0) {
            ++misses;
            sum += lambda;
            worst = std::min(worst, lambda);
        }
    }
    std::cout << "CheckCorrelation #misses " << misses << " sum " << sum << " min EV " << worst << std::endl;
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


// ---------------------------------------------------------------------------
// The calibration object: set-up, debug data files and the per-step fit.

namespace {

typedef UniversalPairLocalCorrelationCalibrationPricingFunction LocalCorrelationFit;

// Restores the format of a stream (precision, flags) when the scope ends,
// also through an error.
class LocalCorrelationStreamFormatGuard {
public:
    explicit LocalCorrelationStreamFormatGuard(std::ostream& os) : os_(os), precision_(os.precision()), flags_(os.flags()) {}
    ~LocalCorrelationStreamFormatGuard() {
        os_.precision(precision_);
        os_.flags(flags_);
    }
    LocalCorrelationStreamFormatGuard(const LocalCorrelationStreamFormatGuard&) = delete;
    LocalCorrelationStreamFormatGuard& operator=(const LocalCorrelationStreamFormatGuard&) = delete;

private:
    std::ostream& os_;
    std::streamsize precision_;
    std::ios_base::fmtflags flags_;
};

// The points exp(x_i) of a grid uniform in log from lower to upper.
LocalCorrelationFit::Grid1D localCorrelationLogUniformGrid(std::uint64_t points, double lower, double upper) {
    const Numerics::Grid::Grid1D logGrid(points, std::log(lower), std::log(upper));
    std::vector<double> nodes(points);
    for (std::size_t i = 0; i < points; ++i) nodes[i] = std::exp(logGrid[i]);
    if (points > 0) {  // the ends exactly, without the rounding of exp(log(.))
        nodes.front() = lower;
        nodes.back() = upper;
    }
    return Numerics::Grid::Grid1D(nodes);
}

void checkLocalCorrelationFitParameters(const LocalCorrelationFit::Parameters& p) {
    const auto finite = [](double x) { return std::isfinite(x); };
    ZUR_REQUIRE(finite(p.minMoneyness) && finite(p.maxMoneyness) && p.minMoneyness > 0.0 &&
                    p.minMoneyness < p.maxMoneyness,
                "Error: the moneyness grid needs 0 < minMoneyness < maxMoneyness, found " << p.minMoneyness << " and "
                                                                                           << p.maxMoneyness);
    ZUR_REQUIRE(p.numMoneynessPoints >= 2 && p.numMoneynessPoints <= 1000,
                "Error: numMoneynessPoints " << p.numMoneynessPoints << " must lie between 2 and 1000");
    ZUR_REQUIRE(finite(p.minStrikeFactor) && finite(p.maxStrikeFactor) && p.minStrikeFactor > 0.0 &&
                    p.minStrikeFactor < p.maxStrikeFactor,
                "Error: the strike grid needs 0 < minStrikeFactor < maxStrikeFactor, found "
                    << p.minStrikeFactor << " and " << p.maxStrikeFactor);
    // The index local volatility takes second differences along the strikes.
    ZUR_REQUIRE(p.numStrikePoints >= 3, "Error: numStrikePoints " << p.numStrikePoints << " must be at least 3");
    ZUR_REQUIRE(finite(p.lowerBound) && finite(p.upperBound) && p.lowerBound <= p.upperBound,
                "Error: the bounds of the fit need lowerBound <= upperBound, found " << p.lowerBound << " and "
                                                                                     << p.upperBound);
    ZUR_REQUIRE(finite(p.penaltyWeight) && p.penaltyWeight >= 0.0,
                "Error: penaltyWeight " << p.penaltyWeight << " must be finite and not negative");
    ZUR_REQUIRE(finite(p.fittingWeightExponent),
                "Error: fittingWeightExponent " << p.fittingWeightExponent << " must be finite");
    ZUR_REQUIRE(finite(p.averagingDecay) && p.averagingDecay >= 0.0,
                "Error: averagingDecay " << p.averagingDecay << " must be finite and not negative");
    ZUR_REQUIRE(finite(p.defectWeight), "Error: defectWeight " << p.defectWeight << " must be finite");
    ZUR_REQUIRE(p.pathStride >= 1, "Error: pathStride must be at least 1");
    // Rows of the minimal vectors belong to the paths r pathStride; the
    // corrective checks must test only such paths.
    ZUR_REQUIRE(p.iterationPathStride >= p.pathStride && p.iterationPathStride % p.pathStride == 0,
                "Error: iterationPathStride " << p.iterationPathStride << " must be a multiple of pathStride "
                                              << p.pathStride);
    ZUR_REQUIRE(finite(p.priorWeight) && p.priorWeight >= 0.0,
                "Error: priorWeight " << p.priorWeight << " must be finite and not negative");
    ZUR_REQUIRE(finite(p.maxDefectAveraging) && p.maxDefectAveraging >= 1.0,
                "Error: maxDefectAveraging " << p.maxDefectAveraging << " must be at least 1");
}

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

// Raises unless x solves the programme's constraints: finite, within the
// bounds and on the feasible side of every row (up to rounding). The
// solver reports an infeasible programme only by leaving its last iterate.
void checkLocalCorrelationProgrammeSolution(std::int32_t status, const std::vector<double>& x,
                                            const LocalCorrelationFit::Matrix& A, const std::vector<double>& b,
                                            const std::vector<double>& lower, const std::vector<double>& upper,
                                            std::size_t timeIndex) {
    ZUR_REQUIRE(status == 0, "Error: the quadratic programme at time index " << timeIndex << " failed with status "
                                                                             << status);
    ZUR_REQUIRE(Numerics::LinearAlgebra::allFinite(x), "Error: the quadratic programme at time index "
                                                           << timeIndex << " failed with status " << status
                                                           << ": its solution is not finite");
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double tolerance = 1e-7 * (1.0 + std::fabs(x[i]));
        ZUR_REQUIRE(x[i] >= lower[i] - tolerance && x[i] <= upper[i] + tolerance,
                    "Error: the quadratic programme at time index "
                        << timeIndex << " failed with status " << status
                        << ": the constraints are infeasible, the solution " << x[i] << " of unknown " << i
                        << " lies outside [" << lower[i] << ", " << upper[i] << "]");
    }
    for (std::size_t r = 0; r < A.size1(); ++r) {
        double value = b[r], scale = std::fabs(b[r]);
        for (std::size_t c = 0; c < A.size2(); ++c) {
            value += A(r, c) * x[c];
            scale += std::fabs(A(r, c) * x[c]);
        }
        ZUR_REQUIRE(value >= -1e-5 * (1.0 + scale),
                    "Error: the quadratic programme at time index "
                        << timeIndex << " failed with status " << status
                        << ": the constraints are infeasible, row " << r << " is violated by " << -value);
    }
}

}  // namespace

UniversalPairLocalCorrelationCalibrationPricingFunction::UniversalPairLocalCorrelationCalibrationPricingFunction(
    const boost::posix_time::ptime& valDate, const std::shared_ptr<const DayCounter>& dayCounter,
    const std::string&, const std::vector<std::string>& constituents, const std::vector<double>& weights,
    bool performanceBasket, double, const std::shared_ptr<const VolatilitySurface>& indexVolSurface,
    const std::vector<std::shared_ptr<const VolatilitySurface> >& constituentVolSurfaces, const Parameters& params,
    const Matrix& correlation, const std::vector<double>& F, std::uint64_t numberOfPaths)
    : PricingFunction(valDate, dayCounter),
      constituents_(constituents),
      weights_(weights),
      performanceBasket_(performanceBasket),
      params_(params),
      indexVolSurface_(indexVolSurface),
      constituentVolSurfaces_(constituentVolSurfaces) {
    ZUR_REQUIRE(dayCounter_, "Error: the calibration needs a day counter");
    ZUR_REQUIRE(indexVolSurface_ && indexVolSurface_->getForwardCurve(),
                "Error: the calibration needs an index volatility surface with a forward curve");
    const std::size_t n = weights_.size();
    ZUR_REQUIRE(n > 0, "Error: the index needs at least one constituent weight");
    ZUR_REQUIRE(constituents_.size() == n && constituentVolSurfaces_.size() == n && F.size() == n &&
                    correlation.size1() == n && correlation.size2() == n,
                "Error: " << n << " weights need as many constituents (" << constituents_.size() << "), surfaces ("
                          << constituentVolSurfaces_.size() << "), references F (" << F.size()
                          << ") and an n x n correlation matrix (" << correlation.size1() << " x "
                          << correlation.size2() << ")");
    for (std::size_t i = 0; i < n; ++i) {
        ZUR_REQUIRE(constituentVolSurfaces_[i] && constituentVolSurfaces_[i]->getForwardCurve(),
                    "Error: constituent " << i << " has no volatility surface with a forward curve");
        ZUR_REQUIRE(std::isfinite(weights_[i]), "Error: the weight of constituent " << i << " is not finite");
        ZUR_REQUIRE(std::isfinite(F[i]) && F[i] > 0.0,
                    "Error: the moneyness reference of constituent " << i << " must be positive, found " << F[i]);
    }
    ZUR_REQUIRE(numberOfPaths > 0, "Error: the calibration needs at least one path");
    checkLocalCorrelationFitParameters(params_);

    const Grid1D moneyness =
        localCorrelationLogUniformGrid(params_.numMoneynessPoints, params_.minMoneyness, params_.maxMoneyness);
    const std::size_t L = moneyness.size();
    generator_ = std::make_shared<Generator>(correlation, Matrix(n, n, 1.0), F, moneyness, Matrix(L, L, 1.0), false,
                                             1);
    const double spot = indexVolSurface_->getForwardCurve()->getRefSpot();
    ZUR_REQUIRE(std::isfinite(spot) && spot > 0.0, "Error: the index spot must be positive, found " << spot);
    strikeGrid_ = localCorrelationLogUniformGrid(params_.numStrikePoints, params_.minStrikeFactor * spot,
                                                 params_.maxStrikeFactor * spot);
    varianceDefect_.assign(strikeGrid_.size(), 0.0);
    averagedSpots_ = std::make_shared<Matrix>(numberOfPaths, n, 0.0);
    generator_->setPathMoneynessScales(averagedSpots_);
    computePenaltyMatrix(penaltyMatrix_, moneyness, params_.penaltyType);
    writeDebugFile_("moneynessGrid.dat", [&moneyness](std::ostream& os) {
        Numerics::LinearAlgebra::writeMatlab(os, moneyness.getGridPoints(), false);
    });
}

UniversalPairLocalCorrelationCalibrationPricingFunction::~UniversalPairLocalCorrelationCalibrationPricingFunction() =
    default;

const UniversalPairLocalCorrelationCalibrationPricingFunction::Grid1D&
UniversalPairLocalCorrelationCalibrationPricingFunction::moneynessGrid() const {
    return generator_->moneynessGrid();
}

bool UniversalPairLocalCorrelationCalibrationPricingFunction::debugFilesOn_() const {
    return !params_.debugFolder.empty() && Log<Output2FILE>::messageLevel_ >= FILE_OUTPUT;
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::writeDebugFile_(
    const std::string& fileName, const std::function<void(std::ostream&)>& writer) {
    if (!debugFilesOn_()) return;
    const std::string path = (std::filesystem::path(params_.debugFolder) / fileName).string();
    std::error_code error;
    const bool taken = std::filesystem::exists(std::filesystem::symlink_status(path, error));
    if (taken && writtenDebugFiles_.count(path) == 0) {
        ZUR_LOG(ERROR) << "The local correlation debug file '" << path
                       << "' exists already; it is left as it is and not written";
        return;
    }
    const bool written = Utilities::DumpFile::write(path, "The local correlation debug data", [&writer] {
        std::ostringstream text;
        writer(text);
        return text.str();
    });
    if (written) writtenDebugFiles_.insert(path);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::initialize(
    const Matrix& state, const Grid1D& timeGrid, const std::vector<std::size_t>&,
    const std::vector<std::vector<std::string> >& descriptions, const std::vector<std::size_t>& pathRangeBounds) {
    ZUR_REQUIRE(!pathRangeBounds.empty(), "Error: the path ranges are empty");
    const std::size_t N = pathRangeBounds.back();
    ZUR_REQUIRE(state.size1() == N, "Error: #paths " << N << " != #rows of the state " << state.size1());
    ZUR_REQUIRE(timeGrid.size() > 0, "Error: the time grid is empty");
    const std::size_t n = weights_.size();
    const std::size_t T = timeGrid.size(), K = strikeGrid_.size();
    const std::shared_ptr<const ForwardCurve>& curve = indexVolSurface_->getForwardCurve();

    // The averaged spots first: a path generator of another path count is
    // refused before anything is computed.
    const std::shared_ptr<Matrix> averaged = generator_->getPathMoneynessScales();
    ZUR_REQUIRE(averaged, "Error: the generator has no matrix for averaged spots");
    ZUR_REQUIRE(averaged->size1() == N,
                "Matrix for averaged spots has wrong size1 " << averaged->size1() << " should be " << N);
    ZUR_REQUIRE(averaged->size2() == n,
                "Matrix for averaged spots has wrong size2 " << averaged->size2() << " should be " << n);

    Matrix localVol;
    LocalVolParametersFromImpliedVol(valDate_, dayCounter_, indexVolSurface_)
        .computeLocalVolatilitySminusDdivS(localVol, timeGrid, strikeGrid_, curve, true);

    std::vector<double> forwards, dividends;
    curve->value(forwards, valDate_, dayCounter_, timeGrid);
    curve->discountedFutureCashDivs(dividends, valDate_, dayCounter_, timeGrid);
    std::vector<std::vector<double> > constituentDividends(T, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> values;
        constituentVolSurfaces_[i]->getForwardCurve()->discountedFutureCashDivs(values, valDate_, dayCounter_,
                                                                                timeGrid);
        for (std::size_t k = 0; k < T; ++k) constituentDividends[k][i] = values[k];
    }

    Matrix impliedVol(T, K, 0.0), callPrices(T, K, 0.0);
    for (std::size_t k = 0; k < T; ++k) {
        const boost::posix_time::ptime date = dayCounter_->date(valDate_, timeGrid[k]);
        for (std::size_t j = 0; j < K; ++j) {
            const double X = Buehler::computeXStrike(strikeGrid_[j], forwards[k], dividends[k]);
            if (X > 0.0) {
                const double vol = indexVolSurface_->calcImpliedVol(valDate_, date, X);
                impliedVol(k, j) = vol;
                callPrices(k, j) = BlackScholes::calcEuropeanPrice(X, timeGrid[k], 1.0, 1.0, vol, OptionType::Call);
            } else {
                // No volatility of a non-positive x-strike: the call is its intrinsic value.
                impliedVol(k, j) = std::numeric_limits<double>::quiet_NaN();
                callPrices(k, j) = 1.0 - X;
            }
        }
        // A strike at or below the dividends borrows the volatility of the
        // lowest strike that has one.
        std::size_t firstPositive = 0;
        while (firstPositive < K && std::isnan(impliedVol(k, firstPositive))) ++firstPositive;
        for (std::size_t j = 0; j < firstPositive; ++j)
            impliedVol(k, j) = firstPositive < K ? impliedVol(k, firstPositive) : 0.0;
    }
    std::vector<std::vector<double> > density(T, std::vector<double>(K, 0.0));
    for (std::size_t k = 0; k < T && K > 2; ++k) {
        for (std::size_t j = 1; j + 1 < K; ++j) {
            const double right = (callPrices(k, j + 1) - callPrices(k, j)) / (strikeGrid_[j + 1] - strikeGrid_[j]);
            const double left = (callPrices(k, j) - callPrices(k, j - 1)) / (strikeGrid_[j] - strikeGrid_[j - 1]);
            density[k][j] = (right - left) / ((strikeGrid_[j + 1] - strikeGrid_[j - 1]) * 0.5);
        }
        density[k][0] = density[k][1];
        density[k][K - 1] = density[k][K - 2];
    }

    // Standard normal draws in Box-Muller pairs from MT19937 (seed 5489); one
    // draw per path and weight, kept for the first path of each block.
    const std::size_t stride = params_.pathStride;
    Matrix minimal(N / stride, n, 0.0);
    boost::random::mt19937 engine;  // default seed 5489
    const double scale = 1.0 / 4294967296.0;
    bool pending = false;
    double second = 0.0;
    const auto nextNormal = [&]() {
        if (pending) {
            pending = false;
            return second;
        }
        const double u1 = engine() * scale;
        const double u2 = engine() * scale;
        const double r = std::sqrt(-2.0 * std::log(1.0 - u2));
        second = r * std::sin(2.0 * M_PI * u1);
        pending = true;
        return r * std::cos(2.0 * M_PI * u1);
    };
    for (std::size_t p = 0; p < N; ++p)
        for (std::size_t c = 0; c < n; ++c) {
            const double z = nextNormal();
            if (p % stride == 0 && p / stride < minimal.size1()) minimal(p / stride, c) = z;
        }

    Matrix pathWeights(N, n);
    for (std::size_t p = 0; p < N; ++p)
        for (std::size_t c = 0; c < n; ++c) pathWeights(p, c) = weights_[c];

    // Everything computed: take it over.
    timeGrid_ = timeGrid.getGridPoints();
    processDescriptions_ = descriptions;
    pathRangeBounds_ = pathRangeBounds;
    numberOfSimulations_ = N;
    results_.assign(N, 0.0);
    indexLocalVol_.swap(localVol);
    indexForwards_.swap(forwards);
    indexDividends_.swap(dividends);
    constituentDividends_.swap(constituentDividends);
    indexImpliedVol_.swap(impliedVol);
    indexCallPrices_.swap(callPrices);
    indexDensity_.swap(density);
    minimalVectors_.swap(minimal);
    pathWeights_.swap(pathWeights);
    simulatedImpliedVols_ = Matrix(T, K, 0.0);
    averagedSpots_ = averaged;
    const std::vector<double>& F = generator_->F();
    for (std::size_t p = 0; p < N; ++p)
        for (std::size_t c = 0; c < n; ++c) (*averagedSpots_)(p, c) = F[c];
    gByStep_.resize(T);

    using Numerics::LinearAlgebra::writeMatlab;
    writeDebugFile_("IndexStrikeGrid.dat",
                    [this](std::ostream& os) { writeMatlab(os, strikeGrid_.getGridPoints(), false); });
    writeDebugFile_("timeGrid.dat", [this](std::ostream& os) { writeMatlab(os, timeGrid_, false); });
    writeDebugFile_("Index_Forward.dat", [this](std::ostream& os) { writeMatlab(os, indexForwards_, false); });
    writeDebugFile_("Index_IV.dat", [this](std::ostream& os) { writeMatlab(os, indexImpliedVol_); });
    writeDebugFile_("Index_LV.dat", [this](std::ostream& os) { writeMatlab(os, indexLocalVol_); });
    writeDebugFile_("Index_Density.dat", [this](std::ostream& os) {
        writeMatlab(os, Numerics::LinearAlgebra::toMatrix(indexDensity_));
    });

    lastTimeIndex_ = -1;
    updateFwd(state, 0, Matrix());
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::updateFwd(const Matrix& state, std::size_t timeIndex,
                                                                       const Matrix&) {
    using boost::posix_time::microsec_clock;
    using boost::posix_time::ptime;
    using Numerics::LinearAlgebra::writeMatlab;
    const std::int64_t b = static_cast<std::int64_t>(timeIndex);
    ZUR_REQUIRE(b > lastTimeIndex_, "Error: incorrect order when calling updateFwd() " << lastTimeIndex_ << " " << b);
    ZUR_REQUIRE(timeIndex < timeGrid_.size() && timeIndex < gByStep_.size(),
                "Error: time index " << timeIndex << " outside the time grid of " << timeGrid_.size()
                                     << " points (is the calibration initialised?)");
    // The step prints with 20 digits; the caller's format comes back afterwards.
    LocalCorrelationStreamFormatGuard coutFormat(std::cout);
    const ptime t0 = microsec_clock::local_time();
    std::cout << "UniversalPairLocalCorrelationCalibrationPricingFunction::updateFwd() " << b << std::endl;

    const std::size_t n = constituents_.size();
    const std::uint64_t v = computeNumberOfConstituentProcessValues(state.size2(), n);
    ZUR_REQUIRE(v > 2, "we need spot,var and total dividends per underlying for " << n << " udls, but found only " << v
                                                                                  << " values");
    const std::size_t N = state.size1();
    ZUR_REQUIRE(N == pathWeights_.size1() && N == averagedSpots_->size1(),
                "Error: #paths " << N << " != #paths of the calibration " << pathWeights_.size1());

    std::cout << "Forwards time steps " << b;
    std::cout.precision(20);
    for (std::size_t c = 0; c < n; ++c) {
        double sum = 0.0;
        for (std::size_t p = 0; p < N; ++p) sum += state(p, c * v);
        std::cout << "FORWARDS " << c << " " << sum / static_cast<double>(N) << std::endl;
    }
    std::cout << std::endl;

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
    std::cout << " Index Fwd vs Simulated " << forward << " " << simulatedForward << " stdError " << standardError
              << std::endl;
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
    const ptime m01 = microsec_clock::local_time();
    std::cout << "Log 01 " << std::endl;
    const ptime m02 = microsec_clock::local_time();
    std::cout << "Log 02 " << std::endl;

    const Matrix& A = generator_->corr0();
    const Matrix& B = generator_->corr1();
    const std::vector<double>& F = generator_->F();
    const Grid1D& moneyness = moneynessGrid();
    const std::size_t K = strikeGrid_.size(), q = L * L;
    Matrix PUA, PUB, PUD, PM;
    std::vector<double> mass;
    buildPUandPM(PUA, PUB, PUD, PM, mass, state, constituentDividends_[timeIndex], stepWeights, A, B, F, moneyness,
                 strikeGrid_, indexValues);
    const ptime m03 = microsec_clock::local_time();
    std::cout << "Log 03 " << std::endl;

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
    const ptime m04 = microsec_clock::local_time();
    std::cout << "Log 04 " << std::endl;

    Matrix minimal = minimalVectors_;
    Matrix ZAZ, ZBZ, ZZ, MZ;
    std::vector<double> offsets;
    const auto buildConstraints = [&]() {
        buildZandMZ(ZAZ, ZBZ, ZZ, MZ, minimal, state, A, B, F, moneyness, params_.pathStride);
        offsets.resize(ZBZ.size1());
        for (std::size_t r = 0; r < offsets.size(); ++r) offsets[r] = ZBZ(r, 0) - 0.01 * ZZ(r, 0);
    };
    buildConstraints();
    const ptime m05 = microsec_clock::local_time();
    std::cout << "Log 05 " << std::endl;

    Matrix WPM(PM);
    for (std::size_t i = 0; i < K; ++i)
        for (std::size_t j = 0; j < q; ++j) WPM(i, j) *= w[i];
    Matrix normal;
    Numerics::LinearAlgebra::multiplyTransposeAbyB(normal, PM, WPM);
    std::vector<double> linear(q, 0.0);
    for (std::size_t i = 0; i < K; ++i)
        for (std::size_t j = 0; j < q; ++j) linear[j] -= PM(i, j) * target[i];
    const std::vector<double> lower(q, params_.lowerBound), upper(q, params_.upperBound);
    const ptime m06 = microsec_clock::local_time();
    std::cout << "Log 06 " << std::endl;
    const ptime m07 = microsec_clock::local_time();
    std::cout << "Log 07 " << std::endl;

    const bool prior = !previousBeta_.empty();
    ZUR_REQUIRE(!prior || previousBeta_.size() == q,
                "Error: #previous solution " << previousBeta_.size() << " != L*L = " << q);
    if (prior)
        for (std::size_t j = 0; j < q; ++j) linear[j] -= params_.priorWeight * previousBeta_[j];
    const ptime mMinus1 = microsec_clock::local_time();
    std::cout << "Log --1 " << std::endl;

    Matrix H(normal);
    for (std::size_t r = 0; r < q; ++r) {
        for (std::size_t c = 0; c < q; ++c) H(r, c) += params_.penaltyWeight * penaltyMatrix_(r, c);
        if (prior) H(r, r) += params_.priorWeight;
    }

    std::uint64_t fittedSteps = fittedSteps_;
    Matrix C2, M2;
    std::vector<double> d2, lower2, upper2, x, beta;
    std::int32_t status = 0;
    const auto solve = [&]() {
        eliminateSymmetryConstraints(C2, d2, M2, lower2, upper2, H, linear, MZ, lower, upper, L);
        x.assign(d2.size(), 0.0);
        status = Numerics::Optimization::LinearQuadraticProgramming::solveNeu(x, C2, d2, M2, offsets, lower2,
                                                                               upper2, 0, 1e-10);
        checkLocalCorrelationProgrammeSolution(status, x, M2, offsets, lower2, upper2, timeIndex);
        expandSymmetry(beta, x, L);
    };
    eliminateSymmetryConstraints(C2, d2, M2, lower2, upper2, H, linear, MZ, lower, upper, L);
    if (fittedSteps == 203) {
        writeDebugFile_(localCorrelationFileNumber("C2", fittedSteps), [&](std::ostream& os) { writeMatlab(os, C2); });
        writeDebugFile_(localCorrelationFileNumber("d2", fittedSteps),
                        [&](std::ostream& os) { writeMatlab(os, d2, false); });
        writeDebugFile_(localCorrelationFileNumber("M2", fittedSteps), [&](std::ostream& os) { writeMatlab(os, M2); });
        writeDebugFile_(localCorrelationFileNumber("bl2", fittedSteps),
                        [&](std::ostream& os) { writeMatlab(os, lower2, false); });
        writeDebugFile_(localCorrelationFileNumber("bu2", fittedSteps),
                        [&](std::ostream& os) { writeMatlab(os, upper2, false); });
        writeDebugFile_(localCorrelationFileNumber("b", fittedSteps),
                        [&](std::ostream& os) { writeMatlab(os, offsets, false); });
    }
    ++fittedSteps;
    solve();
    std::cout << "Opt err code " << status << "  beta " << beta.size() << std::endl;

    std::vector<double> fitted(K, 0.0);
    Numerics::LinearAlgebra::multiplyAx(fitted, WPM, beta);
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
    const double error = computeErrors(residual, strikeGrid_, w, Matrix(), Matrix(), Matrix(), PM, target, beta, 0);
    std::cout << "Calibration Error " << error << std::endl;
    const ptime mMinus2 = microsec_clock::local_time();
    std::cout << "Log --2 " << std::endl;
    std::cout << "Check for first try " << std::endl;

    RepairReportFiles reports;
    reports.folder = params_.debugFolder;
    reports.counter = repairReportCounter_;
    RepairReportFiles* reportFiles = debugFilesOn_() ? &reports : nullptr;
    const std::string label = "CheckCorrelation t=" + localCorrelationExactText(timeGrid_[timeIndex]) + " #misses ";
    double worst = computeMinimalvectors(minimal, beta, L, state, *generator_, params_.pathStride, label,
                                         params_.pathStride, reportFiles);
    const ptime mMinus3 = microsec_clock::local_time();
    std::cout << "Log --3 " << std::endl;

    std::uint64_t k = 0;
    while (worst < 0.0 && k < params_.maxCorrectionIterations) {
        buildConstraints();
        solve();
        std::cout << "Check for iteration " << k << std::endl;
        // Rows stay those of the paths r pathStride, whatever stride the check samples.
        worst = computeMinimalvectors(minimal, beta, L, state, *generator_, params_.iterationPathStride, "",
                                      params_.pathStride, nullptr);
        ++k;
    }
    std::cout << "used # iterations " << k << std::endl;
    ZUR_REQUIRE(!(worst < 0.0), "Error: the local correlation matrices at time index "
                                    << timeIndex << " are not positive semidefinite after " << k
                                    << " corrective solves (worst relative eigenvalue " << worst << ")");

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
        std::cout << "before defect " << std::endl;
        // The defect is measured where the simulated smile has volatilities
        // of its own; elsewhere its current value is 0.
        std::vector<double> measured(simulatedVols);
        for (std::size_t i = 0; i < K; ++i)
            if (i < first || i > last) measured[i] = indexVols[i];
        computeDefectImpliedVariance(defect, measured, indexVols, first, last, std::vector<double>(), 0.0, b,
                                     params_.maxDefectAveraging);
        std::cout << "after defect " << std::endl;
    }
    std::cout << "Fwd Adjustment " << b << " " << timeGrid_[timeIndex] << " " << simulatedForward - forward
              << " ATM Vars " << indexAtmVariance << " : " << simulatedAtmVariance << std::endl;
    for (std::size_t i = 0; i < K; ++i) {
        const double indexLocalVariance = std::fabs(PUB(i, 0)) > 0.0 ? indexLocalVol_(timeIndex, i) *
                                                                           indexLocalVol_(timeIndex, i)
                                                                     : 0.0;
        std::cout << "Errors " << b << " " << i << " " << strikeGrid_[i] << " indexLVar " << indexLocalVariance
                  << " fitted " << indexLocalVariance - residual[i] << " diff " << -residual[i] << " indexIV "
                  << indexVols[i] << " simulated " << simulatedVols[i] << std::endl;
    }
    writeDebugFile_(localCorrelationFileNumber("IV_Index", timeIndex),
                    [&](std::ostream& os) { writeMatlab(os, indexVols, false); });
    writeDebugFile_(localCorrelationFileNumber("IV_Simulated", timeIndex),
                    [&](std::ostream& os) { writeMatlab(os, simulatedVols, false); });
    writeDebugFile_(localCorrelationFileNumber("IV_Defect", timeIndex),
                    [&](std::ostream& os) { writeMatlab(os, defect, false); });

    Matrix g;
    computeGfromBeta(g, beta, L);
    std::cout << "Set matrix g at " << b << " in " << generator_.get() << std::endl << std::endl;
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
    lastFitReport_.solverStatus = status;
    lastFitReport_.correctionIterations = k;
    lastFitReport_.worstRelativeEigenvalue = worst;
    lastFitReport_.calibrationError = error;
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

    const ptime tEnd = microsec_clock::local_time();
    std::cout << "Solver Times: preop Opt  " << (mMinus1 - t0) << "  opt " << (mMinus2 - mMinus1) << " minVec "
              << (mMinus3 - mMinus2) << " final " << (tEnd - mMinus3) << " detail " << (m01 - t0) << " "
              << (m02 - m01) << " " << (m03 - m02) << " " << (m04 - m03) << " " << (m05 - m04) << " " << (m06 - m05)
              << " " << (m07 - m06) << " " << (mMinus1 - m07) << std::endl;
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
