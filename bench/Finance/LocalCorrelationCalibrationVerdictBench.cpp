// The verdict of the local correlation fit over many independent fits (seeds
// 1 to `fits`, every default setting, 12 steps a year on the path
// generator's refined grid), fits run side by side on TESSRIN_VERDICT_THREADS
// threads (3 by default), each fit on one. The arguments: case, fits, paths
// and the maturity in months. The cases:
//  0  reachable: 3 names at 20 % (base correlation 0.3) under an SSVI index
//     smile (skew -0.3, curvature 0.15) at the volatility of correlation 0.5;
//  1  reachable: 3 names at 20/24/28 % with weights 0.4/0.35/0.25, the same
//     kind of smile at the volatility of correlation 0.5;
//  2  out of reach by a point: a flat index at 21 % over 3 names at 20 %;
//  3  reachable smile of case 0 with g held in [0, 0.3]: the bounds bind;
//  4  reachable: 4 names at 15/25/35/45 % with weights 0.1/0.2/0.3/0.4 (base
//     correlation 0.4) under a smile of skew -0.3 and curvature 0.1 at the
//     volatility of correlation 0.6 (30.3 %);
//  5  out of reach by a point: a flat index at 31 % over 4 names at 30 %
//     (base correlation 0.4);
//  6  out of reach by half a point: a flat index at 30.5 % over them;
//  7  out of reach by one and a half points: a flat index at 31.5 % over them;
//  8  reachable with a rising right wing: 3 names at 20/35/50 % with weights
//     0.4/0.35/0.25 (base correlation 0.3) under an SSVI smile of skew 0.3
//     and curvature 0.3 at the volatility of correlation 0.3;
//  9  reachable: 6 names at 15 to 40 % by 5 % weighted equally (base
//     correlation 0.4) under a smile of skew -0.3 and curvature 0.1 at the
//     volatility of correlation 0.6;
// 10  reachable by construction with a rising right wing: the basket's own
//     smile at a flat correlation of 0.5 over 3 names at 15/30/55 % with
//     weights 0.3/0.4/0.3, the base correlation 0.5 (support/BasketOwnSmile.h).
// 11  fitted away from the truth: 2 names at 12/55 % weighted equally (base
//     correlation 0.3) under a flat index at the at-the-money volatility of
//     correlation 0.4, reachable near the money only: the basket's wings
//     are far from flat, and every fit reports them out of the model's
//     reach (5.7 points or more);
// 12  the same with 5 names at 15/20/30/40/50 % (base 0.3, truth 0.6);
// 13  the same with 8 names at 10 to 60 % (base 0.2, truth 0.5);
// 14  reachable by construction, fitted away from the truth: the basket's own
//     smile at a flat correlation of 0.4 over 2 names at 12/55 % weighted
//     equally (support/BasketOwnSmile.h), the base correlation 0.3.
// Counters: missedFits (fits whose attained() is false), missedSteps (of
// steps), blamedOnReach, blamedOnBounds and missedWithinReach (missed steps
// with a bin of that cause), smallestMiss (the smallest worstMiss of a missed
// step, volatility points), smallestStepMiss (the smallest root mean square
// miss over a missed step's bins, volatility points) and judgedBins (bins judged per
// fitted step). Slow (a minute to an hour per case): run it by its name, e.g.
// --benchmark_filter=LocalCorrelationCalibrationVerdict/case:5.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "LocalCorrelationBenchSupport.h"
#include "Utilities/Log.h"
#include "Utilities/Logger.h"
#include "support/BasketOwnSmile.h"
#include "support/FlatCorrelationIndexVolatility.h"
#include "support/GuyonBasketTestProcess.h"
#include "support/LocalCorrelationModelAtTheMoney.h"

namespace {

using Zureduzad::Finance::DayCounter;
typedef Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction
    LocalCorrelationVerdictBenchFit;

struct LocalCorrelationVerdictBenchCase {
    std::vector<double> sigmas, weights;
    double rho = 0.3;                            // base correlation
    double atm = 0.2, skew = -0.3, eta = 0.0;    // index smile
    double upperBound = 1.5;
    int ownSmile = 0;  // the basket's own smile instead: 1 of three names, 2 of two names
};

// The index volatility of the case's names at a flat correlation.
double localCorrelationVerdictBenchVolatility(const LocalCorrelationVerdictBenchCase& c, double correlation) {
    return TessrinTest::flatCorrelationIndexVolatility(c.sigmas, c.weights, correlation);
}

// run(k) for k = 0 .. count - 1, side by side on threads threads.
void localCorrelationVerdictBenchSideBySide(std::size_t count, std::size_t threads,
                                            const std::function<void(std::size_t)>& run) {
    std::atomic<std::size_t> next(0);
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&]() {
            for (std::size_t k = next++; k < count; k = next++) run(k);
        });
    for (std::thread& worker : workers) worker.join();
}

// The threads of the fits side by side: TESSRIN_VERDICT_THREADS, 3 by default.
std::size_t localCorrelationVerdictBenchThreads() {
    const char* threadsText = std::getenv("TESSRIN_VERDICT_THREADS");
    return threadsText ? static_cast<std::size_t>(std::max(1, std::atoi(threadsText))) : 3;
}

// The log level set for the life of the object, the one before restored.
class LocalCorrelationVerdictBenchLogLevel {
public:
    explicit LocalCorrelationVerdictBenchLogLevel(Zureduzad::TLogLevel level)
        : before_(Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_) {
        Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_ = level;
    }
    ~LocalCorrelationVerdictBenchLogLevel() { Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_ = before_; }

private:
    Zureduzad::TLogLevel before_;
};

LocalCorrelationVerdictBenchCase localCorrelationVerdictBenchCase(int which) {
    LocalCorrelationVerdictBenchCase c;
    c.sigmas = {0.2, 0.2, 0.2};
    c.weights = {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0};
    if (which == 1) {
        c.sigmas = {0.2, 0.24, 0.28};
        c.weights = {0.4, 0.35, 0.25};
    }
    if (which <= 3) {
        c.atm = localCorrelationVerdictBenchVolatility(c, 0.5);
        c.eta = 0.15;
    }
    if (which == 2) {
        c.atm = 0.21;
        c.eta = 0.0;
    }
    if (which == 3) c.upperBound = 0.3;
    if (which == 4) {
        c.sigmas = {0.15, 0.25, 0.35, 0.45};
        c.weights = {0.1, 0.2, 0.3, 0.4};
        c.rho = 0.4;
        c.atm = localCorrelationVerdictBenchVolatility(c, 0.6);
        c.eta = 0.1;
    }
    if (which == 8) {
        c.sigmas = {0.2, 0.35, 0.5};
        c.weights = {0.4, 0.35, 0.25};
        c.atm = localCorrelationVerdictBenchVolatility(c, 0.3);
        c.skew = 0.3;
        c.eta = 0.3;
        return c;
    }
    if (which == 10) {
        c.sigmas = TessrinTest::kBasketOwnSmileSigmas;
        c.weights = TessrinTest::kBasketOwnSmileWeights;
        c.rho = TessrinTest::kBasketOwnSmileCorrelation;
        c.ownSmile = 1;
        return c;
    }
    if (which == 14) {
        c.sigmas = TessrinTest::kTwoNameBasketSigmas;
        c.weights = TessrinTest::kTwoNameBasketWeights;
        c.ownSmile = 2;
        return c;
    }
    if (which >= 11 && which <= 13) {
        const double truth[] = {0.4, 0.6, 0.5};
        if (which == 11) c.sigmas = {0.12, 0.55};
        if (which == 12) c.sigmas = {0.15, 0.2, 0.3, 0.4, 0.5};
        if (which == 13) c.sigmas = {0.1, 0.17, 0.24, 0.31, 0.38, 0.45, 0.52, 0.6};
        c.weights.assign(c.sigmas.size(), 1.0 / static_cast<double>(c.sigmas.size()));
        c.rho = which == 13 ? 0.2 : 0.3;
        c.atm = localCorrelationVerdictBenchVolatility(c, truth[which - 11]);
        c.eta = 0.0;
        return c;
    }
    if (which == 9) {
        c.sigmas = {0.15, 0.2, 0.25, 0.3, 0.35, 0.4};
        c.weights.assign(6, 1.0 / 6.0);
        c.rho = 0.4;
        c.atm = localCorrelationVerdictBenchVolatility(c, 0.6);
        c.eta = 0.1;
        return c;
    }
    if (which >= 5) {
        c.sigmas.assign(4, 0.3);
        c.weights.assign(4, 0.25);
        c.rho = 0.4;
        c.atm = which == 5 ? 0.31 : (which == 6 ? 0.305 : 0.315);
    }
    return c;
}

// The index surface of the case.
std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> localCorrelationVerdictBenchIndex(
    const LocalCorrelationVerdictBenchCase& c) {
    if (c.ownSmile == 1) return TessrinTest::basketOwnSmile("INDEX", TessrinBench::kLocalCorrelationBenchDate);
    if (c.ownSmile == 2) return TessrinTest::twoNameBasketOwnSmile("INDEX", TessrinBench::kLocalCorrelationBenchDate);
    return TessrinBench::localCorrelationBenchSurface("INDEX", c.atm, c.skew, c.eta);
}

struct LocalCorrelationVerdictBenchOutcome {
    bool attained = true;
    std::size_t missedSteps = 0, blamedOnReach = 0, blamedOnBounds = 0, withinReach = 0, steps = 0, judgedBins = 0;
    double smallestMiss = 1e300, smallestStepMiss = 1e300;
};

std::shared_ptr<LocalCorrelationVerdictBenchFit> localCorrelationVerdictBenchRun(const LocalCorrelationVerdictBenchCase& c,
                                                                                 std::uint64_t seed, std::size_t paths,
                                                                                 double T) {
    const std::size_t n = c.sigmas.size();
    const auto dayCounter = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const TessrinBench::LocalCorrelationBenchBasket basket = TessrinBench::localCorrelationBenchBasket(c.sigmas, c.rho);
    LocalCorrelationVerdictBenchFit::Parameters params;
    params.seed = seed;
    // The defect's rule and weight of a measurement, the pull towards the
    // previous step's solution and the smoothness penalty's weight, where the
    // environment sets them.
    if (const char* weight = std::getenv("TESSRIN_DEFECT_WEIGHT")) params.defectWeight = std::atof(weight);
    if (const char* atStep = std::getenv("TESSRIN_DEFECT_AT_THE_STEP")) params.defectAtTheStep = std::atoi(atStep) != 0;
    if (const char* prior = std::getenv("TESSRIN_PRIOR_WEIGHT")) params.priorWeight = std::atof(prior);
    if (const char* penalty = std::getenv("TESSRIN_PENALTY_WEIGHT")) params.penaltyWeight = std::atof(penalty);
    params.upperBound = c.upperBound;
    auto fit = std::make_shared<LocalCorrelationVerdictBenchFit>(
        TessrinBench::kLocalCorrelationBenchDate, dayCounter, "INDEX", basket.names, c.weights, false, 0.0,
        localCorrelationVerdictBenchIndex(c), basket.surfaces, params,
        basket.correlation, std::vector<double>(n, 100.0), paths);
    TessrinBench::runLocalCorrelationBenchPaths(TessrinTest::guyonBasketScenario(c.sigmas, fit->generator()), T, paths,
                                                fit);
    return fit;
}

LocalCorrelationVerdictBenchOutcome localCorrelationVerdictBenchFit(const LocalCorrelationVerdictBenchCase& c,
                                                                    std::uint64_t seed, std::size_t paths,
                                                                    double T) {
    const auto fit = localCorrelationVerdictBenchRun(c, seed, paths, T);
    LocalCorrelationVerdictBenchOutcome outcome;
    outcome.attained = fit->attained();
    for (const LocalCorrelationVerdictBenchFit::FitReport& report : fit->fitReports()) {
        ++outcome.steps;
        outcome.judgedBins += report.judgedBins;
        if (report.attained) continue;
        ++outcome.missedSteps;
        if (report.outOfReachBins > 0) ++outcome.blamedOnReach;
        if (report.boundBins > 0) ++outcome.blamedOnBounds;
        if (report.withinReachBins > 0) ++outcome.withinReach;
        outcome.smallestMiss = std::min(outcome.smallestMiss, std::fabs(report.worstMiss));
        outcome.smallestStepMiss = std::min(outcome.smallestStepMiss, report.calibrationError);
    }
    return outcome;
}

void BM_LocalCorrelationCalibrationVerdict(benchmark::State& bench) {
    const LocalCorrelationVerdictBenchCase c = localCorrelationVerdictBenchCase(static_cast<int>(bench.range(0)));
    const std::size_t fits = static_cast<std::size_t>(bench.range(1)), paths = static_cast<std::size_t>(bench.range(2));
    const double T = static_cast<double>(bench.range(3)) / 12.0;
    std::vector<LocalCorrelationVerdictBenchOutcome> outcomes(fits);
    {
        const LocalCorrelationVerdictBenchLogLevel quiet(Zureduzad::ERROR);
        for (auto _ : bench)
            localCorrelationVerdictBenchSideBySide(fits, localCorrelationVerdictBenchThreads(), [&](std::size_t k) {
                outcomes[k] = localCorrelationVerdictBenchFit(c, k + 1, paths, T);
            });
    }
    double missedFits = 0.0, missedSteps = 0.0, reach = 0.0, bounds = 0.0, within = 0.0, steps = 0.0, bins = 0.0;
    double smallest = 1e300, smallestStep = 1e300;
    for (const LocalCorrelationVerdictBenchOutcome& outcome : outcomes) {
        missedFits += outcome.attained ? 0.0 : 1.0;
        missedSteps += static_cast<double>(outcome.missedSteps);
        reach += static_cast<double>(outcome.blamedOnReach);
        bounds += static_cast<double>(outcome.blamedOnBounds);
        within += static_cast<double>(outcome.withinReach);
        steps += static_cast<double>(outcome.steps);
        bins += static_cast<double>(outcome.judgedBins);
        smallest = std::min(smallest, outcome.smallestMiss);
        smallestStep = std::min(smallestStep, outcome.smallestStepMiss);
    }
    bench.counters["fits"] = static_cast<double>(fits);
    bench.counters["missedFits"] = missedFits;
    bench.counters["steps"] = steps;
    bench.counters["missedSteps"] = missedSteps;
    bench.counters["blamedOnReach"] = reach;
    bench.counters["blamedOnBounds"] = bounds;
    bench.counters["missedWithinReach"] = within;
    bench.counters["smallestMiss"] = smallest < 1e300 ? smallest : 0.0;
    bench.counters["smallestStepMiss"] = smallestStep < 1e300 ? smallestStep : 0.0;
    bench.counters["judgedBins"] = steps > 0.0 ? bins / steps : 0.0;
}

// One fit (case, seed) with the DEBUG records of its bins logged into the
// file that TESSRIN_VERDICT_TRACE names: a look at the bins of one fit.
void BM_LocalCorrelationCalibrationVerdictTrace(benchmark::State& bench) {
    const LocalCorrelationVerdictBenchCase c = localCorrelationVerdictBenchCase(static_cast<int>(bench.range(0)));
    const char* file = std::getenv("TESSRIN_VERDICT_TRACE");
    if (file) Zureduzad::Logger::setLogFile(file);
    const LocalCorrelationVerdictBenchLogLevel level(file ? Zureduzad::DEBUG : Zureduzad::ERROR);
    LocalCorrelationVerdictBenchOutcome outcome;
    for (auto _ : bench)
        outcome = localCorrelationVerdictBenchFit(c, static_cast<std::uint64_t>(bench.range(1)),
                                                  static_cast<std::size_t>(bench.range(2)),
                                                  static_cast<double>(bench.range(3)) / 12.0);
    bench.counters["attained"] = outcome.attained ? 1.0 : 0.0;
    bench.counters["missedSteps"] = static_cast<double>(outcome.missedSteps);
}

BENCHMARK(BM_LocalCorrelationCalibrationVerdictTrace)
    ->ArgNames({"case", "seed", "paths", "months"})
    ->Args({0, 1, 10000, 6})
    ->Args({2, 1, 10000, 6})
    ->Args({3, 1, 10000, 6})
    ->Args({4, 1, 50000, 24})
    ->Args({9, 1, 10000, 60})
    ->Args({9, 1, 10000, 12})
    ->Args({5, 1, 10000, 24})
    ->Args({14, 1, 50000, 36})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The cost of one fit (case, seed 1, paths, months) on one core, and the
// share of its corrective solves (each with its positivity check): counters
// secondsPerStep, correctiveShare (of the fitted steps' time),
// correctiveSolves (a step on average), mostCorrectiveSolves and
// stepsAtTheCap (steps whose corrective solves stopped at
// maxCorrectionIterations with paths still indefinite); and what the fit
// attains: meanCalibrationError (the steps' calibrationError averaged,
// volatility points) and missedSteps.
void BM_LocalCorrelationCalibrationCost(benchmark::State& bench) {
    const LocalCorrelationVerdictBenchCase c = localCorrelationVerdictBenchCase(static_cast<int>(bench.range(0)));
    std::shared_ptr<LocalCorrelationVerdictBenchFit> fit;
    {
        const LocalCorrelationVerdictBenchLogLevel quiet(Zureduzad::ERROR);
        for (auto _ : bench)
            fit = localCorrelationVerdictBenchRun(c, 1, static_cast<std::size_t>(bench.range(1)),
                                                  static_cast<double>(bench.range(2)) / 12.0);
    }
    double seconds = 0.0, corrective = 0.0, solves = 0.0, most = 0.0, atCap = 0.0, error = 0.0, missed = 0.0;
    const std::uint64_t cap = fit->parameters().maxCorrectionIterations;
    for (const LocalCorrelationVerdictBenchFit::FitReport& report : fit->fitReports()) {
        seconds += report.seconds;
        corrective += report.correctionSeconds;
        solves += static_cast<double>(report.correctionIterations);
        most = std::max(most, static_cast<double>(report.correctionIterations));
        atCap += report.correctionIterations == cap && report.indefinitePaths > 0 ? 1.0 : 0.0;
        error += report.calibrationError;
        missed += report.attained ? 0.0 : 1.0;
    }
    const double steps = static_cast<double>(std::max<std::size_t>(fit->fitReports().size(), 1));
    bench.counters["secondsPerStep"] = seconds / steps;
    bench.counters["correctiveShare"] = seconds > 0.0 ? corrective / seconds : 0.0;
    bench.counters["correctiveSolves"] = solves / steps;
    bench.counters["mostCorrectiveSolves"] = most;
    bench.counters["stepsAtTheCap"] = atCap;
    bench.counters["attained"] = fit->attained() ? 1.0 : 0.0;
    bench.counters["meanCalibrationError"] = error / steps;
    bench.counters["missedSteps"] = missed;
}

BENCHMARK(BM_LocalCorrelationCalibrationCost)
    ->ArgNames({"case", "paths", "months"})
    ->Args({9, 10000, 60})
    ->Args({9, 10000, 12})
    ->Args({4, 10000, 60})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The largest |miss| of the fitted model's index local volatility at the
// money, measured on fresh paths of the model (seed 2000 + k), over the
// steps after the first three fitted ones.
double localCorrelationVerdictBenchFreshModelMiss(const LocalCorrelationVerdictBenchFit& fit,
                                                  const LocalCorrelationVerdictBenchCase& c, std::int64_t months,
                                                  std::size_t paths, std::size_t k) {
    auto measure = std::make_shared<TessrinTest::LocalCorrelationModelAtTheMoney>(
        fit.fittedModel(), c.weights, 100.0, fit.strikeGrid().getGridPoints(), fit.indexLocalVol());
    TessrinBench::runLocalCorrelationBenchPaths(
        TessrinTest::guyonBasketScenario(c.sigmas,
                                         fit.fittedModel()->createProcessRandomNumberGenerator(2000 + k)),
        static_cast<double>(months) / 12.0, paths, measure);
    double worst = 0.0;
    const auto& reports = fit.fitReports();
    for (std::size_t s = 3; s < reports.size(); ++s)
        if (reports[s].timeIndex < measure->misses().size())
            worst = std::max(worst, std::fabs(measure->misses()[reports[s].timeIndex]));
    return worst;
}

// What the default fit's model reprices at the money, step by step and on
// fresh paths: fits of a case (seeds 1 to fits, side by side on
// TESSRIN_VERDICT_THREADS threads). Counters: worstModelMiss (the largest
// |atTheMoneyMiss| of a fit's steps after its first three fitted ones,
// volatility points, on the fit's own paths), worstFreshModelMiss (the
// largest miss of the model's own index local volatility at the money
// after the first three fitted steps, measured on fresh paths of the model:
// support/LocalCorrelationModelAtTheMoney.h), worstRepricedMiss (the
// largest at-the-money miss of the fitted model repriced on 400,000 fresh
// paths at every expiry from three months on, by three months;
// TESSRIN_REPRICING_PATHS sets another number of paths: on 100,000 the
// standard error of a 12/55 % basket's at-the-money volatility reaches a
// quarter of a point at three years, and the largest of twelve such misses
// half a point from that noise alone), repricingNoise (its largest standard
// error), missedFits (fits whose attained() is false), meanRepricedMiss (the
// repriced misses averaged over expiries and fits, signed: its sign that of a
// bias) and rmsModelMiss (the root mean square of atTheMoneyMiss over the
// steps after the first three fitted ones and the fits).
void BM_LocalCorrelationCalibrationAtTheMoney(benchmark::State& bench) {
    const LocalCorrelationVerdictBenchCase c = localCorrelationVerdictBenchCase(static_cast<int>(bench.range(0)));
    const std::size_t fits = static_cast<std::size_t>(bench.range(1)), paths = static_cast<std::size_t>(bench.range(2));
    const std::int64_t months = bench.range(3);
    const LocalCorrelationVerdictBenchLogLevel quiet(Zureduzad::ERROR);
    const auto index = localCorrelationVerdictBenchIndex(c);
    std::vector<double> modelMiss(fits, 0.0), repricedMiss(fits, 0.0), noise(fits, 0.0), repricedSum(fits, 0.0);
    std::vector<double> modelSquares(fits, 0.0), freshModelMiss(fits, 0.0);
    const char* repricingText = std::getenv("TESSRIN_REPRICING_PATHS");
    const std::size_t repricingPaths = repricingText ? static_cast<std::size_t>(std::atol(repricingText)) : 400000;
    std::vector<char> attained(fits, 0);
    for (auto _ : bench)
        localCorrelationVerdictBenchSideBySide(fits, localCorrelationVerdictBenchThreads(), [&](std::size_t k) {
            const auto fit = localCorrelationVerdictBenchRun(c, k + 1, paths, static_cast<double>(months) / 12.0);
            attained[k] = fit->attained() ? 1 : 0;
            const auto& reports = fit->fitReports();
            for (std::size_t s = 3; s < reports.size(); ++s) {
                modelMiss[k] = std::max(modelMiss[k], std::fabs(reports[s].atTheMoneyMiss));
                modelSquares[k] += reports[s].atTheMoneyMiss * reports[s].atTheMoneyMiss /
                                   static_cast<double>(reports.size() - 3);
            }
            freshModelMiss[k] = localCorrelationVerdictBenchFreshModelMiss(*fit, c, months, repricingPaths, k);
            for (std::int64_t m = 3; m <= months; m += 3) {
                const double T = static_cast<double>(m) / 12.0;
                const std::vector<double> levels = TessrinBench::localCorrelationBenchTerminalIndex(
                    TessrinTest::guyonBasketScenario(c.sigmas, fit->fittedModel()->createProcessRandomNumberGenerator(
                                                                   1000 + static_cast<std::uint64_t>(k))),
                    c.weights, T, repricingPaths);
                const TessrinBench::LocalCorrelationBenchCallMiss miss =
                    TessrinBench::localCorrelationBenchCallMiss(levels, *index, 100.0, T);
                repricedMiss[k] = std::max(repricedMiss[k], std::fabs(miss.miss));
                repricedSum[k] += miss.miss;
                noise[k] = std::max(noise[k], miss.standardError);
            }
        });
    double missedFits = 0.0;
    for (char a : attained) missedFits += a ? 0.0 : 1.0;
    bench.counters["worstModelMiss"] = *std::max_element(modelMiss.begin(), modelMiss.end());
    bench.counters["worstFreshModelMiss"] = *std::max_element(freshModelMiss.begin(), freshModelMiss.end());
    bench.counters["worstRepricedMiss"] = *std::max_element(repricedMiss.begin(), repricedMiss.end());
    bench.counters["repricingNoise"] = *std::max_element(noise.begin(), noise.end());
    bench.counters["missedFits"] = missedFits;
    double sum = 0.0, squares = 0.0;
    for (std::size_t k = 0; k < fits; ++k) {
        sum += repricedSum[k];
        squares += modelSquares[k];
    }
    bench.counters["meanRepricedMiss"] = sum / static_cast<double>(fits * static_cast<std::size_t>(months / 3));
    bench.counters["rmsModelMiss"] = std::sqrt(squares / static_cast<double>(fits));
}

BENCHMARK(BM_LocalCorrelationCalibrationAtTheMoney)
    ->ArgNames({"case", "fits", "paths", "months"})
    ->Args({11, 3, 10000, 36})
    ->Args({12, 3, 10000, 36})
    ->Args({13, 3, 10000, 36})
    ->Args({14, 3, 10000, 36})
    ->Args({11, 3, 50000, 36})
    ->Args({12, 3, 50000, 36})
    ->Args({13, 3, 50000, 36})
    ->Args({14, 3, 50000, 36})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// What an attained fit reprices: fits of a case (seeds 1 to fits, side by
// side on TESSRIN_VERDICT_THREADS threads), each repriced on 200,000 fresh
// paths of its fitted model, the index calls at strikes 70 to 150 by 10
// against the index surface. Counters: attainedFits, rmsMiss (root mean
// square miss over strikes and attained fits, volatility points),
// largestMiss (the largest single miss), repricingNoise (root mean square
// standard error of the repriced calls, in the same points) and meanMiss
// (the miss averaged over strikes and fits, its sign that of the bias).
void BM_LocalCorrelationCalibrationRepricing(benchmark::State& bench) {
    const LocalCorrelationVerdictBenchCase c = localCorrelationVerdictBenchCase(static_cast<int>(bench.range(0)));
    const std::size_t fits = static_cast<std::size_t>(bench.range(1)), paths = static_cast<std::size_t>(bench.range(2));
    const double T = static_cast<double>(bench.range(3)) / 12.0;
    const LocalCorrelationVerdictBenchLogLevel quiet(Zureduzad::ERROR);
    const auto index = localCorrelationVerdictBenchIndex(c);
    std::vector<std::vector<TessrinBench::LocalCorrelationBenchCallMiss> > misses(fits);
    std::vector<char> attained(fits, 0);
    for (auto _ : bench)
        localCorrelationVerdictBenchSideBySide(fits, localCorrelationVerdictBenchThreads(), [&](std::size_t k) {
            const auto fit = localCorrelationVerdictBenchRun(c, k + 1, paths, T);
            attained[k] = fit->attained() ? 1 : 0;
            const std::vector<double> levels = TessrinBench::localCorrelationBenchTerminalIndex(
                TessrinTest::guyonBasketScenario(c.sigmas, fit->fittedModel()->createProcessRandomNumberGenerator(
                                                               1000 + static_cast<std::uint64_t>(k))),
                c.weights, T, 200000);
            for (double K = 70.0; K <= 150.0; K += 10.0)
                misses[k].push_back(TessrinBench::localCorrelationBenchCallMiss(levels, *index, K, T));
        });
    double squares = 0.0, noise = 0.0, sum = 0.0, largest = 0.0, count = 0.0, attainedFits = 0.0;
    for (std::size_t k = 0; k < fits; ++k) {
        if (!attained[k]) continue;
        attainedFits += 1.0;
        for (const TessrinBench::LocalCorrelationBenchCallMiss& miss : misses[k]) {
            squares += miss.miss * miss.miss;
            noise += miss.standardError * miss.standardError;
            sum += miss.miss;
            largest = std::max(largest, std::fabs(miss.miss));
            count += 1.0;
        }
    }
    bench.counters["attainedFits"] = attainedFits;
    bench.counters["rmsMiss"] = count > 0.0 ? std::sqrt(squares / count) : 0.0;
    bench.counters["largestMiss"] = largest;
    bench.counters["repricingNoise"] = count > 0.0 ? std::sqrt(noise / count) : 0.0;
    bench.counters["meanMiss"] = count > 0.0 ? sum / count : 0.0;
}

BENCHMARK(BM_LocalCorrelationCalibrationRepricing)
    ->ArgNames({"case", "fits", "paths", "months"})
    ->Args({1, 6, 10000, 36})
    ->Args({1, 6, 10000, 60})
    ->Args({1, 3, 50000, 60})
    ->Args({4, 6, 10000, 60})
    ->Args({8, 6, 10000, 60})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_LocalCorrelationCalibrationVerdict)
    ->ArgNames({"case", "fits", "paths", "months"})
    ->Args({0, 96, 10000, 6})
    ->Args({1, 96, 10000, 6})
    ->Args({2, 10, 10000, 6})
    ->Args({3, 10, 10000, 6})
    ->Args({0, 48, 10000, 36})
    ->Args({1, 12, 50000, 36})
    ->Args({4, 48, 10000, 24})
    ->Args({4, 48, 10000, 36})
    ->Args({4, 24, 50000, 24})
    ->Args({4, 12, 50000, 36})
    ->Args({5, 10, 10000, 6})
    ->Args({5, 10, 10000, 24})
    ->Args({5, 10, 10000, 36})
    ->Args({6, 10, 10000, 6})
    ->Args({6, 10, 10000, 24})
    ->Args({7, 10, 10000, 24})
    ->Args({1, 96, 10000, 48})
    ->Args({1, 96, 10000, 60})
    ->Args({1, 24, 50000, 48})
    ->Args({1, 24, 50000, 60})
    ->Args({4, 48, 10000, 48})
    ->Args({4, 48, 10000, 60})
    ->Args({4, 12, 50000, 48})
    ->Args({4, 12, 50000, 60})
    ->Args({8, 48, 10000, 48})
    ->Args({8, 48, 10000, 60})
    ->Args({11, 12, 10000, 36})
    ->Args({12, 12, 10000, 36})
    ->Args({13, 6, 10000, 36})
    ->Args({8, 12, 50000, 48})
    ->Args({8, 12, 50000, 60})
    ->Args({10, 96, 10000, 48})
    ->Args({10, 96, 10000, 60})
    ->Args({10, 48, 50000, 48})
    ->Args({10, 48, 50000, 60})
    ->Args({14, 12, 10000, 36})
    ->Args({14, 6, 50000, 36})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The constituents' variance that the fit reads. A local-volatility
// constituent (DiscretizedBuehlerLocalVolProcess) holds in its state the
// local variance of the step that reached the point, while the fit wants the
// variance of the coming step: it reads their local variance at the point
// from the processes of its scenario; reading A drops them (the state as
// stored).
// The constituents here are Buehler local-volatility processes under SSVI
// surfaces (skew -0.7, curvature 0.5: an implied-volatility slope of -0.175
// per unit of log-moneyness at the money at one year, steeper before). Each
// fit (seeds 1 to fits, both readings side by side, 3 threads) is repriced
// on 200,000 fresh paths of the same constituents; the index smile is an SSVI smile of skew -0.7 and
// curvature 0.3 at the volatility of correlation 0.6. Cases: 0 the four
// names of case 4 above, 1 two names at 25/35 % weighted equally, 2 two
// names at 25 % under an index of their own smile at the volatility of
// correlation 0.9 (0.6 points below correlation one at the money: the
// reading as stored seems to need correlations above one), 3 the same at
// correlation 0.95 (0.3 points below). Counters
// per strike K (60 to 150): the mean repriced miss of each reading (AK: the
// state as stored, the step that reached the point; BK: the coming step),
// their mean difference dABK and its standard
// error seDK, in volatility points; rmsA and rmsB over strikes and fits;
// calErr, missedSteps and missedFits of each reading.
Zureduzad::Finance::PathGeneration::Scenario localCorrelationLagBenchScenario(
    const std::vector<std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> >& surfaces,
    std::vector<std::shared_ptr<const Zureduzad::Finance::PathGeneration::DiscretizedBuehlerLocalVolProcess> >&
        processes,
    const std::shared_ptr<Zureduzad::Finance::PathGeneration::ProcessRandomNumberGenerator>& rng) {
    using Zureduzad::Finance::BuehlerLocalVolParameters;
    using Zureduzad::Finance::PathGeneration::DiscretizedBuehlerLocalVolProcess;
    Zureduzad::Finance::PathGeneration::Scenario scenario;
    scenario.name = "basket";
    processes.clear();
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        auto process = std::make_shared<DiscretizedBuehlerLocalVolProcess>(
            std::make_shared<const BuehlerLocalVolParameters>(TessrinBench::kLocalCorrelationBenchDate, surfaces[i],
                                                              0.0, 0.0),
            i, std::to_string(i), 1, true);
        processes.push_back(process);
        scenario.processes.push_back(process);
    }
    scenario.rng = rng;
    return scenario;
}

struct LocalCorrelationLagBenchOutcome {
    std::vector<double> miss;  // repriced miss per strike, volatility points
    double calibrationError = 0.0;
    std::size_t missedSteps = 0, steps = 0;
    bool attained = true;
};

// A calibration that drops the processes the path generator hands it: it
// reads the constituents' variances as stored.
class LocalCorrelationLagBenchStoredFit : public LocalCorrelationVerdictBenchFit {
public:
    using LocalCorrelationVerdictBenchFit::LocalCorrelationVerdictBenchFit;
    void setScenarioProcesses(
        const std::vector<std::shared_ptr<const Zureduzad::Finance::PathGeneration::DiscretizedProcess> >&) override {}
};

LocalCorrelationLagBenchOutcome localCorrelationLagBenchFit(int which, bool reachedStep, std::uint64_t seed,
                                                            std::size_t paths, double T) {
    LocalCorrelationVerdictBenchCase c;
    c.sigmas = which == 0 ? std::vector<double>{0.15, 0.25, 0.35, 0.45}
                          : (which == 1 ? std::vector<double>{0.25, 0.35} : std::vector<double>{0.25, 0.25});
    c.weights = which == 0 ? std::vector<double>{0.1, 0.2, 0.3, 0.4} : std::vector<double>{0.5, 0.5};
    c.rho = 0.4;
    const std::size_t n = c.sigmas.size();
    const auto dayCounter = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const auto index = which >= 2 ? TessrinBench::localCorrelationBenchSurface(
                                        "INDEX", localCorrelationVerdictBenchVolatility(c, which == 2 ? 0.9 : 0.95),
                                        -0.7, 0.5)
                                  : TessrinBench::localCorrelationBenchSurface(
                                        "INDEX", localCorrelationVerdictBenchVolatility(c, 0.6), -0.7, 0.3);
    TessrinBench::LocalCorrelationBenchBasket basket = TessrinBench::localCorrelationBenchBasket(c.sigmas, c.rho);
    for (std::size_t i = 0; i < n; ++i)
        basket.surfaces[i] = TessrinBench::localCorrelationBenchSurface("V" + std::to_string(i), c.sigmas[i], -0.7, 0.5);
    LocalCorrelationVerdictBenchFit::Parameters params;
    params.seed = seed;
    const std::shared_ptr<LocalCorrelationVerdictBenchFit> fit =
        reachedStep ? std::make_shared<LocalCorrelationLagBenchStoredFit>(
                          TessrinBench::kLocalCorrelationBenchDate, dayCounter, "INDEX", basket.names, c.weights,
                          false, 0.0, index, basket.surfaces, params, basket.correlation,
                          std::vector<double>(n, 100.0), paths)
                    : std::make_shared<LocalCorrelationVerdictBenchFit>(
                          TessrinBench::kLocalCorrelationBenchDate, dayCounter, "INDEX", basket.names, c.weights,
                          false, 0.0, index, basket.surfaces, params, basket.correlation,
                          std::vector<double>(n, 100.0), paths);
    std::vector<LocalCorrelationVerdictBenchFit::LocalVolProcess> processes;
    const auto scenario = localCorrelationLagBenchScenario(basket.surfaces, processes, fit->generator());
    TessrinBench::runLocalCorrelationBenchPaths(scenario, T, paths, fit);
    LocalCorrelationLagBenchOutcome outcome;
    outcome.attained = fit->attained();
    for (const LocalCorrelationVerdictBenchFit::FitReport& report : fit->fitReports()) {
        ++outcome.steps;
        outcome.calibrationError += report.calibrationError;
        if (!report.attained) ++outcome.missedSteps;
    }
    outcome.calibrationError /= static_cast<double>(std::max<std::size_t>(1, outcome.steps));
    const std::vector<double> levels = TessrinBench::localCorrelationBenchTerminalIndex(
        localCorrelationLagBenchScenario(basket.surfaces, processes,
                                         fit->fittedModel()->createProcessRandomNumberGenerator(1000 + seed)),
        c.weights, T, 200000);
    for (double K = 60.0; K <= 150.0; K += 10.0)
        outcome.miss.push_back(TessrinBench::localCorrelationBenchCallMiss(levels, *index, K, T).miss);
    return outcome;
}

void BM_LocalCorrelationCalibrationVarianceLag(benchmark::State& bench) {
    const int which = static_cast<int>(bench.range(0));
    const std::size_t paths = static_cast<std::size_t>(bench.range(1)), fits = static_cast<std::size_t>(bench.range(2));
    const double T = static_cast<double>(bench.range(3)) / 12.0;
    std::vector<LocalCorrelationLagBenchOutcome> reached(fits), coming(fits);
    for (auto _ : bench)
        localCorrelationVerdictBenchSideBySide(2 * fits, 3, [&](std::size_t k) {
            (k % 2 == 0 ? reached : coming)[k / 2] = localCorrelationLagBenchFit(which, k % 2 == 0, k / 2 + 1, paths, T);
        });
    const double F = static_cast<double>(fits);
    const std::size_t S = reached[0].miss.size();
    double squaresA = 0.0, squaresB = 0.0;
    for (std::size_t s = 0; s < S; ++s) {
        double sumA = 0.0, sumB = 0.0, sumD = 0.0, squaresD = 0.0;
        for (std::size_t f = 0; f < fits; ++f) {
            const double a = reached[f].miss[s], b = coming[f].miss[s];
            sumA += a;
            sumB += b;
            sumD += a - b;
            squaresD += (a - b) * (a - b);
            squaresA += a * a;
            squaresB += b * b;
        }
        const double meanD = sumD / F;
        const std::string K = std::to_string(60 + 10 * s);
        bench.counters["A" + K] = sumA / F;
        bench.counters["B" + K] = sumB / F;
        bench.counters["dAB" + K] = meanD;
        bench.counters["seD" + K] = std::sqrt(std::max(0.0, squaresD / F - meanD * meanD) / (F - 1.0));
    }
    bench.counters["rmsA"] = std::sqrt(squaresA / (static_cast<double>(S) * F));
    bench.counters["rmsB"] = std::sqrt(squaresB / (static_cast<double>(S) * F));
    double calA = 0.0, calB = 0.0, missedA = 0.0, missedB = 0.0, fitsA = 0.0, fitsB = 0.0, steps = 0.0;
    for (std::size_t f = 0; f < fits; ++f) {
        calA += reached[f].calibrationError / F;
        calB += coming[f].calibrationError / F;
        missedA += static_cast<double>(reached[f].missedSteps);
        missedB += static_cast<double>(coming[f].missedSteps);
        fitsA += reached[f].attained ? 0.0 : 1.0;
        fitsB += coming[f].attained ? 0.0 : 1.0;
        steps += static_cast<double>(reached[f].steps);
    }
    bench.counters["calErrA"] = calA;
    bench.counters["calErrB"] = calB;
    bench.counters["missedStepsA"] = missedA;
    bench.counters["missedStepsB"] = missedB;
    bench.counters["missedFitsA"] = fitsA;
    bench.counters["missedFitsB"] = fitsB;
    bench.counters["steps"] = steps;
}

BENCHMARK(BM_LocalCorrelationCalibrationVarianceLag)
    ->ArgNames({"case", "paths", "fits", "months"})
    ->Args({0, 10000, 12, 12})
    ->Args({0, 10000, 12, 24})
    ->Args({0, 50000, 6, 12})
    ->Args({1, 10000, 24, 12})
    ->Args({1, 10000, 12, 24})
    ->Args({1, 50000, 12, 12})
    ->Args({2, 10000, 24, 12})
    ->Args({3, 10000, 24, 12})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
