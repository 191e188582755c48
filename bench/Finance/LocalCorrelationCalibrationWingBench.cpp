// What the local correlation fit's slices reprice over their wing, beside
// the fit's verdict on them: five names (ALV 200/20 %/0.25, BAS 50/40 %/1.0,
// CSG 100/30 %/0.5, DTE 80/25 %/0.625, ENI 30/35 %/1.0; index 230, no rates;
// support/FiveNameLocalCorrelationIndex.h) under an SSVI index, base
// correlation 0.3, fitted on the slice dates (3, 6 and 12 months) and
// repriced on fresh paths of the fit's grid. The arguments: case, fits
// (seeds 1 to fits), paths, steps a year and the fresh paths. The cases:
//  0  a mild skew: at the money 21.5/21/20.5 %, skew -0.4, eta 0.3;
//  1  a steeper one: 22/21.5/21 %, skew -0.5, eta 0.5.
// Prints, per fit and slice, the verdict's miss at 80 to 120 % of the spot
// (volatility points, its standard error in brackets, "!" where missed) and
// the repriced miss of the out-of-the-money options (with the standard
// error of the repricing). Counters: missedFits (attained() false),
// worstGap (the largest |verdict less repriced miss| over strikes, slices
// and fits) and worstRepriced (the largest |repriced miss| of the attained
// fits less its band: positive where an attained fit's options lie beyond
// their bands on fresh paths). Slow: run it by its name.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Utilities/Log.h"
#include "support/FiveNameLocalCorrelationIndex.h"
#include "support/IndexAtDates.h"
#include "support/LogCapture.h"

namespace {

typedef Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction WingBenchFit;
typedef TessrinTest::FiveNameIndex WingBenchIndex;

void wingBenchRun(const Zureduzad::Finance::PathGeneration::Scenario& scenario, const std::vector<double>& dates,
                  std::size_t paths, std::uint64_t stepsPerYear,
                  const std::shared_ptr<Zureduzad::Finance::PathGeneration::PricingFunction>& f) {
    Zureduzad::Finance::PathGeneration::PathGeneratorParameter param;
    param.numberOfSimulations = paths;
    param.numberOfTimeStepsPerYear = stepsPerYear;
    param.maxNumThreads = 2;
    std::vector<double> means;
    Zureduzad::Numerics::LinearAlgebra::Matrix moments;
    Zureduzad::Finance::PathGeneration::PathGenerator({scenario}, dates, param).evaluate(means, moments, {f});
}

std::shared_ptr<WingBenchFit> wingBenchFit(const WingBenchIndex::Smile& smile, std::uint64_t seed, std::size_t paths,
                                           std::uint64_t stepsPerYear) {
    const std::size_t n = WingBenchIndex::names().size();
    Zureduzad::Numerics::LinearAlgebra::Matrix correlation(n, n, 0.3);
    for (std::size_t i = 0; i < n; ++i) correlation(i, i) = 1.0;
    WingBenchFit::Parameters params;
    params.seed = seed;
    auto fit = std::make_shared<WingBenchFit>(
        WingBenchIndex::valuation(), std::make_shared<const Zureduzad::Finance::DayCounter>(WingBenchIndex::act365()),
        "IDX", WingBenchIndex::ids(), WingBenchIndex::weights(), false, 0.0, WingBenchIndex::index(smile),
        WingBenchIndex::surfaces(), params, correlation, WingBenchIndex::spots(), paths);
    TessrinTest::LogCapture quiet(Zureduzad::ERROR);
    wingBenchRun(WingBenchIndex::basket(fit->generator()), WingBenchIndex::sliceDates(12), paths, stepsPerYear, fit);
    return fit;
}

void BM_LocalCorrelationCalibrationWing(benchmark::State& bench) {
    const WingBenchIndex::Smile smile = bench.range(0) == 1 ? WingBenchIndex::steeper() : WingBenchIndex::mild();
    const std::size_t fits = static_cast<std::size_t>(bench.range(1)), paths = static_cast<std::size_t>(bench.range(2));
    const auto stepsPerYear = static_cast<std::uint64_t>(bench.range(3));
    const auto freshPaths = static_cast<std::size_t>(bench.range(4));
    const auto index = WingBenchIndex::index(smile);
    const std::vector<double> dates = WingBenchIndex::sliceDates(12);
    double missedFits = 0.0, worstGap = 0.0, worstRepriced = -1e300;
    for (auto _ : bench)
        for (std::size_t k = 0; k < fits; ++k) {
            const auto fit = wingBenchFit(smile, k + 1, paths, stepsPerYear);
            std::size_t missed = 0;
            for (const auto& r : fit->fitReports()) missed += r.attained ? 0 : 1;
            missedFits += fit->attained() ? 0.0 : 1.0;
            std::printf("seed %zu: attained %d, %zu of %zu steps missed, first slice %+.2f\n", k + 1,
                        fit->attained() ? 1 : 0, missed, fit->fitReports().size(), fit->startReport().atTheMoneyMiss);
            auto fresh = std::make_shared<TessrinTest::IndexAtDates>(WingBenchIndex::weights());
            wingBenchRun(WingBenchIndex::basket(fit->fittedModel()->createProcessRandomNumberGenerator(1000 + k)), dates,
                         freshPaths, stepsPerYear, fresh);
            for (std::size_t s = 0; s < fit->sliceReports().size(); ++s) {
                const WingBenchFit::SliceReport& r = fit->sliceReports()[s];
                std::printf("  T %.3f %s\n    verdict:", r.sliceTime, r.reached ? "reached" : "missed");
                for (std::size_t i = 0; i < r.strikes.size(); ++i)
                    std::printf(" %3.0f%% %+.2f(%.2f)%s", 100.0 * r.strikes[i] / WingBenchIndex::kIndex, r.misses[i],
                                r.standardErrors[i], r.missed[i] ? "!" : " ");
                std::printf("\n    fresh:  ");
                for (std::size_t i = 0; i < r.strikes.size(); ++i) {
                    const auto repriced = WingBenchIndex::reprice(fresh->levels()[s], *index, r.strikes[i], dates[s + 1]);
                    std::printf(" %3.0f%% %+.2f(%.2f) ", 100.0 * r.strikes[i] / WingBenchIndex::kIndex, repriced.miss,
                                repriced.error);
                    worstGap = std::max(worstGap, std::fabs(r.misses[i] - repriced.miss));
                    if (fit->attained()) worstRepriced = std::max(worstRepriced, std::fabs(repriced.miss) - r.bands[i]);
                }
                std::printf("\n");
            }
            std::fflush(stdout);
        }
    bench.counters["missedFits"] = missedFits;
    bench.counters["worstGap"] = worstGap;
    bench.counters["worstRepriced"] = worstRepriced;
}

BENCHMARK(BM_LocalCorrelationCalibrationWing)
    ->ArgNames({"case", "fits", "paths", "steps", "fresh"})
    ->Args({0, 3, 10000, 12, 1000000})
    ->Args({0, 3, 10000, 24, 1000000})
    ->Args({0, 3, 10000, 50, 1000000})
    ->Args({1, 3, 10000, 12, 1000000})
    ->Args({1, 3, 10000, 50, 1000000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
