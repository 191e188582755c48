// Side by side in one binary: the local-volatility Monte Carlo pricer and
// QuantLib's MCEuropeanEngine (pseudo-random, one time step, no antithetic
// draws) on the same one-year European call under a flat volatility, 10^6
// paths on one thread, fixed and random inputs. Each benchmark reports its
// price, standard error and the Black-Scholes value; the time at equal
// standard error is time x (stdErr / other stdErr)^2. Built only when CMake
// finds QuantLib; the library does not depend on it.
#include <algorithm>
#include <cmath>
#include <random>

#include <benchmark/benchmark.h>
#include <ql/quantlib.hpp>

#include "../Finance/LocalVolMcEuropeanBenchSupport.h"

namespace {

namespace ql = QuantLib;
using namespace LvEuroBench;

constexpr std::uint64_t kQlPaths = 1000000;

struct QlResult {
    double price, stdErr;
};

QlResult quantLibPrice(const LvEuroCase& c, ql::BigNatural seed) {
    const ql::Date today(2, ql::January, 2024);
    ql::Settings::instance().evaluationDate() = today;
    const ql::DayCounter dc = ql::Actual365Fixed();
    const ql::Handle<ql::Quote> spot(ql::ext::make_shared<ql::SimpleQuote>(c.spot));
    const ql::Handle<ql::YieldTermStructure> rate(ql::ext::make_shared<ql::FlatForward>(today, c.rate, dc, ql::Continuous));
    const ql::Handle<ql::YieldTermStructure> div(ql::ext::make_shared<ql::FlatForward>(today, 0.0, dc, ql::Continuous));
    const ql::Handle<ql::BlackVolTermStructure> vol(
        ql::ext::make_shared<ql::BlackConstantVol>(today, ql::NullCalendar(), c.sigma, dc));
    const auto process = ql::ext::make_shared<ql::BlackScholesMertonProcess>(spot, div, rate, vol);
    ql::VanillaOption option(ql::ext::make_shared<ql::PlainVanillaPayoff>(ql::Option::Call, c.strike),
                             ql::ext::make_shared<ql::EuropeanExercise>(today + c.days));
    option.setPricingEngine(ql::MakeMCEuropeanEngine<ql::PseudoRandom>(process)
                                .withSteps(1)
                                .withSamples(kQlPaths)
                                .withSeed(seed));
    return {option.NPV(), option.errorEstimate()};
}

void BM_QuantLibMcEuropean(benchmark::State& state) {
    const LvEuroCase c{100.0, 100.0, 0.2, 0.03, 365};
    QlResult r{0.0, 0.0};
    for (auto _ : state) {
        r = quantLibPrice(c, 42);
        benchmark::DoNotOptimize(r.price);
    }
    state.counters["price"] = r.price;
    state.counters["stdErr"] = r.stdErr;
    state.counters["black"] = lvEuroBlack(c);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kQlPaths));
}

void BM_TessrinMcEuropean(benchmark::State& state) { lvEuroFixedBench(state, 1); }

// The same random cases for both: spot and strike 80..120, volatility
// 10..40%, rate 0..5%, expiry half a year to two years.
LvEuroCase randomCase(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    return {80.0 + 40.0 * u(rng), 80.0 + 40.0 * u(rng), 0.1 + 0.3 * u(rng), 0.05 * u(rng),
            182 + static_cast<int>(548 * u(rng))};
}

// Prices each random case with price(case, seed) -> (price, stdErr); the
// inputs are built outside the timed part by prepare(case).
template <class Prepare, class Price>
void randomCases(benchmark::State& state, Prepare prepare, Price price) {
    std::mt19937 rng(2024);
    double errSq = 0.0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const auto prepared = prepare(randomCase(rng));
        state.ResumeTiming();
        const QlResult r = price(prepared, ++seed);
        benchmark::DoNotOptimize(r.price);
        errSq += r.stdErr * r.stdErr;
    }
    state.counters["rmsStdErr"] = std::sqrt(errSq / static_cast<double>(state.iterations()));
}

void BM_QuantLibMcEuropeanRandom(benchmark::State& state) {
    randomCases(
        state, [](const LvEuroCase& c) { return c; },
        [](const LvEuroCase& c, std::uint64_t seed) { return quantLibPrice(c, seed); });
}

void BM_TessrinMcEuropeanRandom(benchmark::State& state) {
    randomCases(
        state, [](const LvEuroCase& c) { return lvEuroInputs(c); },
        [](const LvEuroInputs& in, std::uint64_t seed) {
            const PricingResults r = lvEuroPrice(in, lvEuroParam(kQlPaths, 1, seed));
            return QlResult{r.getPrice(), r.getPriceStdError()};
        });
}

BENCHMARK(BM_QuantLibMcEuropean)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TessrinMcEuropean)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QuantLibMcEuropeanRandom)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_TessrinMcEuropeanRandom)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
