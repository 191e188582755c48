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
        Verdict::addPathNoise(bins, strikes, {100.0, 100.0, 100.0, 100.0}, {v + e, v - e, v + e, v - e},
                              {v, v, v, v});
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
        Verdict::addPathNoise(bins, strikes, {100.0, 100.5, 101.0}, {v, v, v}, {v, v, v});
        for (const Verdict::Bin& bin : bins) {
            EXPECT_NEAR(bin.effectivePaths, 1.5 * 1.5 / 1.25, 1e-12);
            EXPECT_NEAR(bin.standardError, std::sqrt(2.0 * v * v / bin.effectivePaths), 1e-9);
        }
    }
}

// Each path is held to the local variance where it is: a path beyond the
// grid's top, piled onto the last strike, whose own local variance is that
// of its index level, adds no spread where the model is exact on it.
TEST(LocalCorrelationVerdictNoise, EachPathIsHeldToItsOwnLocalVariance) {
    const std::vector<double> strikes{99.0, 100.0};
    const std::vector<double> mass{0.0, 4.0};
    const double lv2 = 0.04;  // 20 %
    std::vector<Verdict::Bin> bins = Verdict::formBins(mass, 4.0);
    ASSERT_EQ(bins.size(), 1u);
    // Two paths on the node, two beyond it at 150 and 200.
    const std::vector<double> index{100.0, 100.0, 150.0, 200.0};
    std::vector<double> exact;
    for (double I : index) exact.push_back(lv2 * I * I);
    // The bin's model: the average of the exact path variances.
    double model = 0.0;
    for (double y : exact) model += y / 4.0;
    Verdict::averageBins(bins, strikes, mass, {0.0, model}, {0.0, model}, {0.0, model});
    Verdict::addPathNoise(bins, strikes, index, exact, exact);
    EXPECT_DOUBLE_EQ(bins[0].effectivePaths, 4.0);
    EXPECT_NEAR(bins[0].standardError, std::sqrt(2.0 * model * model / 4.0), 1e-9 * model);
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
        EXPECT_EQ(Verdict::judge(bins, k, k, pooled), 0u);
        EXPECT_NEAR(bins[0].miss, -2.5, 1e-9);
        EXPECT_LT(bins[0].z, -2.5);
        EXPECT_GT(bins[0].z, -k);
    }
    // The same miss on 2,000 paths is beyond their noise.
    {
        std::vector<Verdict::Bin> bins = verdictBinsOf({2000.0, 2000.0}, {0.18, 0.2});
        bins[0].target = 0.205 * 0.205 * 1e4;
        EXPECT_EQ(Verdict::judge(bins, k, k, pooled), 1u);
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
        EXPECT_EQ(Verdict::judge(bins, k, k, pooled), bins.size());
        EXPECT_LT(pooled, -k);
        for (const Verdict::Bin& bin : bins) EXPECT_NEAR(bin.miss, -1.0, 1e-9);
    }
    // Misses of either side averaging out over the step: only the bins' own tests.
    {
        std::vector<Verdict::Bin> bins = verdictBinsOf({3000.0, 3000.0}, {0.204, 0.196});
        EXPECT_EQ(Verdict::judge(bins, k, k, pooled), 0u);
        EXPECT_NEAR(pooled, 0.0, 0.2);
    }
}

// A miss of a point in volatility at every strike, over bins of 500 paths
// from strike 60 to 260, their noise the resolution of their paths: the
// step's test weighs each bin's relative miss, (model - target) / target,
// whose noise sqrt(2 / 500) model / target is the same at every strike, so
// its score is the mean relative miss over its noise, times sqrt(8). In
// variance terms the high strikes would carry most of the noise and the
// score would fall to about 2.3.
TEST(LocalCorrelationVerdictJudge, TheStepIsTestedInVolatilityTerms) {
    const std::vector<double> strikes{60.0, 80.0, 100.0, 120.0, 140.0, 160.0, 200.0, 260.0};
    std::vector<Verdict::Bin> bins = verdictBinsOf(std::vector<double>(strikes.size(), 500.0),
                                                   std::vector<double>(strikes.size(), 0.30), 0.31);
    for (std::size_t j = 0; j < bins.size(); ++j) {
        Verdict::Bin& bin = bins[j];
        const double K2 = strikes[j] * strikes[j];
        bin.strike = strikes[j];
        bin.model = 0.09 * K2;
        bin.target = bin.local = bin.programme = 0.0961 * K2;
        bin.standardError = std::sqrt(2.0 / 500.0) * bin.model;
    }
    const double relative = (0.09 - 0.0961) / 0.0961, noise = std::sqrt(2.0 / 500.0) * 0.09 / 0.0961;
    const double expected = relative / noise * std::sqrt(8.0);  // about -3.03
    double pooled = 0.0;
    EXPECT_EQ(Verdict::judge(bins, 10.0, 2.8, pooled), bins.size());
    EXPECT_NEAR(pooled, expected, 1e-9);
    for (const Verdict::Bin& bin : bins) {
        EXPECT_NEAR(bin.miss, -1.0, 1e-9);
        EXPECT_FALSE(bin.missedAlone);
    }
    // A step whose own threshold is above its score finds none.
    EXPECT_EQ(Verdict::judge(bins, 10.0, 3.1, pooled), 0u);
}

// What a missed bin is blamed on: a bin of 3,000 paths with a target of
// 20 % (15 % for a model too high), the model at 17 % (23 %), both
// thresholds 4.5 standard errors (the model's is 7.46 in variance at 17 %).
// Out of reach wherever the target lies beyond the band of the model's own
// limits, even where the reference comes within the noise of it; otherwise
// the bounds only where the reference clearly reaches (within 1.5 standard
// errors); otherwise the fit. A reference 2.65 standard errors
// short of the target, under the threshold but not clearly within it,
// blames no bound.
TEST(LocalCorrelationVerdictJudge, TheBoundsAreBlamedOnlyWhereTheReferenceClearlyReaches) {
    typedef Verdict::Bin Bin;
    struct Case {
        const char* name;
        double model, reference;  // volatilities; reference < 0: not solved
        double reachLow, reachHigh;
        Bin::Cause cause;
    };
    const Case cases[] = {
        {"reference on the target", 0.17, 0.20, 0.10, 0.30, Bin::BOUNDS},
        {"reference within a standard error", 0.17, 0.199, 0.10, 0.30, Bin::BOUNDS},
        {"reference short, target beyond the band", 0.17, 0.195, 0.10, 0.196, Bin::OUT_OF_REACH},
        // The reference comes within the noise, but the target lies beyond
        // every variance correlations within [-1, 1] give: no bound keeps
        // the fit from it.
        {"reference within the noise, target beyond the band", 0.17, 0.1975, 0.10, 0.198, Bin::OUT_OF_REACH},
        {"too high, reference within the noise, target below the band", 0.23, 0.1525, 0.152, 0.30,
         Bin::OUT_OF_REACH},
        {"reference short, target within the band", 0.17, 0.195, 0.10, 0.30, Bin::FIT},
        {"reference missing as the model, target within the band", 0.17, 0.17, 0.10, 0.30, Bin::FIT},
        {"too high, reference too, target below the band", 0.23, 0.23, 0.16, 0.30, Bin::OUT_OF_REACH},
        {"too high, reference too, target within the band", 0.23, 0.23, 0.12, 0.30, Bin::FIT},
        {"no reference, target beyond the band", 0.17, -1.0, 0.10, 0.19, Bin::OUT_OF_REACH},
        {"no reference, target within the band", 0.17, -1.0, 0.10, 0.30, Bin::FIT},
    };
    const double k = 4.5;
    for (const Case& c : cases) {
        const double target = c.model > 0.2 ? 0.15 : 0.20;
        std::vector<Verdict::Bin> bins = verdictBinsOf({3000.0}, {c.model}, target);
        bins[0].reachLow = c.reachLow * c.reachLow * 1e4;
        bins[0].reachHigh = c.reachHigh * c.reachHigh * 1e4;
        double pooled = 0.0;
        ASSERT_EQ(Verdict::judge(bins, k, k, pooled), 1u) << c.name;
        const std::vector<double> reference =
            c.reference < 0.0 ? std::vector<double>() : std::vector<double>{c.reference * c.reference * 1e4};
        Verdict::blame(bins, {3000.0}, reference, k, k);
        EXPECT_EQ(bins[0].cause, c.cause) << c.name << ", reference z " << bins[0].referenceZ;
        if (!reference.empty()) {
            EXPECT_NEAR(bins[0].referenceZ, (reference[0] - bins[0].target) / bins[0].standardError, 1e-12) << c.name;
        }
    }
    // The reference 2.65 standard errors short: (380.25 - 400) / 7.46.
    std::vector<Verdict::Bin> bins = verdictBinsOf({3000.0}, {0.17});
    double pooled = 0.0;
    Verdict::judge(bins, k, k, pooled);
    Verdict::blame(bins, {3000.0}, {0.195 * 0.195 * 1e4}, k, k);
    EXPECT_NEAR(bins[0].referenceZ, (380.25 - 400.0) / (std::sqrt(2.0 / 3000.0) * 289.0), 1e-12);
    EXPECT_NEAR(bins[0].referenceZ, -2.65, 0.01);
}

// The reference is judged against its own target: where the target is a
// range (the index's local variance at 20 %, the programme's target at 22 %),
// a reference anywhere within it reaches, though the model sits at the
// other end. A bin found by the step's test alone is blamed on the bounds
// only where the reference also reaches over the step.
TEST(LocalCorrelationVerdictJudge, TheReferenceMeetsItsOwnTargetOverTheBinAndTheStep) {
    const double k = 4.0;
    double pooled = 0.0;
    std::vector<Verdict::Bin> bins = verdictBinsOf({3000.0, 3000.0}, {0.2, 0.23});
    bins[0].programme = 0.22 * 0.22 * 1e4;
    for (Verdict::Bin& bin : bins) bin.reachHigh = 1e300;
    ASSERT_EQ(Verdict::judge(bins, k, k, pooled), 1u);
    ASSERT_TRUE(bins[1].missed);
    // At 22 % in bin 0 (within its range) and 20.3 % in bin 1 (within a
    // standard error of 20 %): the bounds.
    const std::vector<double> mass{3000.0, 3000.0};
    Verdict::blame(bins, mass, {0.22 * 0.22 * 1e4, 0.203 * 0.203 * 1e4}, k, k);
    EXPECT_EQ(bins[0].cause, Verdict::Bin::NONE);
    EXPECT_EQ(bins[1].cause, Verdict::Bin::BOUNDS);
    EXPECT_NEAR(bins[0].referenceZ, 0.0, 1e-12);
    // Above the range in bin 1 the reference misses as the model does: not the bounds.
    Verdict::blame(bins, mass, {0.22 * 0.22 * 1e4, 0.225 * 0.225 * 1e4}, k, k);
    EXPECT_EQ(bins[1].cause, Verdict::Bin::FIT);

    // Twenty bins of 500 paths a point below 21 %: the step's test finds
    // them (score about -7.2), no bin's own (-1.6 each). A reference half a
    // point below in every bin (-0.8 standard errors a bin, -3.7 over the
    // step) is within a third of the bins' threshold but not of the step's:
    // the bounds are not to blame.
    std::vector<Verdict::Bin> step = verdictBinsOf(std::vector<double>(20, 500.0), std::vector<double>(20, 0.2), 0.21);
    for (Verdict::Bin& bin : step) bin.reachHigh = 1e300;
    ASSERT_EQ(Verdict::judge(step, 6.0, 4.0, pooled), 20u);
    const double relativeNoise = std::sqrt(2.0 / 500.0) * 400.0 / 441.0;
    EXPECT_NEAR(pooled, (400.0 - 441.0) / 441.0 / relativeNoise * std::sqrt(20.0), 1e-9);
    const std::vector<double> stepMass(20, 500.0);
    Verdict::blame(step, stepMass, std::vector<double>(20, 0.205 * 0.205 * 1e4), 6.0, 4.0);
    for (const Verdict::Bin& bin : step) {
        EXPECT_FALSE(bin.missedAlone);
        EXPECT_LT(std::fabs(bin.referenceZ), 6.0 / 3.0);
        EXPECT_EQ(bin.cause, Verdict::Bin::FIT);
    }
    // A reference on the target over the whole step: the bounds.
    Verdict::blame(step, stepMass, std::vector<double>(20, 0.21 * 0.21 * 1e4), 6.0, 4.0);
    for (const Verdict::Bin& bin : step) EXPECT_EQ(bin.cause, Verdict::Bin::BOUNDS);
}

}  // namespace UniversalPairLocalCorrelationCalibrationVerdictTestUnit
}  // namespace
