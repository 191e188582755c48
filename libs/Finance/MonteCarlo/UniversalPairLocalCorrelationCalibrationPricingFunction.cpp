#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "Finance/Specification/OptionType.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Finance/Utils/BuehlerUtils.h"
#include "Utilities/Exception.h"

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
    std::vector<double> result(strikes.size());
    for (std::size_t k = 0; k < strikes.size(); ++k) {
        const double strike = strikes[k];
        double payoff = 0.0;
        for (double value : indexValues) payoff += std::max(value - shift - strike, 0.0);
        const double price = payoff / n;
        const double xStrike = Buehler::computeXStrike(strike, forward, dividends);
        result[k] = BlackScholes::calcImpliedVol(price / (forward - dividends), xStrike, expiry, 1.0, 1.0,
                                                 OptionType::Call, 0.001);
    }
    vols.swap(result);
    first = 0;
    last = strikes.size() < 2 ? 0 : strikes.size() - 1;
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

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
