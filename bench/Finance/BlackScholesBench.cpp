// The Black call price is the innermost call of every European pricing and of
// the implied-volatility inversion: random inputs, a strike sweep, and the
// inversion itself.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "BlackScholesBenchSupport.h"
#include "Finance/Utils/BlackScholesEuropean.h"

namespace BS = Zureduzad::Finance::BlackScholes;

namespace {

using BlackBench::Inputs;
using BlackBench::randomInputs;

void BM_BlackCallRandom(benchmark::State& state) {
    const Inputs in = randomInputs(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BS::calcEuropeanCallPrice(in.strike[i], in.maturity[i], in.df[i], 100.0, in.vol[i]));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_BlackCallRandom);

void BM_BlackCallStrikeSweep(benchmark::State& state) {
    double k = 50.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BS::calcEuropeanCallPrice(k, 1.0, 0.97, 100.0, 0.25));
        k = k < 150.0 ? k + 0.1 : 50.0;
    }
}
BENCHMARK(BM_BlackCallStrikeSweep);

void BM_BlackImpliedVolRandom(benchmark::State& state) {
    // Prices whose time value stands well above rounding.
    const Inputs in = randomInputs(256, 0.3, 0.1);
    std::vector<double> prices;
    for (std::size_t i = 0; i < 256; ++i)
        prices.push_back(BS::calcEuropeanCallPrice(in.strike[i], in.maturity[i], in.df[i], 100.0, in.vol[i]));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BS::calcImpliedVol(prices[i], in.strike[i], in.maturity[i], in.df[i], 100.0,
                                                    Zureduzad::Finance::OptionType::Call, 1e-10));
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_BlackImpliedVolRandom);

}  // namespace
