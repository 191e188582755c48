#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <boost/math/distributions/normal.hpp>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "support/ErrorText.h"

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

TEST_F(LocalCorrelationIndexFixture, PerformanceBasketCompoundsDividendFactors) {
    Calibration::updateIndexWeightsForPerformanceBasket(weights, state, {});
    // Path 0: no dividends keep the weight; 50 / (50 - 10) = 1.25.
    EXPECT_DOUBLE_EQ(weights(0, 0), 0.5);
    EXPECT_DOUBLE_EQ(weights(0, 1), 2.0 * 1.25);
    // Path 1: dividends above the spot and a gap below 0.01 are both floored at 0.01.
    EXPECT_DOUBLE_EQ(weights(1, 0), 80.0 / 0.01);
    EXPECT_DOUBLE_EQ(weights(1, 1), 60.0 / 0.01);
    Calibration::updateIndexWeightsForPerformanceBasket(weights, state, {});
    EXPECT_DOUBLE_EQ(weights(0, 1), 2.0 * 1.25 * 1.25);

    Matrix single = matrixOf({{1.0}});
    Calibration::updateIndexWeightsForPerformanceBasket(single, matrixOf({{100.0, 0.04, 100.0}}), {});
    EXPECT_NEAR(single(0, 0), 10000.0, 1e-9);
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
        testing::internal::CaptureStdout();
        Calibration::computeDefectImpliedVariance(defect, {0.2, 0.25}, {0.2, 0.3}, 0, 1, {}, 0.0, c.step, c.cap);
        const std::string printed = testing::internal::GetCapturedStdout();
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
        testing::internal::CaptureStdout();
        Calibration::shiftCorrelationMatrix(m, c.a, c.s);
        const std::string printed = testing::internal::GetCapturedStdout();
        std::ostringstream expected;
        expected << "Shift correlation matrix | relative shift " << c.a << " | absolute shift " << c.s << "\n";
        EXPECT_EQ(printed, expected.str());
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) {
                EXPECT_NEAR(m(i, j), i == j ? c.diagonal : c.offDiagonal, 1e-15) << c.a << " " << c.s;
            }
    }
}

}  // namespace UniversalPairLocalCorrelationCalibrationPricingFunctionTestUnit
}  // namespace
