// The steps of a fitted step's verdict in the calibration, on made-up data:
// the bins with their averages and path noise, the thresholds of a fit, the
// summary of the bins in the report and the causes its WARNING names; and
// the verdict on the slices' options, against fresh paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationVerdict.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "support/FiveNameLocalCorrelationIndex.h"
#include "support/IndexAtDates.h"
#include "support/LogCapture.h"
#include "support/RunScenario.h"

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

// The local correlation fit's verdict on its slices' options at 80 to 120 %
// of the index spot, held against the fitted model repriced on fresh paths
// of the fit's grid: five names (ALV 200/20 %/0.25, BAS 50/40 %/1.0, CSG
// 100/30 %/0.5, DTE 80/25 %/0.625, ENI 30/35 %/1.0; index 230, no rates)
// under a mildly skewed SSVI index and a steeper one, base correlation 0.3,
// 10,000 paths.
namespace {
namespace UniversalPairLocalCorrelationCalibrationSlicesTestUnit {

using Zureduzad::Finance::DayCounter;
using Zureduzad::Finance::PathGeneration::PathGeneratorParameter;
typedef Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction Calibration;
typedef Calibration::Matrix Matrix;

typedef TessrinTest::FiveNameIndex Index;
typedef Index::Smile Smile;
typedef Index::Surface Surface;
const double kIndex = Index::kIndex;

using TessrinTest::runScenario;

struct Fit {
    std::shared_ptr<Calibration> calibration;
    std::string warnings;
};

// The five names fitted on the slice dates, the WARNING records kept.
Fit fit(const Smile& smile, const std::vector<double>& dates, std::size_t paths, std::uint64_t stepsPerYear,
        std::uint64_t seed) {
    const std::size_t n = Index::names().size();
    Matrix correlation(n, n, 0.3);
    for (std::size_t i = 0; i < n; ++i) correlation(i, i) = 1.0;
    Calibration::Parameters params;
    params.seed = seed;
    Fit out;
    out.calibration = std::make_shared<Calibration>(
        Index::valuation(), std::make_shared<const DayCounter>(Index::act365()), "IDX", Index::ids(), Index::weights(),
        false, 0.0, Index::index(smile), Index::surfaces(), params, correlation, Index::spots(), paths);
    TessrinTest::LogCapture warnings(Zureduzad::WARNING);
    runScenario(Index::basket(out.calibration->generator()), dates, paths, stepsPerYear, out.calibration);
    out.warnings = warnings.text();
    return out;
}

struct SliceCase {
    const char* name;
    Smile smile;
    int months;                  // the slices fitted: to 3, 6 or 12 months
    std::uint64_t stepsPerYear;  // 0: the fit's default density
    std::uint64_t seed;
    bool reached;                // every slice's options within their bands
};

class LocalCorrelationCalibrationSliceOptions : public testing::TestWithParam<SliceCase> {};

// Every step of a fit at 12 steps a year on the slice dates to a year
// attains its target, yet its three-month options in the wing miss: the
// verdict names the slice and the strikes, and its misses are those of the
// fitted model repriced on 200,000 fresh paths of the fit's grid, within
// 0.1 points and 15 % of the miss beside three standard errors of the
// repricing, at every strike of every slice (on 1,000,000 fresh paths the
// mild index's three-month 80 % put missed by -1.24, -1.33 and -1.18
// points for seeds 1 to 3 against a verdict of -1.29, -1.32 and -1.28; the
// steeper one's, on the grid to a year, by -2.45 against -2.75, where the
// paths' own steps, sums of lognormal names of unequal variances, reach
// further into the wing than the lognormal steps of the verdict's lattice).
// At the fit's default density the mild skew is attained, and its fresh
// repricing lies within the bands at every strike by three standard errors
// (its worst miss on 1,000,000 paths, -0.28 points at 80 %).
TEST_P(LocalCorrelationCalibrationSliceOptions, TheVerdictNamesTheStrikesTheFreshPathsMiss) {
    const SliceCase& c = GetParam();
    const std::vector<double> dates = Index::sliceDates(c.months);
    const PathGeneratorParameter density = Calibration::defaultDensity();
    const std::uint64_t steps = c.stepsPerYear > 0 ? c.stepsPerYear : density.numberOfTimeStepsPerYear;
    const Fit f = fit(c.smile, dates, density.numberOfSimulations, steps, c.seed);
    const auto& calibration = f.calibration;
    ASSERT_TRUE(calibration->fittedModel());
    const std::vector<Calibration::SliceReport>& reports = calibration->sliceReports();
    ASSERT_EQ(reports.size(), dates.size() - 1);

    auto fresh = std::make_shared<TessrinTest::IndexAtDates>(Index::weights());
    runScenario(Index::basket(calibration->fittedModel()->createProcessRandomNumberGenerator(77)), dates, 200000, steps,
                fresh);
    ASSERT_EQ(fresh->levels().size(), dates.size() - 1);
    const Surface index = Index::index(c.smile);
    bool reached = true;
    for (std::size_t s = 0; s < reports.size(); ++s) {
        const Calibration::SliceReport& r = reports[s];
        EXPECT_NEAR(r.sliceTime, dates[s + 1], 1e-12);
        EXPECT_NEAR(r.time, dates[s + 1], 1e-12);
        ASSERT_EQ(r.strikes.size(), Calibration::sliceMoneyness().size());
        std::vector<std::string> named;
        for (std::size_t i = 0; i < r.strikes.size(); ++i) {
            const double m = Calibration::sliceMoneyness()[i];
            EXPECT_NEAR(r.strikes[i], m * kIndex, 1e-9);
            EXPECT_DOUBLE_EQ(r.bands[i], std::fabs(m - 1.0) <= 0.1 + 1e-12 ? 0.5 : 1.0);
            EXPECT_LT(r.standardErrors[i], 0.1) << m;
            const Index::Repriced repriced = Index::reprice(fresh->levels()[s], *index, r.strikes[i], dates[s + 1]);
            EXPECT_NEAR(r.misses[i], repriced.miss, 0.1 + 0.15 * std::fabs(repriced.miss) + 3.0 * repriced.error)
                << "slice " << r.sliceTime << " at " << m << ": verdict " << r.misses[i] << " +- "
                << r.standardErrors[i] << ", fresh " << repriced.miss << " +- " << repriced.error;
            if (r.missed[i]) {
                std::ostringstream strike;
                strike << r.strikes[i] << " (" << 100.0 * r.strikes[i] / kIndex << " % of the spot: " << r.misses[i];
                named.push_back(strike.str());
            }
            // Missed on fresh paths where its verdict says so; within its
            // band where the fit attains its slices.
            if (r.missed[i]) {
                EXPECT_GT(std::fabs(repriced.miss), r.bands[i]) << m;
            }
            if (c.reached) {
                EXPECT_LT(std::fabs(repriced.miss) + 3.0 * repriced.error, r.bands[i]) << m;
            }
        }
        reached = reached && r.reached;
        const std::size_t warning = f.warnings.find("does not reprice the index's slice expiring at t = ");
        if (r.reached) continue;
        std::ostringstream slice;
        slice << "slice expiring at t = " << r.sliceTime;
        ASSERT_NE(warning, std::string::npos) << f.warnings;
        EXPECT_NE(f.warnings.find(slice.str()), std::string::npos) << f.warnings;
        EXPECT_FALSE(named.empty());
        for (const std::string& strike : named)
            EXPECT_NE(f.warnings.find(strike, warning), std::string::npos) << strike << "\n" << f.warnings;
    }
    EXPECT_EQ(reached, c.reached);
    EXPECT_EQ(calibration->attained(), c.reached);
    EXPECT_EQ(f.warnings.find("does not reprice the index's slice") == std::string::npos, c.reached) << f.warnings;
}

INSTANTIATE_TEST_SUITE_P(
    FiveNames, LocalCorrelationCalibrationSliceOptions,
    testing::Values(SliceCase{"MildAtTwelveStepsAYear", Index::mild(), 12, 12, 1, false},
                    SliceCase{"SteeperAtTwelveStepsAYear", Index::steeper(), 3, 12, 1, false},
                    SliceCase{"MildAtTheDefaultDensity", Index::mild(), 3, 0, 3, true}),
    [](const testing::TestParamInfo<SliceCase>& info) { return std::string(info.param.name); });

}  // namespace UniversalPairLocalCorrelationCalibrationSlicesTestUnit
}  // namespace
