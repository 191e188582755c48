// Index and fit helpers of the local-correlation calibration: index values,
// forwards and implied volatilities of the paths, defects, weights and residuals.
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Finance/Specification/OptionType.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Finance/Utils/BuehlerUtils.h"
#include "Numerics/LinearAlgebra/Matrix.h"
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
            weights(p, c) *= indexWeightGrowth(spot, dividends);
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
    // The payoff sums over the sorted values: the terms above the strike, or
    // all terms less those below it, whichever are fewer (values that are no
    // finite numbers, which admit no order, are summed as they come).
    const bool ordered = std::all_of(indexValues.begin(), indexValues.end(), [](double x) { return std::isfinite(x); });
    std::vector<double> sorted(indexValues);
    if (ordered) std::sort(sorted.begin(), sorted.end());
    double total = 0.0;
    for (double value : sorted) total += value;
    for (std::size_t k = 0; k < K; ++k) {
        const double level = shift + strikes[k];
        const std::size_t above =
            ordered ? static_cast<std::size_t>(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), level))
                    : 0;
        const std::size_t below = sorted.size() - above;
        double payoff = 0.0;
        if (!ordered) {
            for (double value : indexValues) payoff += std::max(value - level, 0.0);
        } else if (above <= below) {
            for (std::size_t i = below; i < sorted.size(); ++i) payoff += sorted[i] - level;
        } else {
            double under = 0.0;
            for (std::size_t i = 0; i < below; ++i) under += level - sorted[i];
            payoff = (total - n * level) + under;
        }
        payoff = std::max(payoff, 0.0);
        const double strike = strikes[k];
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

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeImpliedVarianceErrors(
    std::vector<double>& errors, const std::vector<double>& vols, const std::vector<double>& indexValues,
    double shift, const std::vector<double>& strikes, double forward, double dividends, double expiry) {
    ZUR_REQUIRE(vols.size() >= strikes.size(), "Error: #vols " << vols.size() << " < #strikes " << strikes.size());
    const std::size_t P = indexValues.size();
    errors.assign(strikes.size(), std::numeric_limits<double>::infinity());
    const double scale = forward - dividends;
    if (P < 2 || !(scale > 0.0) || !(expiry > 0.0)) return;
    const double rootT = std::sqrt(expiry), paths = static_cast<double>(P);
    for (std::size_t k = 0; k < strikes.size(); ++k) {
        const double X = (strikes[k] - dividends) / scale, sigma = vols[k];
        if (!(X > 0.0) || !(sigma > 0.0)) continue;
        double sum = 0.0, squares = 0.0;
        for (double I : indexValues) {
            const double payoff = std::max(I - shift - strikes[k], 0.0);
            sum += payoff;
            squares += payoff * payoff;
        }
        const double mean = sum / paths;
        const double priceError = std::sqrt(std::max(squares / paths - mean * mean, 0.0) / paths) / scale;
        const double deviation = sigma * rootT;
        const double d1 = (-std::log(X) + 0.5 * deviation * deviation) / deviation;
        const double vega = std::exp(-0.5 * d1 * d1) / std::sqrt(2.0 * M_PI) * rootT;
        if (vega > 1e-12) errors[k] = 2.0 * sigma * priceError / vega;
    }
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
    ZUR_LOG(DEBUG) << "Defect " << step << " " << omega;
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

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeSquaredIndexLevels(
    std::vector<double>& levels, const std::vector<double>& mass, const std::vector<double>& indexValues,
    const std::vector<double>& strikes) {
    std::vector<double> nodeValues(strikes.size()), pathValues(indexValues.size());
    for (std::size_t k = 0; k < strikes.size(); ++k) nodeValues[k] = strikes[k] * strikes[k];
    for (std::size_t p = 0; p < indexValues.size(); ++p) pathValues[p] = indexValues[p] * indexValues[p];
    computeEndNodeAverages(levels, nodeValues, mass, indexValues, strikes, pathValues);
}

void UniversalPairLocalCorrelationCalibrationPricingFunction::computeEndNodeAverages(
    std::vector<double>& averages, const std::vector<double>& nodeValues, const std::vector<double>& mass,
    const std::vector<double>& indexValues, const std::vector<double>& strikes, const std::vector<double>& pathValues) {
    ZUR_REQUIRE(mass.size() == strikes.size(), "Error: #mass " << mass.size() << " != #strikes " << strikes.size());
    ZUR_REQUIRE(nodeValues.size() == strikes.size(),
                "Error: #node values " << nodeValues.size() << " != #strikes " << strikes.size());
    ZUR_REQUIRE(pathValues.size() == indexValues.size(),
                "Error: #path values " << pathValues.size() << " != #index values " << indexValues.size());
    const std::size_t K = strikes.size();
    std::vector<double> result(nodeValues);
    if (K > 0) {
        // Paths at or beyond an end lie wholly on its node.
        double belowCount = 0.0, belowSum = 0.0, aboveCount = 0.0, aboveSum = 0.0;
        for (std::size_t p = 0; p < indexValues.size(); ++p) {
            const double I = indexValues[p];
            if (I <= strikes[0]) {
                belowCount += 1.0;
                belowSum += pathValues[p];
            } else if (I >= strikes[K - 1]) {
                aboveCount += 1.0;
                aboveSum += pathValues[p];
            }
        }
        const auto end = [&](std::size_t k, double count, double sum) {
            if (count > 0.0 && mass[k] > 0.0)
                result[k] = (std::max(mass[k] - count, 0.0) * result[k] + sum) / std::max(mass[k], count);
        };
        if (K == 1) {
            end(0, belowCount + aboveCount, belowSum + aboveSum);
        } else {
            end(0, belowCount, belowSum);
            end(K - 1, aboveCount, aboveSum);
        }
    }
    averages.swap(result);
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
    ZUR_LOG(DEBUG) << "Shift correlation matrix | relative shift " << relativeShift << " | absolute shift "
              << absoluteShift;
    for (std::size_t i = 0; i < matrix.size1(); ++i)
        for (std::size_t j = 0; j < matrix.size2(); ++j)
            matrix(i, j) = relativeShift * matrix(i, j) + (1.0 - relativeShift) + (i == j ? 0.0 : absoluteShift);
}


}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
