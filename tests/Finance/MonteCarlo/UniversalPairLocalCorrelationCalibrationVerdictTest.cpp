// The verdict of a fitted step of the local correlation calibration, step by
// step on made-up strikes and paths: the bins, the noise of their paths, the
// threshold of a miss and the tests of the bins and of the step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationVerdict.h"

namespace {
namespace UniversalPairLocalCorrelationCalibrationVerdictTestUnit {

typedef Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationVerdict Verdict;

TEST(LocalCorrelationVerdictBins, EveryStrikeWithMassIsInABin) {
    struct Case {
        const char* name;
        std::vector<double> mass;
        std::vector<std::pair<std::size_t, std::size_t> > bins;
    };
    const Case cases[] = {
        // The 30 after the last full bin join it.
        {"tail after the last full bin", {0.0, 150.0, 100.0, 120.0, 90.0, 30.0, 0.0}, {{1, 2}, {3, 5}}},
        // A strike without mass between bins belongs to none.
        {"bins that close exactly", {200.0, 0.0, 200.0}, {{0, 0}, {2, 2}}},
        {"too little mass for any bin", {50.0, 100.0, 0.0}, {}},
        {"no mass", {0.0, 0.0}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<Verdict::Bin> bins = Verdict::formBins(c.mass, 200.0);
        ASSERT_EQ(bins.size(), c.bins.size()) << c.name;
        double total = 0.0, binned = 0.0;
        for (double m : c.mass) total += m;
        for (std::size_t j = 0; j < bins.size(); ++j) {
            EXPECT_EQ(bins[j].from, c.bins[j].first) << c.name << " bin " << j;
            EXPECT_EQ(bins[j].to, c.bins[j].second) << c.name << " bin " << j;
            binned += bins[j].mass;
        }
        if (!bins.empty()) {
            EXPECT_DOUBLE_EQ(binned, total) << c.name;
        }
    }
}

// The two-sided normal quantile of rate / tests.
TEST(LocalCorrelationVerdictThreshold, IsTheBonferroniQuantile) {
    EXPECT_NEAR(Verdict::standardErrorsForMiss(1.0, 0.05), 1.959963984540054, 1e-12);
    EXPECT_NEAR(Verdict::standardErrorsForMiss(100.0, 0.01), 3.890591886413094, 1e-11);  // 1e-4 two-sided
    EXPECT_NEAR(Verdict::standardErrorsForMiss(2000.0, 0.2), 3.890591886413094, 1e-11);
    EXPECT_GT(Verdict::standardErrorsForMiss(1000.0, 0.01), Verdict::standardErrorsForMiss(100.0, 0.01));
    EXPECT_THROW(Verdict::standardErrorsForMiss(0.0, 0.01), std::exception);
    EXPECT_THROW(Verdict::standardErrorsForMiss(10.0, 0.0), std::exception);
}

// Paths on the strike nodes (each wholly in one bin): four at strike 100
// whose index variances are v +- e about the local variance v, and a path
// halfway between 100 and 101 that splits between two bins.
TEST(LocalCorrelationVerdictNoise, TheKernelAverageAndTheResolutionOfTheBin) {
    const std::vector<double> strikes{99.0, 100.0, 101.0};
    const double v = 400.0, e = 30.0;
    const std::vector<double> local(3, v);
    {
        const std::vector<double> mass{0.0, 4.0, 0.0};
        std::vector<Verdict::Bin> bins = Verdict::formBins(mass, 4.0);
        ASSERT_EQ(bins.size(), 1u);
        Verdict::averageBins(bins, strikes, mass, local, local, local);
        Verdict::addPathNoise(bins, strikes, {100.0, 100.0, 100.0, 100.0}, {v + e, v - e, v + e, v - e}, local);
        EXPECT_DOUBLE_EQ(bins[0].effectivePaths, 4.0);
        // sum (d - 0)^2 / 4^2 + 2 v^2 / 4
        EXPECT_NEAR(bins[0].standardError, std::sqrt(e * e / 4.0 + v * v / 2.0), 1e-9);
    }
    {
        // Two bins; the path at 100.5 has weight 1/2 in each, the paths on
        // the nodes weight 1: bin 1 holds 1 + 1/2, n = 1.5^2 / 1.25.
        const std::vector<double> mass{0.0, 1.5, 1.5};
        std::vector<Verdict::Bin> bins = Verdict::formBins(mass, 1.5);
        ASSERT_EQ(bins.size(), 2u);
        Verdict::averageBins(bins, strikes, mass, local, local, local);
        Verdict::addPathNoise(bins, strikes, {100.0, 100.5, 101.0}, {v, v, v}, local);
        for (const Verdict::Bin& bin : bins) {
            EXPECT_NEAR(bin.effectivePaths, 1.5 * 1.5 / 1.25, 1e-12);
            EXPECT_NEAR(bin.standardError, std::sqrt(2.0 * v * v / bin.effectivePaths), 1e-9);
        }
    }
}

// Bins of given effective paths and misses (volatility, target 20 % unless
// given), their noise that of the resolution alone.
std::vector<Verdict::Bin> verdictBinsOf(const std::vector<double>& paths, const std::vector<double>& models,
                                         double target = 0.2) {
    std::vector<Verdict::Bin> bins(paths.size());
    for (std::size_t j = 0; j < bins.size(); ++j) {
        Verdict::Bin& bin = bins[j];
        bin.from = bin.to = j;
        bin.strike = 100.0;
        bin.mass = bin.effectivePaths = paths[j];
        bin.model = models[j] * models[j] * 1e4;
        bin.target = bin.local = bin.programme = target * target * 1e4;
        bin.standardError = std::sqrt(2.0 / paths[j]) * bin.model;
    }
    return bins;
}

TEST(LocalCorrelationVerdictJudge, BinsAndTheStepAsAWhole) {
    const double k = Verdict::standardErrorsForMiss(20.0 * 36.0, 0.01);  // 20 steps of 35 bins and the step
    double pooled = 0.0;
    // A sparse tail bin of 200 paths 2.5 points below a target of 20.5 %:
    // within what 200 paths resolve (z about -3), the rest on target.
    {
        std::vector<Verdict::Bin> bins = verdictBinsOf({200.0, 2000.0, 4000.0, 2000.0}, {0.18, 0.2, 0.2, 0.2});
        bins[0].target = 0.205 * 0.205 * 1e4;
        EXPECT_EQ(Verdict::judge(bins, k, pooled), 0u);
        EXPECT_NEAR(bins[0].miss, -2.5, 1e-9);
        EXPECT_LT(bins[0].z, -2.5);
        EXPECT_GT(bins[0].z, -k);
    }
    // The same miss on 2,000 paths is beyond their noise.
    {
        std::vector<Verdict::Bin> bins = verdictBinsOf({2000.0, 2000.0}, {0.18, 0.2});
        bins[0].target = 0.205 * 0.205 * 1e4;
        EXPECT_EQ(Verdict::judge(bins, k, pooled), 1u);
        EXPECT_TRUE(bins[0].missed);
        EXPECT_FALSE(bins[1].missed);
    }
    // A point below everywhere (20 % against 21 %): no bin of 200 to 1,000
    // paths alone, but the step of 10,000.
    {
        std::vector<double> paths(14, 200.0);
        paths.resize(24, 700.0);
        const std::vector<double> models(paths.size(), 0.2);
        std::vector<Verdict::Bin> bins = verdictBinsOf(paths, models, 0.21);
        for (Verdict::Bin& bin : bins) EXPECT_LT(std::fabs(bin.model - bin.target), k * bin.standardError);
        EXPECT_EQ(Verdict::judge(bins, k, pooled), bins.size());
        EXPECT_LT(pooled, -k);
        for (const Verdict::Bin& bin : bins) EXPECT_NEAR(bin.miss, -1.0, 1e-9);
    }
    // Misses of either side averaging out over the step: only the bins' own tests.
    {
        std::vector<Verdict::Bin> bins = verdictBinsOf({3000.0, 3000.0}, {0.204, 0.196});
        EXPECT_EQ(Verdict::judge(bins, k, pooled), 0u);
        EXPECT_NEAR(pooled, 0.0, 0.2);
    }
}

// A missed bin is out of reach where the reference misses it too, on its side.
TEST(LocalCorrelationVerdictJudge, TheReferenceTellsReachFromBounds) {
    const double k = 4.0;
    double pooled = 0.0;
    std::vector<Verdict::Bin> bins = verdictBinsOf({3000.0, 3000.0, 3000.0}, {0.17, 0.23, 0.17});
    ASSERT_EQ(Verdict::judge(bins, k, pooled), 3u);
    // Reference: at the target in bin 0, missing as the model in bin 1, on
    // the other side in bin 2.
    const std::vector<double> mass{3000.0, 3000.0, 3000.0};
    const std::vector<double> reference{400.0, 0.23 * 0.23 * 1e4, 0.23 * 0.23 * 1e4};
    Verdict::compareWithReference(bins, mass, reference, k);
    EXPECT_FALSE(bins[0].referenceMisses);
    EXPECT_TRUE(bins[1].referenceMisses);
    EXPECT_FALSE(bins[2].referenceMisses);
    EXPECT_DOUBLE_EQ(bins[1].reference, 0.23 * 0.23 * 1e4);
}

// The reference is judged against its own target: where the target is a
// range (the index's local variance at 20 %, the programme's target at 22 %),
// a reference anywhere within it does not miss, though the model sits at the
// other end; a missed bin whose reference is within its noise is then not
// out of reach, the step's test of the reference included.
TEST(LocalCorrelationVerdictJudge, TheReferenceMeetsItsOwnTarget) {
    const double k = 4.0;
    double pooled = 0.0;
    std::vector<Verdict::Bin> bins = verdictBinsOf({3000.0, 3000.0}, {0.2, 0.23});
    bins[0].programme = 0.22 * 0.22 * 1e4;
    ASSERT_EQ(Verdict::judge(bins, k, pooled), 1u);
    ASSERT_TRUE(bins[1].missed);
    // At 22 % in bin 0 (within its range) and 20.3 % in bin 1 (within a
    // standard error of 20 %).
    const std::vector<double> mass{3000.0, 3000.0};
    const std::vector<double> reference{0.22 * 0.22 * 1e4, 0.203 * 0.203 * 1e4};
    Verdict::compareWithReference(bins, mass, reference, k);
    EXPECT_FALSE(bins[0].referenceMisses);
    EXPECT_FALSE(bins[1].referenceMisses);
    // Above the range in bin 1 the reference misses as the model does.
    std::vector<Verdict::Bin> again = verdictBinsOf({3000.0, 3000.0}, {0.2, 0.23});
    again[0].programme = 0.22 * 0.22 * 1e4;
    Verdict::judge(again, k, pooled);
    Verdict::compareWithReference(again, mass, {0.22 * 0.22 * 1e4, 0.225 * 0.225 * 1e4}, k);
    EXPECT_TRUE(again[1].referenceMisses);
}

}  // namespace UniversalPairLocalCorrelationCalibrationVerdictTestUnit
}  // namespace
