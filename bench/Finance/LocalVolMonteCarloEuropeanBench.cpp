// The local-volatility Monte Carlo pricer on a one-date European call under
// a flat volatility: 10^6 paths on one thread, the product's one date a year
// out and the coarsest grid the path generator builds for it (one time step
// a year asked for). Fixed inputs, and random spot, strike, volatility and
// expiry drawn afresh for each pricing. The counters give the price, its
// standard error and the Black-Scholes value, so that a run shows the error
// it buys with its time; bench/quantlib_mc prices the same call with
// QuantLib's one-step Monte Carlo engine for a side-by-side figure.
#include <algorithm>
#include <cmath>
#include <random>

#include <benchmark/benchmark.h>

#include "LocalVolMcEuropeanBenchSupport.h"

using namespace LvEuroBench;

namespace {

// Fixed inputs: spot 100, strike 100, volatility 20%, rate 3%, one year.
// Argument: steps per year asked of the path generator (1: the coarsest grid).
void BM_LocalVolMcEuropean(benchmark::State& state) {
    lvEuroFixedBench(state, static_cast<std::uint64_t>(state.range(0)));
}
BENCHMARK(BM_LocalVolMcEuropean)->Arg(1)->Arg(50)->ArgName("stepsPerYear")->Unit(benchmark::kMillisecond);

// Random spot (80..120), strike (80..120), volatility (10..40%), rate (0..5%)
// and expiry (0.5..2 years) for each pricing; the inputs are built outside
// the timed part. The counter gives the largest distance to Black-Scholes in
// standard errors over the pricings.
void BM_LocalVolMcEuropeanRandom(benchmark::State& state) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double worst = 0.0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const LvEuroCase c{80.0 + 40.0 * u(rng), 80.0 + 40.0 * u(rng), 0.1 + 0.3 * u(rng), 0.05 * u(rng),
                           182 + static_cast<int>(548 * u(rng))};
        const LvEuroInputs in = lvEuroInputs(c);
        const auto param = lvEuroParam(1000000, 1, ++seed);
        state.ResumeTiming();
        const PricingResults r = lvEuroPrice(in, param);
        benchmark::DoNotOptimize(r.getPrice());
        worst = std::max(worst, std::fabs(r.getPrice() - lvEuroBlack(c)) / r.getPriceStdError());
    }
    state.counters["maxErrors"] = worst;
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_LocalVolMcEuropeanRandom)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
