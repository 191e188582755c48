// The steps of a fitted step's verdict in the calibration, on made-up data:
// the bins with their averages and path noise, the thresholds of a fit, the
// summary of the bins in the report and the causes its WARNING names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationVerdict.h"

namespace {
namespace UniversalPairLocalCorrelationCalibrationPricingFunctionVerdictTestUnit {

typedef Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction Calibration;
typedef Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationVerdict Verdict;

// 200 paths (a bin's worth) on strike 100 whose index variances are v +- e
// about their local variance v, and 200 on strike 101 exactly at theirs: one
// bin per strike, the model's, local and programme's variances averaged over
// each, the target the nearer end of the range between local and programme
// (the model itself within it), and the noise e^2 / 200 of the kernel
// average plus the resolution 2 model^2 / 200 of the paths.
TEST(LocalCorrelationCalibrationVerdictSteps, TheBinsOfTheStepWithTheirAveragesAndNoise) {
    const std::vector<double> strikes{99.0, 100.0, 101.0};
    const std::vector<double> mass{0.0, 200.0, 200.0};
    const std::vector<double> model{0.0, 420.0, 450.0}, local{0.0, 380.0, 300.0}, programme{0.0, 400.0, 500.0};
    const double v = 400.0, w = 350.0, e = 30.0;
    std::vector<double> indexValues, pathVariance, pathLocal;
    for (std::size_t p = 0; p < 200; ++p) {
        indexValues.push_back(100.0);
        pathVariance.push_back(p % 2 == 0 ? v + e : v - e);
        pathLocal.push_back(v);
    }
    for (std::size_t p = 0; p < 200; ++p) {
        indexValues.push_back(101.0);
        pathVariance.push_back(w);
        pathLocal.push_back(w);
    }
    const std::vector<Verdict::Bin> bins =
        Calibration::formVerdictBins(strikes, mass, model, local, programme, indexValues, pathVariance, pathLocal);
    ASSERT_EQ(bins.size(), 2u);
    struct Expected {
        std::size_t strike;
        double model, local, programme, target, standardError;
    };
    const Expected expected[] = {
        {1, 420.0, 380.0, 400.0, 400.0, std::sqrt(e * e / 200.0 + 2.0 * 420.0 * 420.0 / 200.0)},
        {2, 450.0, 300.0, 500.0, 450.0, std::sqrt(2.0 * 450.0 * 450.0 / 200.0)},
    };
    for (std::size_t j = 0; j < 2; ++j) {
        const Verdict::Bin& bin = bins[j];
        const Expected& x = expected[j];
        EXPECT_EQ(bin.from, x.strike) << j;
        EXPECT_EQ(bin.to, x.strike) << j;
        EXPECT_DOUBLE_EQ(bin.mass, 200.0) << j;
        EXPECT_DOUBLE_EQ(bin.strike, strikes[x.strike]) << j;
        EXPECT_DOUBLE_EQ(bin.model, x.model) << j;
        EXPECT_DOUBLE_EQ(bin.local, x.local) << j;
        EXPECT_DOUBLE_EQ(bin.programme, x.programme) << j;
        EXPECT_DOUBLE_EQ(bin.target, x.target) << j;
        EXPECT_DOUBLE_EQ(bin.effectivePaths, 200.0) << j;
        EXPECT_NEAR(bin.standardError, x.standardError, 1e-12 * x.standardError) << j;
        EXPECT_FALSE(bin.missed) << j;
    }
    // Less than a bin's mass: nothing to judge.
    EXPECT_TRUE(Calibration::formVerdictBins(strikes, {0.0, 100.0, 99.0}, model, local, programme, indexValues,
                                             pathVariance, pathLocal)
                    .empty());
}

// Half the rate of 1 % for the bins' tests over every bin of every fitted
// step (all grid times but the first two), half for the steps' tests: the
// two-sided normal quantiles of 0.005 / tests.
TEST(LocalCorrelationCalibrationVerdictSteps, TheThresholdsCountEveryTestOfTheFit) {
    struct Case {
        std::size_t timePoints, bins;
        double threshold, stepThreshold;
    };
    const Case cases[] = {
        {5, 4, 3.529296088834735, 3.143980287069073},    // 3 fitted steps: 12 bin tests, 3 step tests
        {3, 1, 2.8070337683438114, 2.8070337683438114},  // one fitted step of one bin
        {2, 1, 2.8070337683438114, 2.8070337683438114},  // counted as one fitted step
        {12, 4, 3.836106931176034, 3.4807564043462422},  // 10 fitted steps: 40 and 10 tests
        {12, 0, 0.0, 0.0},                               // no bins, no tests
    };
    for (const Case& c : cases) {
        double threshold = -1.0, stepThreshold = -1.0;
        Calibration::verdictThresholds(threshold, stepThreshold, c.timePoints, c.bins);
        EXPECT_NEAR(threshold, c.threshold, 1e-9) << c.timePoints << " " << c.bins;
        EXPECT_NEAR(stepThreshold, c.stepThreshold, 1e-9) << c.timePoints << " " << c.bins;
    }
}

Verdict::Bin madeBin(std::size_t from, std::size_t to, double mass, double strike, double miss, bool missed,
                     Verdict::Bin::Cause cause) {
    Verdict::Bin bin;
    bin.from = from;
    bin.to = to;
    bin.mass = mass;
    bin.strike = strike;
    bin.miss = miss;
    bin.missed = missed;
    bin.cause = cause;
    return bin;
}

TEST(LocalCorrelationCalibrationVerdictSteps, TheSummaryOfTheBinsInTheReport) {
    const std::vector<double> strikes{90.0, 95.0, 100.0, 105.0, 110.0, 115.0, 120.0};
    {
        // A bin met, two missed (out of reach, by the fit) and one missed by
        // the bounds with the largest miss; the last strike in no bin.
        const std::vector<Verdict::Bin> bins{
            madeBin(0, 1, 100.0, 92.0, 0.01, false, Verdict::Bin::NONE),
            madeBin(2, 2, 300.0, 100.0, -0.02, true, Verdict::Bin::OUT_OF_REACH),
            madeBin(3, 4, 500.0, 107.0, 0.005, true, Verdict::Bin::FIT),
            madeBin(5, 5, 100.0, 115.0, 0.03, true, Verdict::Bin::BOUNDS),
        };
        Calibration::FitReport report;
        const Verdict::Bin* worst = Calibration::summariseVerdict(report, bins, strikes);
        ASSERT_EQ(worst, &bins[3]);
        const double squares = 100.0 * 1e-4 + 300.0 * 4e-4 + 500.0 * 2.5e-5 + 100.0 * 9e-4;
        EXPECT_NEAR(report.calibrationError, std::sqrt(squares / 1000.0), 1e-15);
        EXPECT_EQ(report.missedStrikes, 4u);
        EXPECT_EQ(report.missFrom, 100.0);
        EXPECT_EQ(report.missTo, 115.0);
        EXPECT_EQ(report.outOfReachBins, 1u);
        EXPECT_EQ(report.withinReachBins, 1u);
        EXPECT_EQ(report.boundBins, 1u);
        EXPECT_FALSE(report.attained);
        EXPECT_TRUE(report.outOfReach);
        EXPECT_EQ(report.worstMiss, 0.03);
        EXPECT_EQ(report.worstMissStrike, 115.0);
    }
    {
        // The worst miss is the largest in size, whatever its sign; the
        // first of equal misses stays.
        const std::vector<Verdict::Bin> bins{
            madeBin(0, 0, 200.0, 90.0, 0.01, true, Verdict::Bin::FIT),
            madeBin(1, 3, 200.0, 100.0, -0.04, true, Verdict::Bin::FIT),
            madeBin(4, 6, 200.0, 115.0, 0.04, true, Verdict::Bin::FIT),
        };
        Calibration::FitReport report;
        ASSERT_EQ(Calibration::summariseVerdict(report, bins, strikes), &bins[1]);
        EXPECT_EQ(report.worstMiss, -0.04);
        EXPECT_EQ(report.worstMissStrike, 100.0);
        EXPECT_EQ(report.missedStrikes, 7u);
        EXPECT_EQ(report.missFrom, 90.0);
        EXPECT_EQ(report.missTo, 120.0);
        EXPECT_FALSE(report.outOfReach);
        EXPECT_EQ(report.withinReachBins, 3u);
    }
    {
        // Nothing missed: attained, no worst bin, the error over every bin.
        const std::vector<Verdict::Bin> bins{madeBin(0, 6, 400.0, 100.0, -0.002, false, Verdict::Bin::NONE)};
        Calibration::FitReport report;
        EXPECT_EQ(Calibration::summariseVerdict(report, bins, strikes), nullptr);
        EXPECT_TRUE(report.attained);
        EXPECT_FALSE(report.outOfReach);
        EXPECT_EQ(report.missedStrikes, 0u);
        EXPECT_NEAR(report.calibrationError, 0.002, 1e-17);
        EXPECT_EQ(report.worstMiss, 0.0);
    }
    {
        // No bins: an error of 0.
        Calibration::FitReport report;
        EXPECT_EQ(Calibration::summariseVerdict(report, {}, strikes), nullptr);
        EXPECT_EQ(report.calibrationError, 0.0);
        EXPECT_TRUE(report.attained);
    }
}

TEST(LocalCorrelationCalibrationVerdictSteps, TheCausesTheWarningNames) {
    const std::string bounds = " keep the fit from its target there: the programme within the model's own limits "
                               "reaches it (every correlation within [-1, 1], no positivity cuts)";
    const std::string reach = "no correlation within the model's own limits (every correlation within [-1, 1]) "
                              "reaches the target there: the index smile is out of the model's reach there";
    const std::string fit = "the fit missed: the target lies within the model's reach there, but neither the fit "
                            "nor the programme within the model's own limits attains it";
    const std::string unsolved = "the fit missed: the target lies within the model's reach there, but neither the "
                                 "fit nor the programme within the model's own limits (which could not be solved) "
                                 "attains it";
    struct Case {
        std::size_t boundBins, outOfReachBins, withinReachBins, activeCuts, missedBins, onLower, onUpper;
        bool referenceSolved;
        std::string expected;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 1, 2, 0, true,
         "the bounds [0, 1.5] of the correlation function (2 grid values on the lower, 0 on the upper bound)" +
             bounds},
        {2, 0, 0, 3, 2, 0, 1, true,
         "the bounds [0, 1.5] of the correlation function (0 grid values on the lower, 1 on the upper bound) and 3 "
         "positivity cuts" +
             bounds},
        {1, 0, 0, 3, 1, 0, 0, true, "3 positivity cuts" + bounds},
        {1, 0, 0, 0, 1, 0, 0, true, "the bounds and positivity cuts" + bounds},
        {0, 4, 0, 5, 4, 1, 1, true, reach},
        {0, 0, 1, 0, 1, 0, 0, true, fit},
        {0, 0, 1, 0, 1, 0, 0, false, unsolved},
        {0, 2, 1, 0, 3, 0, 0, true, "at 2 of the 3 missed bins, " + reach + "; at 1 of the 3 missed bins, " + fit},
        {1, 1, 1, 2, 3, 0, 0, false,
         "at 1 of the 3 missed bins, 2 positivity cuts" + bounds + "; at 1 of the 3 missed bins, " + reach +
             "; at 1 of the 3 missed bins, " + unsolved},
    };
    for (const Case& c : cases) {
        Calibration::FitReport report;
        report.boundBins = c.boundBins;
        report.outOfReachBins = c.outOfReachBins;
        report.withinReachBins = c.withinReachBins;
        report.activeCuts = c.activeCuts;
        EXPECT_EQ(Calibration::describeMissCauses(report, c.missedBins, c.onLower, c.onUpper, 0.0, 1.5,
                                                  c.referenceSolved),
                  c.expected);
    }
}

}  // namespace UniversalPairLocalCorrelationCalibrationPricingFunctionVerdictTestUnit
}  // namespace
