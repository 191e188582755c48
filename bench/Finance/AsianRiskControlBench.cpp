// The Asian risk-control Monte Carlo pricer: one year of daily steps with a
// rebalancing volatility-target index, over path counts and thread counts,
// and over random strategies (targets, windows, thresholds) and strikes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Pricing/AsianRiskControlMonteCarloPricer.h"
#include "Finance/Pricing/AsianRiskControlTestSupport.h"

using namespace Zureduzad::Finance;
using namespace TessrinTest::AsianRiskControl;

namespace {

// Monthly averaging dates over one year from a valuation date at 10:00.
std::vector<ptime> asianRiskControlBenchDates(const ptime& valDate) {
    std::vector<ptime> dates;
    const ptime first(valDate.date(), boost::posix_time::hours(17));
    for (int m = 1; m <= 12; ++m) dates.push_back(first + boost::gregorian::days(365 * m / 12));
    return dates;
}

std::shared_ptr<AsianRiskControlPricingData> asianRiskControlBenchData(std::uint64_t paths, std::uint64_t threads,
                                                                       double target,
                                                                       const std::vector<std::uint64_t>& windows,
                                                                       double threshold, double strike) {
    FlatMarket market;
    market.valDate = at("2024-01-15 10:00:00");
    const auto dates = asianRiskControlBenchDates(market.valDate);
    auto d = pricingData(market, product(strategy(target, windows, 1.5, threshold, false), dates.back(), strike,
                                         dates),
                         paths, 0.8, 100.0);
    d->param = mcParameter(paths, threads);
    // 61 daily levels around 100 with 1% moves.
    std::mt19937 rng(7);
    std::normal_distribution<double> move(0.0, 0.01);
    d->spotFixings.assign(61, 100.0);
    for (std::size_t i = 1; i < d->spotFixings.size(); ++i) d->spotFixings[i] = d->spotFixings[i - 1] * std::exp(move(rng));
    return d;
}

// Paths (first argument) by threads (second): one year of daily steps.
void BM_AsianRiskControlOneYearDaily(benchmark::State& state) {
    const auto d = asianRiskControlBenchData(static_cast<std::uint64_t>(state.range(0)),
                                             static_cast<std::uint64_t>(state.range(1)), 0.15, {20, 60}, 0.05, 100.0);
    const AsianRiskControlMonteCarloPricer pricer;
    for (auto _ : state) {
        PricingResults r;
        pricer.priceImpl(r, d);
        benchmark::DoNotOptimize(r.getPrice());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AsianRiskControlOneYearDaily)
    ->ArgsProduct({{2000, 10000}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond);

// Random strategies and strikes, 2000 paths on one thread.
void BM_AsianRiskControlRandomRules(benchmark::State& state) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> target(0.05, 0.3), threshold(0.0, 0.2), strike(80.0, 120.0);
    std::uniform_int_distribution<int> window(1, 60);
    std::vector<std::shared_ptr<AsianRiskControlPricingData> > data;
    for (int i = 0; i < 8; ++i)
        data.push_back(asianRiskControlBenchData(2000, 1, target(rng),
                                                 {static_cast<std::uint64_t>(window(rng)),
                                                  static_cast<std::uint64_t>(window(rng))},
                                                 threshold(rng), strike(rng)));
    const AsianRiskControlMonteCarloPricer pricer;
    std::size_t i = 0;
    for (auto _ : state) {
        PricingResults r;
        pricer.priceImpl(r, data[i++ % data.size()]);
        benchmark::DoNotOptimize(r.getPrice());
    }
}
BENCHMARK(BM_AsianRiskControlRandomRules)->Unit(benchmark::kMillisecond);

}  // namespace
