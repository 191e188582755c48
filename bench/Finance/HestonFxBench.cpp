// Heston prices (adaptive Gauss-Kronrod integration of Lewis' formula) and FX delta-to-strike
// inversions, on random inputs and on sweeps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Finance/Utils/FxOptionTools.h"
#include "Finance/Utils/HestonZureduzad.h"

namespace Fx = Zureduzad::Finance::FxOptionTools;
namespace H = Zureduzad::Finance::Heston;

namespace {

struct HestonInputs {
    std::vector<double> strike, maturity, v0, kappa, theta, sigma, rho;
};

// Uniform draws; with maxVolOfVar 2 and correlations to +-0.95 most draws
// break the Feller condition 2 kappa theta >= sigma^2, and maturities run
// from a week (log-uniform) to ten years.
HestonInputs randomHeston(std::size_t n, double maxVolOfVar = 1.0, double minRho = -0.9, double maxRho = 0.3,
                          bool wideMaturities = false) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> m(-0.5, 0.5), t(0.1, 5.0), logT(std::log(0.02), std::log(10.0)),
        v(0.01, 0.1), k(0.5, 4.0), s(0.1, maxVolOfVar), r(minRho, maxRho);
    HestonInputs in;
    for (std::size_t i = 0; i < n; ++i) {
        in.strike.push_back(100.0 * std::exp(m(rng)));
        in.maturity.push_back(wideMaturities ? std::exp(logT(rng)) : t(rng));
        in.v0.push_back(v(rng));
        in.kappa.push_back(k(rng));
        in.theta.push_back(v(rng));
        in.sigma.push_back(s(rng));
        in.rho.push_back(r(rng));
    }
    return in;
}

// Prices the 256 draws in turn.
void priceHestonInputs(benchmark::State& state, const HestonInputs& in) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(H::calcEuropeanCall(in.strike[i], in.maturity[i], 0.97, 0.99, 100.0, in.v0[i],
                                                     in.kappa[i], in.theta[i], in.sigma[i], in.rho[i]));
        i = (i + 1) & 255;
    }
}

void BM_HestonCallRandom(benchmark::State& state) { priceHestonInputs(state, randomHeston(256)); }
BENCHMARK(BM_HestonCallRandom);

void BM_HestonCallFellerFailingRandom(benchmark::State& state) {
    priceHestonInputs(state, randomHeston(256, 2.0, -0.95, 0.95, true));
}
BENCHMARK(BM_HestonCallFellerFailingRandom);

void BM_HestonCallStrikeSweep(benchmark::State& state) {
    double k = 60.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(H::calcEuropeanCall(k, 1.0, 0.97, 0.99, 100.0, 0.04, 1.5, 0.06, 0.5, -0.7));
        k = k < 150.0 ? k + 0.5 : 60.0;
    }
}
BENCHMARK(BM_HestonCallStrikeSweep);

struct FxInputs {
    std::vector<double> delta, forward, maturity, vol;
};

FxInputs randomFx(std::size_t n) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> d(0.05, 0.45), f(std::log(0.01), std::log(150.0)), t(0.02, 3.0),
        v(0.03, 0.3);
    FxInputs in;
    for (std::size_t i = 0; i < n; ++i) {
        in.delta.push_back(d(rng));
        in.forward.push_back(std::exp(f(rng)));
        in.maturity.push_back(t(rng));
        in.vol.push_back(v(rng));
    }
    return in;
}

// state.range(0): premium adjusted; state.range(1): 1 for a call, 0 for a put.
void BM_FxStrikeOfDeltaRandom(benchmark::State& state) {
    const FxInputs in = randomFx(1024);
    const bool pa = state.range(0) != 0, call = state.range(1) != 0;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            call ? Fx::calcFxOptionCallStrike(in.delta[i], in.maturity[i], 1.0, in.forward[i], in.vol[i], 0.98, pa,
                                              false)
                 : Fx::calcFxOptionPutStrike(-in.delta[i], in.maturity[i], 1.0, in.forward[i], in.vol[i], 0.98, pa,
                                             false));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_FxStrikeOfDeltaRandom)->Args({0, 1})->Args({1, 1})->Args({1, 0});

void BM_FxPremiumAdjustedCallStrikeSweep(benchmark::State& state) {
    double delta = 0.05;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Fx::calcFxOptionCallStrike(delta, 1.0, 1.0, 1.2, 0.1, 0.98, true, true));
        delta = delta < 0.7 ? delta + 0.01 : 0.05;
    }
}
BENCHMARK(BM_FxPremiumAdjustedCallStrikeSweep);

void BM_FxDeltaOfStrikeRandom(benchmark::State& state) {
    const FxInputs in = randomFx(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Fx::calcFxOptionCallDelta(in.forward[i] * (0.8 + in.delta[i]), in.maturity[i], 1.0,
                                                           in.forward[i], in.vol[i], 0.98, true, true));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_FxDeltaOfStrikeRandom);

}  // namespace
