#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/math/distributions/normal.hpp>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

namespace {

namespace UniversalPairLocalCorrelationCalibrationPricingFunctionTestUnit {

using Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction;
typedef UniversalPairLocalCorrelationCalibrationPricingFunction Calibration;
typedef Calibration::Matrix Matrix;
typedef Calibration::Grid1D Grid1D;

Matrix matrixOf(const std::vector<std::vector<double> >& rows) {
    Matrix m(rows.size(), rows.empty() ? 0 : rows[0].size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) m(i, j) = rows[i][j];
    return m;
}

std::uint64_t valuesPerConstituent(std::uint64_t size, std::uint64_t n) {
    return UniversalPairLocalCorrelationCalibrationPricingFunction::computeNumberOfConstituentProcessValues(size, n);
}

TEST(CompressedStateRows, ValuesPerConstituentOfRowsThatDivide) {
    struct Case {
        std::uint64_t size, n, expected;
    };
    const Case cases[] = {
        {12, 4, 3},  // spot, variance and dividends of four constituents
        {0, 1, 0},   {0, 7, 0},  // an empty row gives no values for any basket
        {5, 5, 1},   {5, 1, 5},  {8, 4, 2},
        {std::uint64_t(1) << 40, std::uint64_t(1) << 20, std::uint64_t(1) << 20},
    };
    for (const Case& c : cases) EXPECT_EQ(valuesPerConstituent(c.size, c.n), c.expected) << c.size << " " << c.n;
}

TEST(CompressedStateRows, RowsThatDoNotDivideAreRefused) {
    EXPECT_RAISES(valuesPerConstituent(12, 5),
                  "Exception Error: the compressed state has a size 12 which is no multiple of 5");
    EXPECT_RAISES(valuesPerConstituent(7, 2),
                  "Exception Error: the compressed state has a size 7 which is no multiple of 2");
    // No constituents at all: refused rather than a division by zero.
    EXPECT_RAISES(valuesPerConstituent(3, 0),
                  "Exception Error: the compressed state has a size 3 which is no multiple of 0");
}

// Two paths of two constituents with spot, variance and total dividends each.
struct LocalCorrelationIndexFixture : ::testing::Test {
    Matrix state = matrixOf({{100.0, 0.04, 0.0, 50.0, 0.09, 10.0}, {80.0, 0.04, 100.0, 60.0, 0.09, 59.999}});
    Matrix weights = matrixOf({{0.5, 2.0}, {1.0, 1.0}});
};

TEST_F(LocalCorrelationIndexFixture, IndexValuesWeighTheSpots) {
    std::vector<double> values;
    Calibration::computeIndexValues(values, state, weights);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_DOUBLE_EQ(values[0], 0.5 * 100.0 + 2.0 * 50.0);
    EXPECT_DOUBLE_EQ(values[1], 80.0 + 60.0);
}

TEST_F(LocalCorrelationIndexFixture, IndexValuesRefuseMismatchedInputs) {
    std::vector<double> values{7.0};
    EXPECT_RAISES(Calibration::computeIndexValues(values, Matrix(2, 0), weights),
                  "Exception Error: we need at least spot per constituent, but found only 0 values ");
    EXPECT_RAISES(Calibration::computeIndexValues(values, state, matrixOf({{1.0, 1.0}})),
                  "Exception Error: #paths 2 != #weights 1");
    EXPECT_RAISES(Calibration::computeIndexValues(values, state, matrixOf({{1.0, 1.0, 1.0, 1.0}})),
                  "Exception Error: the compressed state has a size 6 which is no multiple of 4");
    EXPECT_EQ(values, std::vector<double>{7.0});
}

// The spot of the state has gone ex: the basket reinvests what was paid,
// growing by 1 + Div / S = (S + Div) / S, the spot before over the spot after.
TEST_F(LocalCorrelationIndexFixture, PerformanceBasketCompoundsDividendFactors) {
    Calibration::updateIndexWeightsForPerformanceBasket(weights, state, {});
    // Path 0: no dividends keep the weight; (50 + 10) / 50 = 1.2.
    EXPECT_EQ(weights(0, 0), 0.5);
    EXPECT_DOUBLE_EQ(weights(0, 1), 2.0 * 1.2);
    // Path 1: dividends larger than the spot are taken as they are.
    EXPECT_DOUBLE_EQ(weights(1, 0), 180.0 / 80.0);
    EXPECT_DOUBLE_EQ(weights(1, 1), 1.0 + 59.999 / 60.0);
    Calibration::updateIndexWeightsForPerformanceBasket(weights, state, {});
    EXPECT_DOUBLE_EQ(weights(0, 1), 2.0 * 1.2 * 1.2);

    // A 10 % dividend: the spot falls from 100 to 90 and the weight grows by 100 / 90.
    Matrix single = matrixOf({{1.0}});
    Calibration::updateIndexWeightsForPerformanceBasket(single, matrixOf({{90.0, 0.04, 10.0}}), {});
    EXPECT_DOUBLE_EQ(single(0, 0), 100.0 / 90.0);
    // A spot near 0 is floored at 0.01.
    Calibration::updateIndexWeightsForPerformanceBasket(single, matrixOf({{0.001, 0.04, 0.02}}), {});
    EXPECT_DOUBLE_EQ(single(0, 0), 100.0 / 90.0 * 3.0);
}

TEST_F(LocalCorrelationIndexFixture, PerformanceBasketRefusesShortStatesAndMissingRows) {
    Matrix twoValues = matrixOf({{100.0, 0.04, 50.0, 0.09}});
    Matrix oneRow = matrixOf({{1.0, 1.0}});
    EXPECT_RAISES(Calibration::updateIndexWeightsForPerformanceBasket(oneRow, twoValues, {}),
                  "Exception Error: we need at least spot, (vol) , and dividend per constituent, but found only 2 "
                  "values ");
    // More paths than rows of weights: refused instead of writing past the weights.
    EXPECT_RAISES(Calibration::updateIndexWeightsForPerformanceBasket(oneRow, state, {}),
                  "Exception Error: #paths 2 != #weights 1");
    EXPECT_DOUBLE_EQ(oneRow(0, 0), 1.0);
}

// The exponentially weighted average of a piecewise-constant spot path (the
// spot of step b held on (t_{b-1}, t_b]), integrated exactly interval by interval.
double exactWindowAverage(const std::vector<double>& times, const std::vector<double>& spots, std::size_t b,
                          double decay) {
    const double t = times[b];
    double mass = 0.0, weighted = 0.0;
    for (std::size_t i = 1; i <= b; ++i) {
        const double width = times[i] - times[i - 1];
        const double piece =
            decay == 0.0 ? width : std::exp(-decay * (t - times[i])) * -std::expm1(-decay * width) / decay;
        mass += piece;
        weighted += piece * spots[i];
    }
    return weighted / mass;
}

TEST(LocalCorrelationWindowAveragedSpots, RecursionMatchesTheExactWeightedAverage) {
    const std::vector<double> times{0.0, 0.25, 1.0, 1.5, 3.0};
    const std::vector<double> spots{100.0, 104.0, 91.0, 97.0, 120.0};
    for (double decay : {2.0, 0.5, 1e-9, 0.0, -0.3}) {
        Matrix averaged(1, 1);
        averaged(0, 0) = -1.0;  // step 0 overwrites whatever is there
        for (std::size_t b = 0; b < times.size(); ++b) {
            Calibration::updateWindowAveragedSpots(averaged, matrixOf({{spots[b], 0.04, 0.0}}), times, b, decay);
            const double expected = b == 0 ? spots[0] : exactWindowAverage(times, spots, b, decay);
            EXPECT_NEAR(averaged(0, 0), expected, 1e-9) << "decay " << decay << " step " << b;
        }
    }
}

TEST(LocalCorrelationWindowAveragedSpots, RefusesMismatchedRowsAndTimeIndices) {
    Matrix averaged(2, 1, 5.0);
    const std::vector<double> times{0.0, 1.0};
    EXPECT_RAISES(Calibration::updateWindowAveragedSpots(averaged, matrixOf({{1.0, 0.1}}), times, 1, 1.0),
                  "Exception Error: #paths 1 != #rows of windowAveragedSpots 2");
    EXPECT_RAISES(Calibration::updateWindowAveragedSpots(averaged, matrixOf({{1.0}, {2.0}}), times, 2, 1.0),
                  "Exception Error: time index 2 outside the time grid of 2 points");
    EXPECT_DOUBLE_EQ(averaged(1, 0), 5.0);
}

TEST(LocalCorrelationSimulatedIndexForward, MeanAndStandardError) {
    double mean = 0.0, error = 0.0;
    Calibration::computeSimulatedIndexForward(mean, error, {1.0, 2.0, 3.0, 4.0});
    EXPECT_DOUBLE_EQ(mean, 2.5);
    EXPECT_DOUBLE_EQ(error, std::sqrt(1.25 / 4.0));  // population variance 1.25
    Calibration::computeSimulatedIndexForward(mean, error, std::vector<double>(10, 0.3));
    EXPECT_NEAR(mean, 0.3, 1e-15);
    EXPECT_FALSE(std::isnan(error));
    EXPECT_LT(error, 1e-8);  // rounding only, never a negative variance
    EXPECT_RAISES(Calibration::computeSimulatedIndexForward(mean, error, {}),
                  "Exception Error: no index values for the simulated forward");
}

// P index values S = (F - D) X + D whose pure process X has exact lognormal
// quantiles of volatility sigma, each moved by an offset.
std::vector<double> lognormalIndex(std::size_t n, double sigma, double expiry, double forward, double dividends,
                                   double offset) {
    const boost::math::normal normal;
    std::vector<double> values(n);
    const double s = sigma * std::sqrt(expiry);
    for (std::size_t p = 0; p < n; ++p) {
        const double z = boost::math::quantile(normal, (p + 0.5) / n);
        values[p] = (forward - dividends) * std::exp(s * z - 0.5 * s * s) + dividends + offset;
    }
    return values;
}

TEST(LocalCorrelationSimulatedIndexVols, RecoverTheVolatilityOfLognormalQuantiles) {
    struct Case {
        double sigma, expiry, forward, dividends, offset;
    };
    const Case cases[] = {{0.2, 1.0, 100.0, 0.0, 0.0}, {0.35, 2.0, 100.0, 15.0, 0.0}, {0.25, 0.5, 80.0, 5.0, 3.0}};
    for (const Case& c : cases) {
        const std::vector<double> values = lognormalIndex(40000, c.sigma, c.expiry, c.forward, c.dividends, c.offset);
        double simulated = 0.0, error = 0.0;
        Calibration::computeSimulatedIndexForward(simulated, error, values);
        std::vector<double> vols{9.0};
        std::uint64_t first = 7, last = 7;
        const Grid1D strikes(5, 0.8 * c.forward, 1.2 * c.forward);
        Calibration::computeSimulatedIndexImpliedVolatilities(vols, first, last, c.expiry, values, simulated,
                                                              c.forward, strikes, c.dividends);
        ASSERT_EQ(vols.size(), 5u);
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(last, 4u);
        for (double vol : vols) EXPECT_NEAR(vol, c.sigma, 2e-3) << c.sigma << " " << c.dividends;
        // The order of the paths does not matter.
        std::vector<double> shuffled(values.rbegin(), values.rend()), again;
        std::mt19937 engine(3);
        std::shuffle(shuffled.begin(), shuffled.end(), engine);
        Calibration::computeSimulatedIndexImpliedVolatilities(again, first, last, c.expiry, shuffled, simulated,
                                                              c.forward, strikes, c.dividends);
        ASSERT_EQ(again.size(), vols.size());
        for (std::size_t k = 0; k < vols.size(); ++k) EXPECT_NEAR(again[k], vols[k], 1e-12) << k;
    }
}

TEST(LocalCorrelationSimulatedIndexVols, SingleStrikeAndRefusedInputs) {
    const std::vector<double> values = lognormalIndex(1000, 0.3, 1.0, 100.0, 0.0, 0.0);
    std::vector<double> vols;
    std::uint64_t first = 3, last = 3;
    Calibration::computeSimulatedIndexImpliedVolatilities(vols, first, last, 1.0, values, 100.0, 100.0,
                                                          Grid1D(std::vector<double>{100.0}), 0.0);
    ASSERT_EQ(vols.size(), 1u);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 0u);
    EXPECT_NEAR(vols[0], 0.3, 5e-3);
    EXPECT_RAISES(Calibration::computeSimulatedIndexImpliedVolatilities(vols, first, last, 1.0, {}, 100.0, 100.0,
                                                                        Grid1D(std::vector<double>{100.0}), 0.0),
                  "Exception Error: no index values for the implied volatilities");
    EXPECT_RAISES(Calibration::computeSimulatedIndexImpliedVolatilities(vols, first, last, 1.0, values, 100.0, 100.0,
                                                                        Grid1D(std::vector<double>{100.0}), 100.0),
                  "Exception Error: the index forward 100 is not above its dividends 100");
    EXPECT_EQ(vols.size(), 1u);
}

TEST(LocalCorrelationDefectImpliedVariance, AveragingWeightsFollowStepAndCap) {
    struct Case {
        std::int64_t step;
        double cap, omega;
    };
    const Case cases[] = {{7, 10.0, 0.5}, {6, 10.0, 1.0}, {0, 10.0, 1.0}, {3, 1.0, 1.0},
                          {20, 10.0, 0.1}, {20, 1.0, 1.0}, {8, 2.5, 0.4}};
    for (const Case& c : cases) {
        // The current defect is 0 at the first strike, so what is left of the old one is 1 - omega.
        std::vector<double> defect{1.0};
        const std::string printed = TessrinTest::debugMessagesOf([&] { Calibration::computeDefectImpliedVariance(defect, {0.2, 0.25}, {0.2, 0.3}, 0, 1, {}, 0.0, c.step, c.cap); });
        ASSERT_EQ(defect.size(), 2u);
        EXPECT_NEAR(defect[0], 1.0 - c.omega, 1e-14) << c.step << " " << c.cap;
        EXPECT_NEAR(defect[1], c.omega * (0.09 - 0.0625), 1e-14) << c.step << " " << c.cap;  // new entries start at 0
        std::ostringstream expected;
        expected << "Defect " << c.step << " " << c.omega << "\n";
        EXPECT_EQ(printed, expected.str());
    }
}

TEST(LocalCorrelationDefectImpliedVariance, RefusesShortTargetsAndCapsBelowOne) {
    std::vector<double> defect{0.5};
    EXPECT_RAISES(Calibration::computeDefectImpliedVariance(defect, {0.2, 0.25}, {0.2}, 0, 1, {}, 0.0, 3, 1.0),
                  "Exception Error: #target vols 1 < #simulated vols 2");
    EXPECT_RAISES(Calibration::computeDefectImpliedVariance(defect, {0.2}, {0.2}, 0, 0, {}, 0.0, 3, 0.5),
                  "Exception Error: the defect averaging cap 0.5 is below 1");
    EXPECT_EQ(defect, std::vector<double>{0.5});
}

// The noise of a simulated implied variance: two paths at 110 and 90 (moved
// there from 115 and 95 by the shift 5), forward 100, no dividends, one
// year. At strike 100 the payoffs 10 and 0 have the mean 5 and the standard
// error sqrt(25 / 2), 0.0354 of the forward; the Black vega at 20 % is
// phi(0.1); at 95 the payoffs 15 and 0 give sqrt(56.25 / 2) and d1 =
// (ln(100 / 95) + 0.02) / 0.2. A strike without volatility, one below the
// dividends (X-strike below 0) and a single path have no noise to measure.
TEST(LocalCorrelationDefectImpliedVariance, TheNoiseOfASimulatedImpliedVarianceIsThatOfItsPayoffOverTheVega) {
    const auto phi = [](double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); };
    std::vector<double> errors;
    Calibration::computeImpliedVarianceErrors(errors, {0.2, 0.2, 0.0}, {115.0, 95.0}, 5.0, {100.0, 95.0, 100.0},
                                              100.0, 0.0, 1.0);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NEAR(errors[0], 2.0 * 0.2 * std::sqrt(12.5) / 100.0 / phi(0.1), 1e-14);
    const double d1 = (std::log(100.0 / 95.0) + 0.02) / 0.2;
    EXPECT_NEAR(errors[1], 2.0 * 0.2 * std::sqrt(28.125) / 100.0 / phi(d1), 1e-14);
    EXPECT_TRUE(std::isinf(errors[2]));
    // Dividends of 10: strike 5 lies below them; at 100 the scale is 90.
    Calibration::computeImpliedVarianceErrors(errors, {0.2, 0.2}, {110.0, 90.0}, 0.0, {5.0, 100.0}, 100.0, 10.0, 1.0);
    EXPECT_TRUE(std::isinf(errors[0]));
    const double X = 90.0 / 90.0;
    EXPECT_NEAR(errors[1], 2.0 * 0.2 * std::sqrt(12.5) / 90.0 / phi((-std::log(X) + 0.02) / 0.2), 1e-14);
    Calibration::computeImpliedVarianceErrors(errors, {0.2}, {110.0}, 0.0, {100.0}, 100.0, 0.0, 1.0);
    EXPECT_TRUE(std::isinf(errors[0]));
    EXPECT_RAISES(Calibration::computeImpliedVarianceErrors(errors, {0.2}, {110.0, 90.0}, 0.0, {100.0, 95.0}, 100.0,
                                                            0.0, 1.0),
                  "Exception Error: #vols 1 < #strikes 2");
}

TEST(LocalCorrelationFittingWeights, DensityPowerScaledAndDividedBySquaredStrike) {
    const Grid1D strikes(std::vector<double>{50.0, 100.0, 200.0});
    std::vector<double> weights;
    Calibration::computeFittingWeights(weights, {}, {1.0, 4.0, 9.0}, strikes, 0.5);
    ASSERT_EQ(weights.size(), 3u);
    EXPECT_DOUBLE_EQ(weights[0], 1.0 / 3.0 / 2500.0);
    EXPECT_DOUBLE_EQ(weights[1], 2.0 / 3.0 / 10000.0);
    EXPECT_DOUBLE_EQ(weights[2], 1.0 / 40000.0);
    // Vanishing densities are floored at 1e-10, equal after scaling.
    Calibration::computeFittingWeights(weights, {}, {0.0, 0.0, 0.0}, strikes, 0.5);
    EXPECT_DOUBLE_EQ(weights[0], 1.0 / 2500.0);
    EXPECT_DOUBLE_EQ(weights[2], 1.0 / 40000.0);
    Calibration::computeFittingWeights(weights, {}, {}, Grid1D(), 0.5);
    EXPECT_TRUE(weights.empty());
    EXPECT_RAISES(Calibration::computeFittingWeights(weights, {}, {1.0}, strikes, 0.5),
                  "Exception Error: #density 1 < #strikes 3");
    EXPECT_RAISES(Calibration::computeFittingWeights(weights, {}, {1.0, 1.0}, Grid1D(std::vector<double>{0.0, 1.0}),
                                                     0.5),
                  "Exception Error: the fitting weights need positive strikes, found 0");
}

// Strikes 60 to 120 by 20; paths at 50 and 60 (at or below the first
// strike), 70 (half on each of the first two), 110 (half on each of the last
// two), 120 and 150 (at or beyond the last). The end nodes hold masses 2.5:
// half a path within the grid at K^2 and two piled paths at their own I^2.
TEST(LocalCorrelationFitHelpers, SquaredIndexLevelsHoldThePathsBeyondTheGrid) {
    const std::vector<double> strikes{60.0, 80.0, 100.0, 120.0};
    const std::vector<double> index{50.0, 60.0, 70.0, 110.0, 120.0, 150.0};
    const std::vector<double> mass{2.5, 0.5, 0.5, 2.5};
    std::vector<double> levels;
    Calibration::computeSquaredIndexLevels(levels, mass, index, strikes);
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_DOUBLE_EQ(levels[0], (0.5 * 3600.0 + 2500.0 + 3600.0) / 2.5);
    EXPECT_DOUBLE_EQ(levels[1], 6400.0);
    EXPECT_DOUBLE_EQ(levels[2], 10000.0);
    EXPECT_DOUBLE_EQ(levels[3], (0.5 * 14400.0 + 14400.0 + 22500.0) / 2.5);
    // Within the grid every level is the strike's square.
    Calibration::computeSquaredIndexLevels(levels, {0.5, 1.0, 0.5, 0.0}, {70.0, 90.0}, strikes);
    EXPECT_EQ(levels, (std::vector<double>{3600.0, 6400.0, 10000.0, 14400.0}));
    EXPECT_RAISES(Calibration::computeSquaredIndexLevels(levels, {1.0}, index, strikes),
                  "Exception Error: #mass 1 != #strikes 4");

    // Any quantity: each piled path brings its own value (here a local
    // variance rising beyond the grid), the share within keeps the node's.
    std::vector<double> averages;
    const std::vector<double> pathValues{7.0, 8.0, 0.0, 0.0, 30.0, 50.0};
    Calibration::computeEndNodeAverages(averages, {10.0, 20.0, 30.0, 40.0}, mass, index, strikes, pathValues);
    EXPECT_EQ(averages.size(), 4u);
    EXPECT_DOUBLE_EQ(averages[0], (0.5 * 10.0 + 7.0 + 8.0) / 2.5);
    EXPECT_EQ(averages[1], 20.0);
    EXPECT_EQ(averages[2], 30.0);
    EXPECT_DOUBLE_EQ(averages[3], (0.5 * 40.0 + 30.0 + 50.0) / 2.5);
    EXPECT_RAISES(Calibration::computeEndNodeAverages(averages, {1.0}, mass, index, strikes, pathValues),
                  "Exception Error: #node values 1 != #strikes 4");
    EXPECT_RAISES(Calibration::computeEndNodeAverages(averages, {10.0, 20.0, 30.0, 40.0}, mass, index, strikes, {1.0}),
                  "Exception Error: #path values 1 != #index values 6");
}

TEST(LocalCorrelationFitHelpers, ErrorsAreSquaredResiduals) {
    const Matrix A = matrixOf({{1.0, 2.0}, {3.0, 4.0}, {0.0, 1.0}});
    std::vector<double> residual;
    const double sum = Calibration::computeErrors(residual, Grid1D(), {}, Matrix(), Matrix(), Matrix(), A,
                                                  {5.0, 10.0, 0.0}, {1.0, 1.0}, 0);
    EXPECT_EQ(residual, (std::vector<double>{2.0, 3.0, -1.0}));
    EXPECT_DOUBLE_EQ(sum, 14.0);
    EXPECT_RAISES(Calibration::computeErrors(residual, Grid1D(), {}, Matrix(), Matrix(), Matrix(), A, {5.0},
                                             {1.0, 1.0}, 0),
                  "Exception Error: #rows of A 3 != #target 1");
    EXPECT_RAISES(Calibration::computeErrors(residual, Grid1D(), {}, Matrix(), Matrix(), Matrix(), A,
                                             {5.0, 10.0, 0.0}, {1.0}, 0),
                  "Exception Error: #columns of A 2 != #beta 1");
}

TEST(LocalCorrelationFitHelpers, GfromBetaIsRowMajor) {
    Matrix g;
    Calibration::computeGfromBeta(g, {1.0, 2.0, 3.0, 4.0}, 2);
    ASSERT_EQ(g.size1(), 2u);
    ASSERT_EQ(g.size2(), 2u);
    EXPECT_EQ(g(0, 0), 1.0);
    EXPECT_EQ(g(0, 1), 2.0);
    EXPECT_EQ(g(1, 0), 3.0);
    EXPECT_EQ(g(1, 1), 4.0);
    EXPECT_EQ(Calibration::index(2, 3, 5), 13u);
    EXPECT_RAISES(Calibration::computeGfromBeta(g, {1.0, 2.0, 3.0}, 2), "Exception Error: #beta 3 != L*L = 4");
    EXPECT_EQ(g(1, 1), 4.0);
}

TEST(LocalCorrelationFitHelpers, SmoothingPasses) {
    struct Case {
        std::vector<double> input;
        int passes;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{0, 0, 4, 0, 0}, 1, {0, 1, 2, 1, 0}},
        {{0, 0, 4, 0, 0}, 2, {0, 1, 1.5, 1, 0}},
        {{0, 0, 4, 0, 0}, 0, {0, 0, 4, 0, 0}},
        {{0, 0, 4, 0, 0}, -1, {0, 0, 4, 0, 0}},
        {{3, 8}, 5, {3, 8}},
        {{}, 1, {}},
        {{1, 2, 3, 4}, 3, {1, 2, 3, 4}},  // a straight line is a fixed point
    };
    for (const Case& c : cases) {
        std::vector<double> values = c.input;
        Calibration::smooth_(values, c.passes);
        EXPECT_EQ(values, c.expected) << c.passes;
    }
}

TEST(LocalCorrelationFitHelpers, ShiftCorrelationMatrix) {
    struct Case {
        double a, s, diagonal, offDiagonal;
    };
    // Entries 1 on the diagonal and 0.4 elsewhere.
    const Case cases[] = {{1.0, 0.0, 1.0, 0.4}, {0.0, 0.2, 1.0, 1.2}, {0.5, 0.1, 1.0, 0.8}, {0.5, 0.0, 1.0, 0.7}};
    for (const Case& c : cases) {
        Matrix m = matrixOf({{1.0, 0.4, 0.4}, {0.4, 1.0, 0.4}, {0.4, 0.4, 1.0}});
        const std::string printed = TessrinTest::debugMessagesOf([&] { Calibration::shiftCorrelationMatrix(m, c.a, c.s); });
        std::ostringstream expected;
        expected << "Shift correlation matrix | relative shift " << c.a << " | absolute shift " << c.s << "\n";
        EXPECT_EQ(printed, expected.str());
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) {
                EXPECT_NEAR(m(i, j), i == j ? c.diagonal : c.offDiagonal, 1e-15) << c.a << " " << c.s;
            }
    }
}

TEST(LocalCorrelationHatFunctions, DecompositionOntoNeighbouringHats) {
    const std::vector<double> points{0.5, 1.0, 2.0, 4.0};
    struct Case {
        double x;
        std::uint64_t index;
        double weight;
    };
    const Case cases[] = {
        {0.1, 0, 1.0}, {0.5, 0, 1.0},   // at and left of the grid
        {4.0, 3, 1.0}, {9.0, 3, 1.0},   // at and right of the grid
        {1.0, 0, 0.0}, {2.0, 1, 0.0},   // interior nodes j give j - 1 with weight 0
        {0.75, 0, 0.5}, {1.5, 1, 0.5}, {3.5, 2, 0.25},
    };
    for (const Case& c : cases) {
        std::uint64_t index = 99;
        double weight = -1.0;
        Calibration::computeFirstNonVanishingDecompositionFunction(index, weight, c.x, points);
        EXPECT_EQ(index, c.index) << c.x;
        EXPECT_DOUBLE_EQ(weight, c.weight) << c.x;
    }
    std::uint64_t index = 0;
    double weight = 0.0;
    Calibration::computeFirstNonVanishingDecompositionFunction(index, weight, 3.0, {2.0});
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(weight, 1.0);
    EXPECT_RAISES(Calibration::computeFirstNonVanishingDecompositionFunction(index, weight, std::nan(""), points),
                  "Exception Error: the moneyness to decompose is not a number");
}

TEST(LocalCorrelationHatFunctions, HatsAgreeWithTheDecompositionAndSumToOne) {
    const Grid1D grid(std::vector<double>{0.5, 1.0, 2.0, 4.0});
    for (double x = 0.2; x < 5.0; x += 0.05) {
        std::uint64_t index = 0;
        double weight = 0.0;
        Calibration::computeFirstNonVanishingDecompositionFunction(index, weight, x, grid.getGridPoints());
        double sum = 0.0;
        for (std::uint64_t l = 0; l < grid.size(); ++l) {
            const double phi = Calibration::computePhilAtM(x, grid, l);
            EXPECT_GE(phi, 0.0);
            sum += phi;
            double expected = 0.0;
            if (l == index) expected = weight;
            if (l == index + 1) expected = 1.0 - weight;
            EXPECT_NEAR(phi, expected, 1e-14) << x << " " << l;
        }
        EXPECT_NEAR(sum, 1.0, 1e-14) << x;
    }
}

TEST(LocalCorrelationHatFunctions, HatValuesAndErrors) {
    const Grid1D grid(std::vector<double>{0.5, 1.0, 2.0});
    struct Case {
        double x;
        std::uint64_t l;
        double expected;
    };
    const Case cases[] = {{0.1, 0, 1.0}, {0.75, 0, 0.5}, {1.0, 0, 0.0}, {0.5, 1, 0.0}, {0.75, 1, 0.5},
                          {1.0, 1, 1.0}, {1.5, 1, 0.5}, {2.0, 1, 0.0}, {1.0, 2, 0.0}, {1.5, 2, 0.5},
                          {7.0, 2, 1.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Calibration::computePhilAtM(c.x, grid, c.l), c.expected) << c.x;
    EXPECT_EQ(Calibration::computePhilAtM(123.0, Grid1D(std::vector<double>{1.0}), 0), 1.0);
    EXPECT_RAISES(Calibration::computePhilAtM(1.0, grid, 3), "Exception Error: illegal index 3 3");
    EXPECT_RAISES(Calibration::computePhilAtM(std::nan(""), grid, 1), "Exception Error: incomplete cases");
}

double quadraticForm(const Matrix& P, const std::vector<double>& G) {
    double sum = 0.0;
    for (std::size_t r = 0; r < G.size(); ++r)
        for (std::size_t s = 0; s < G.size(); ++s) sum += G[r] * P(r, s) * G[s];
    return sum;
}

Matrix penaltyOf(const Grid1D& grid, std::uint64_t type) {
    Matrix P(3, 1, 7.0);  // replaced, whatever it held
    Calibration::computePenaltyMatrix(P, grid, type);
    return P;
}

TEST(LocalCorrelationPenalty, SymmetricAndTypeOneIsSemidefinite) {
    const Grid1D grid(std::vector<double>{0.3, 0.6, 0.9, 1.0, 1.4, 2.5});
    const std::size_t n = 36;
    // Type 0 (minus the second derivative without rows at the ends) is
    // indefinite; type 1 gives the ends their own terms and is semidefinite,
    // zero exactly on constants.
    const Matrix zero = penaltyOf(grid, 0), one = penaltyOf(grid, 1);
    Eigen::MatrixXd e0(n, n), e1(n, n);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t s = 0; s < n; ++s) {
            e0(r, s) = zero(r, s);
            e1(r, s) = one(r, s);
        }
    const Eigen::VectorXd l0 = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(e0).eigenvalues();
    const Eigen::VectorXd l1 = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(e1).eigenvalues();
    EXPECT_LT(l0(0), -1e-3 * l0(n - 1));
    EXPECT_NEAR(l1(0), 0.0, 1e-10 * l1(n - 1));
    EXPECT_GT(l1(1), 1e-6 * l1(n - 1));
    EXPECT_NEAR(quadraticForm(one, std::vector<double>(n, 0.7)), 0.0, 1e-10);
    for (std::uint64_t type = 0; type <= 3; ++type) {
        const Matrix P = penaltyOf(grid, type);
        ASSERT_EQ(P.size1(), n);
        ASSERT_EQ(P.size2(), n);
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t s = 0; s < n; ++s) {
                EXPECT_EQ(P(r, s), P(s, r)) << type;
            }
    }
    // Two points have no interior node: every type is zero.
    for (std::uint64_t type = 0; type <= 3; ++type) {
        const Matrix P = penaltyOf(Grid1D(std::vector<double>{0.5, 2.0}), type);
        ASSERT_EQ(P.size1(), 4u);
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t s = 0; s < 4; ++s) EXPECT_EQ(P(r, s), 0.0) << type;
    }
    EXPECT_EQ(penaltyOf(Grid1D(std::vector<double>{1.0}), 3)(0, 0), 0.0);
    Matrix kept(1, 1, 5.0);
    EXPECT_RAISES(Calibration::computePenaltyMatrix(kept, grid, 4), "Exception penalty type 4 is not supported");
    EXPECT_RAISES(Calibration::computePenaltyMatrix(kept, Grid1D(std::vector<double>{0.0, 1.0}), 1),
                  "Exception Error: the moneyness grid needs positive points, found 0");
    EXPECT_EQ(kept(0, 0), 5.0);
}

TEST(LocalCorrelationPenalty, UniformLogGridGivesSecondDifferences) {
    // Five points equally spaced in log-moneyness, step h.
    const double h = 0.2;
    std::vector<double> points;
    for (int i = -2; i <= 2; ++i) points.push_back(std::exp(i * h));
    const std::size_t L = 5;
    const Matrix P = penaltyOf(Grid1D(points), 1);
    const double unit = 1.0 / (h * h);
    // Interior node (2, 2): 2/h^2 from each direction; interior neighbours -1/h^2.
    EXPECT_NEAR(P(2 * L + 2, 2 * L + 2), 4.0 * unit, 1e-9 * unit);
    EXPECT_NEAR(P(2 * L + 2, 1 * L + 2), -unit, 1e-9 * unit);
    EXPECT_NEAR(P(2 * L + 2, 2 * L + 3), -unit, 1e-9 * unit);
    EXPECT_NEAR(P(2 * L + 2, 3 * L + 3), 0.0, 1e-9 * unit);
    // A corner node has one neighbour in each direction: (1, -1)/h^2 twice.
    EXPECT_NEAR(P(0, 0), 2.0 * unit, 1e-9 * unit);
    EXPECT_NEAR(P(0, 1), -unit, 1e-9 * unit);
    EXPECT_NEAR(P(0, L), -unit, 1e-9 * unit);
}

TEST(LocalCorrelationPenalty, QuadraticFormsMeasureCurvatureInLogMoneyness) {
    const Grid1D grid(std::vector<double>{0.15, 0.4, 0.7, 1.0, 1.3, 2.5});
    const std::size_t L = grid.size();
    std::vector<double> x(L);
    for (std::size_t i = 0; i < L; ++i) x[i] = std::log(grid[i]);
    std::vector<double> quadratic(L * L), linear(L * L);
    for (std::size_t a = 0; a < L; ++a)
        for (std::size_t b = 0; b < L; ++b) {
            quadratic[a * L + b] = x[a] * x[a];  // curvature 2 along the first moneyness only
            linear[a * L + b] = x[a] - 2.0 * x[b] + 3.0;
        }
    // Type 2 sums the squared second derivatives over every grid line: -2 at the
    // L - 2 interior nodes of each of the L lines in the first direction.
    EXPECT_NEAR(quadraticForm(penaltyOf(grid, 2), quadratic), 4.0 * L * (L - 2), 1e-8);
    // Planes in log-moneyness carry no second-difference penalty (type 1
    // penalises first differences, checked on uniform grids above).
    for (std::uint64_t type : {0, 2, 3})
        EXPECT_NEAR(quadraticForm(penaltyOf(grid, type), linear), 0.0, 1e-6) << type;
    // Types 2 and 3 are sums of squares: never negative.
    std::vector<double> wiggle(L * L);
    for (std::size_t k = 0; k < wiggle.size(); ++k) wiggle[k] = std::sin(1.7 * k) + 0.3 * std::cos(0.4 * k * k);
    EXPECT_GT(quadraticForm(penaltyOf(grid, 2), wiggle), 0.0);
    EXPECT_GT(quadraticForm(penaltyOf(grid, 3), wiggle), 0.0);
}

TEST(LocalCorrelationPenalty, FourthOrderPenaltyWeighsNodesByTheirLogCells) {
    // Uniform log grid: every node weight is the step h, and D is the stencil (-1, 2, -1)/h^2.
    const double h = 0.3;
    const std::size_t L = 6;
    std::vector<double> points, x;
    for (std::size_t i = 0; i < L; ++i) {
        x.push_back(-0.8 + h * i);
        points.push_back(std::exp(x.back()));
    }
    Matrix D(L, L, 0.0);
    for (std::size_t i = 1; i + 1 < L; ++i) {
        D(i, i - 1) = D(i, i + 1) = -1.0 / (h * h);
        D(i, i) = 2.0 / (h * h);
    }
    // G(a, b) = x_a^3 varies along the first moneyness only; lines in the second
    // direction are constant and carry nothing.
    std::vector<double> f(L), G(L * L);
    for (std::size_t a = 0; a < L; ++a) f[a] = x[a] * x[a] * x[a];
    for (std::size_t a = 0; a < L; ++a)
        for (std::size_t b = 0; b < L; ++b) G[a * L + b] = f[a];
    Matrix DtD, P1;
    Zureduzad::Numerics::LinearAlgebra::multiplyTransposeAbyB(DtD, D, D);
    Zureduzad::Numerics::LinearAlgebra::multiplyAbyB(P1, DtD, DtD);
    double line = 0.0;  // f^T P1 f with unit weights along the line, h per node
    for (std::size_t a = 0; a < L; ++a)
        for (std::size_t c = 0; c < L; ++c) line += f[a] * P1(a, c) * f[c];
    const double expected = (L * h) * h * line;
    EXPECT_GT(line, 0.0);
    EXPECT_NEAR(quadraticForm(penaltyOf(Grid1D(points), 3), G), expected, 1e-9 * expected);
}

TEST(LocalCorrelationSymmetry, ExpandAndPackAreInverse) {
    const std::uint64_t L = 3;
    const std::vector<double> packed{1, 2, 3, 4, 5, 6};
    std::vector<double> beta;
    Calibration::expandSymmetry(beta, packed, L);
    EXPECT_EQ(beta, (std::vector<double>{1, 2, 4, 2, 3, 5, 4, 5, 6}));
    std::vector<double> repacked;
    for (std::uint64_t a = 0; a < L; ++a)
        for (std::uint64_t b = 0; b <= a; ++b) repacked.push_back(beta[a * L + b]);
    EXPECT_EQ(repacked, packed);
    EXPECT_RAISES(Calibration::expandSymmetry(beta, {1, 2, 3, 4, 5}, L), "Exception Error: #beta2 5 != L*(L+1)/2 = 6");
    EXPECT_EQ(beta.size(), 9u);
}

// The L^2 x L(L+1)/2 substitution G = E y, built directly from the packed layout.
Matrix substitution(std::uint64_t L) {
    Matrix E(L * L, L * (L + 1) / 2, 0.0);
    for (std::uint64_t a = 0, k = 0; a < L; ++a)
        for (std::uint64_t b = 0; b <= a; ++b, ++k) {
            E(a * L + b, k) = 1.0;
            E(b * L + a, k) = 1.0;
        }
    return E;
}

struct PackedProgramme {
    Matrix C2, MZ2;
    std::vector<double> d2, lb2, ub2;
    std::string printed;
};

PackedProgramme eliminate(const Matrix& C, const std::vector<double>& d, const Matrix& MZ,
                          const std::vector<double>& lb, const std::vector<double>& ub, std::uint64_t L) {
    PackedProgramme out;
    out.printed = TessrinTest::debugMessagesOf([&] { Calibration::eliminateSymmetryConstraints(out.C2, out.d2, out.MZ2, out.lb2, out.ub2, C, d, MZ, lb, ub, L); });
    return out;
}

TEST(LocalCorrelationSymmetry, EliminationIsTheSubstitutionOfPackedUnknowns) {
    for (std::uint64_t L : {1u, 2u, 3u, 4u}) {
        const std::uint64_t N = L * L, n = L * (L + 1) / 2;
        Matrix C(N, N), MZ(2, N);
        std::vector<double> d(N), lb(N), ub(N);
        for (std::uint64_t r = 0; r < N; ++r) {
            for (std::uint64_t s = 0; s < N; ++s) C(r, s) = std::sin(1.0 + r * 7.0 + s * 3.0);  // not symmetric
            d[r] = std::cos(2.0 * r);
            lb[r] = -1.0 - r;
            ub[r] = 1.0 + r;
            MZ(0, r) = r;
            MZ(1, r) = 1.0 / (1.0 + r);
        }
        const PackedProgramme p = eliminate(C, d, MZ, lb, ub, L);
        const Matrix E = substitution(L);
        Matrix CE, expectedC2, expectedMZ2;
        Zureduzad::Numerics::LinearAlgebra::multiplyAbyB(CE, C, E);
        Zureduzad::Numerics::LinearAlgebra::multiplyTransposeAbyB(expectedC2, E, CE);
        Zureduzad::Numerics::LinearAlgebra::multiplyAbyB(expectedMZ2, MZ, E);
        ASSERT_EQ(p.C2.size1(), n);
        ASSERT_EQ(p.C2.size2(), n);
        ASSERT_EQ(p.MZ2.size1(), 2u);
        ASSERT_EQ(p.MZ2.size2(), n);
        for (std::uint64_t k = 0; k < n; ++k) {
            double dk = 0.0;
            for (std::uint64_t r = 0; r < N; ++r) dk += E(r, k) * d[r];
            EXPECT_NEAR(p.d2[k], dk, 1e-14);
            for (std::uint64_t l = 0; l < n; ++l) EXPECT_NEAR(p.C2(k, l), expectedC2(k, l), 1e-14);
            for (std::size_t r = 0; r < 2; ++r) EXPECT_NEAR(p.MZ2(r, k), expectedMZ2(r, k), 1e-14);
        }
        EXPECT_EQ(p.printed, "Eliminate " + std::to_string(N) + " " + std::to_string(n) + "\n");
        if (L == 1) {
            EXPECT_EQ(p.C2(0, 0), C(0, 0));
            EXPECT_EQ(p.d2, d);
        }
        if (L == 2) {
            // Packed unknowns (G[0], G[2], G[3]); their bounds are those of the lower triangle.
            EXPECT_DOUBLE_EQ(p.C2(1, 1), C(2, 2) + C(1, 2) + C(2, 1) + C(1, 1));
            EXPECT_EQ(p.lb2, (std::vector<double>{lb[0], lb[2], lb[3]}));
            EXPECT_EQ(p.ub2, (std::vector<double>{ub[0], ub[2], ub[3]}));
        }
    }
}

TEST(LocalCorrelationSymmetry, EliminationRefusesInconsistentSizes) {
    const std::uint64_t L = 2;
    const Matrix C(4, 4, 1.0), MZ(1, 4, 1.0);
    const std::vector<double> v4(4, 0.0), v3(3, 0.0);
    Matrix C2(1, 1, 9.0), MZ2;
    std::vector<double> d2{9.0}, lb2, ub2;
    EXPECT_RAISES(Calibration::eliminateSymmetryConstraints(C2, d2, MZ2, lb2, ub2, C, v4, MZ, v4, v4, 3),
                  "Exception Error: C.size1 4 != L*L = 9");
    EXPECT_RAISES(Calibration::eliminateSymmetryConstraints(C2, d2, MZ2, lb2, ub2, C, v4, Matrix(1, 3), v4, v4, L),
                  "Exception Error: C.size2 4 != MZ.size2 = 3");
    EXPECT_RAISES(Calibration::eliminateSymmetryConstraints(C2, d2, MZ2, lb2, ub2, C, v4, MZ, v3, v4, L),
                  "Exception Error: C.size2 4 != #lower bounds = 3");
    EXPECT_RAISES(Calibration::eliminateSymmetryConstraints(C2, d2, MZ2, lb2, ub2, C, v4, MZ, v4, v3, L),
                  "Exception Error: C.size2 4 != #upper bounds = 3");
    EXPECT_RAISES(Calibration::eliminateSymmetryConstraints(C2, d2, MZ2, lb2, ub2, C, v3, MZ, v4, v4, L),
                  "Exception Error: C.size2 4 != #d = 3");
    EXPECT_RAISES(Calibration::eliminateSymmetryConstraints(C2, d2, MZ2, lb2, ub2, Matrix(4, 3), v4, MZ, v4, v4, L),
                  "Exception Error: C.size2 3 != C.size1 = 4");
    EXPECT_EQ(C2(0, 0), 9.0);
    EXPECT_EQ(d2, std::vector<double>{9.0});
    // No constraint rows: an empty matrix is accepted.
    const PackedProgramme p = eliminate(C, v4, Matrix(), v4, v4, L);
    EXPECT_EQ(p.MZ2.size1(), 0u);
    EXPECT_EQ(p.C2(1, 1), 4.0);
}

TEST(LocalCorrelationSymmetry, SymmetryRowsLeadTheConstraints) {
    const std::uint64_t L = 3;
    Matrix A(1, 9, 0.5);
    Matrix A2;
    std::vector<double> b2;
    std::uint64_t count = 0;
    Calibration::addSymmetryConstraints(A2, b2, count, A, {2.0}, L);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(A2.size1(), 4u);
    ASSERT_EQ(A2.size2(), 9u);
    const std::pair<std::uint64_t, std::uint64_t> pairs[] = {{0, 1}, {0, 2}, {1, 2}};
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::uint64_t col = 0; col < 9; ++col) {
            double expected = 0.0;
            if (col == pairs[r].first * L + pairs[r].second) expected = 1.0;
            if (col == pairs[r].second * L + pairs[r].first) expected = -1.0;
            EXPECT_EQ(A2(r, col), expected) << r << " " << col;
        }
        EXPECT_EQ(b2[r], 0.0);
    }
    for (std::uint64_t col = 0; col < 9; ++col) EXPECT_EQ(A2(3, col), 0.5);
    EXPECT_EQ(b2[3], 2.0);
    // A symmetric grid satisfies every symmetry row.
    std::vector<double> G;
    Calibration::expandSymmetry(G, {1, 2, 3, 4, 5, 6}, L);
    for (std::size_t r = 0; r < 3; ++r) {
        double sum = 0.0;
        for (std::uint64_t col = 0; col < 9; ++col) sum += A2(r, col) * G[col];
        EXPECT_EQ(sum, 0.0);
    }
    EXPECT_RAISES(Calibration::addSymmetryConstraints(A2, b2, count, Matrix(1, 4), {0.0}, L),
                  "Exception Error: A.size2 4 != L*L = 9");
    EXPECT_RAISES(Calibration::addSymmetryConstraints(A2, b2, count, A, {}, L), "Exception Error: A.size1 1 != #b = 0");
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(A2.size1(), 4u);
}

}  // namespace UniversalPairLocalCorrelationCalibrationPricingFunctionTestUnit
}  // namespace
