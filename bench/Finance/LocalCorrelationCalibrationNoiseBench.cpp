// The noise of the local correlation fit against its paths: for 2,500,
// 10,000 and 40,000 fit paths of 3 and 10 constituents (flat 20 %, base
// correlation 0.3 and 0.5), eight fits with the seeds 1 to 8 of a mild SSVI
// index smile (17 % and 13 % at the money, skew -0.3, curvature 0.15) over
// half a year, at every default setting; each fitted model is repriced on
// 200,000 fresh paths. Counters per strike K (80 to 120): the standard
// deviation of one fit's implied volatility with the repricing noise taken
// out (fitNoiseK), the mean miss over the fits (meanMissK) and the repricing
// noise (repricingK), in volatility points. Slow (minutes): run it by its
// name, e.g. --benchmark_filter=LocalCorrelationCalibrationFitNoise.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "LocalCorrelationBenchSupport.h"
#include "support/GuyonBasketTestProcess.h"

namespace {

using Zureduzad::Finance::DayCounter;
typedef Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction
    LocalCorrelationNoiseBenchFit;

void BM_LocalCorrelationCalibrationFitNoise(benchmark::State& bench) {
    const std::size_t paths = static_cast<std::size_t>(bench.range(0));
    const std::size_t n = static_cast<std::size_t>(bench.range(1));
    const double rho = n == 3 ? 0.3 : 0.5, atm = n == 3 ? 0.17 : 0.13, T = 0.5;
    const std::size_t fits = 8, repricingPaths = 200000;
    const auto dayCounter = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const auto index = TessrinBench::localCorrelationBenchSurface("INDEX", atm, -0.3, 0.15);
    const TessrinBench::LocalCorrelationBenchBasket basket =
        TessrinBench::localCorrelationBenchBasket(std::vector<double>(n, 0.2), rho);
    const std::vector<double> weights(n, 1.0 / static_cast<double>(n));
    const std::vector<double> strikes{80.0, 90.0, 100.0, 110.0, 120.0};
    std::vector<double> sum(strikes.size(), 0.0), squares(strikes.size(), 0.0), repricing(strikes.size(), 0.0);
    for (auto _ : bench) {
        for (std::uint64_t seed = 1; seed <= fits; ++seed) {
            LocalCorrelationNoiseBenchFit::Parameters params;
            params.seed = seed;
            auto fit = std::make_shared<LocalCorrelationNoiseBenchFit>(
                TessrinBench::kLocalCorrelationBenchDate, dayCounter, "INDEX", basket.names, weights, false, 0.0, index,
                basket.surfaces, params, basket.correlation, std::vector<double>(n, 100.0), paths);
            TessrinBench::runLocalCorrelationBenchPaths(
                TessrinTest::guyonBasketScenario(std::vector<double>(n, 0.2), fit->generator()), T, paths, fit);
            const std::vector<double> levels = TessrinBench::localCorrelationBenchTerminalIndex(
                TessrinTest::guyonBasketScenario(std::vector<double>(n, 0.2),
                                                fit->fittedModel()->createProcessRandomNumberGenerator(100 + seed)),
                weights, T, repricingPaths);
            for (std::size_t s = 0; s < strikes.size(); ++s) {
                const TessrinBench::LocalCorrelationBenchCallMiss call =
                    TessrinBench::localCorrelationBenchCallMiss(levels, *index, strikes[s], T);
                const double miss = call.miss;
                sum[s] += miss;
                squares[s] += miss * miss;
                repricing[s] += call.standardError * call.standardError;
            }
        }
    }
    const double count = static_cast<double>(fits * bench.iterations());
    for (std::size_t s = 0; s < strikes.size(); ++s) {
        const double mean = sum[s] / count;
        const double variance = (squares[s] - count * mean * mean) / (count - 1.0);
        const std::string K = std::to_string(static_cast<int>(strikes[s]));
        bench.counters["fitNoise" + K] = std::sqrt(std::max(variance - repricing[s] / count, 0.0));
        bench.counters["meanMiss" + K] = mean;
        bench.counters["repricing" + K] = std::sqrt(repricing[s] / count);
    }
}

BENCHMARK(BM_LocalCorrelationCalibrationFitNoise)
    ->ArgNames({"paths", "n"})
    ->Args({2500, 3})
    ->Args({10000, 3})
    ->Args({40000, 3})
    ->Args({2500, 10})
    ->Args({10000, 10})
    ->Args({40000, 10})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
