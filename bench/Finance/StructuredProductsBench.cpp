// The Monte Carlo pricers convert an express-plus certificate once per
// pricing (its barrier count grows with the square of the periods) and call
// the risk-control weight rule once per path and period.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Specification/ExpressPlusSpecification.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Finance/Specification/RiskControlStrategy.h"

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;

namespace {

// Monthly periods from February 2025, with plus and memory, on a basket of three.
ExpressPlusSpecification monthly(std::size_t n) {
    using Dates = std::vector<ptime>;
    const ptime start(boost::gregorian::date(2025, 1, 31));
    std::vector<std::vector<double>> x, y;
    std::vector<double> low, up;
    Dates from, to, pay;
    std::vector<Dates> obs;
    for (std::size_t i = 0; i < n; ++i) {
        const ptime end = start + boost::gregorian::months(static_cast<int>(i) + 1);
        x.push_back({0.0, 1.0, 2.0});
        y.push_back({0.0, 1.0, 1.5});
        low.push_back(0.6);
        up.push_back(1.0);
        from.push_back(end - boost::gregorian::days(20));
        to.push_back(end);
        pay.push_back(end + boost::gregorian::days(3));
        obs.push_back({end - boost::gregorian::days(10), end});
    }
    const std::vector<bool> flags(n, false);
    const ptime last = pay.back();
    return ExpressPlusSpecification("XP", "ISS", SecuritizationLevel::NONE, Currency::EUR, {"A", "B", "C"},
                                    {0.3, 0.3, 0.4}, last, true, start, x, y, low, up, from, to, pay, obs, flags, x,
                                    y, low, up, from, to, pay, obs, flags, true, {0.0, 2.0}, {0.0, 2.0}, 0.5, 1.2,
                                    from.back(), to.back(), last, {to.back()}, false, true, false, "WorstOf", "", 0,
                                    0, {});
}

void ExpressPlusConversion(benchmark::State& state) {
    const auto product = monthly(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(product.convertIntoRainbowSpecification(nullptr));
    state.counters["barriers"] = static_cast<double>(product.getNBarriers());
}
BENCHMARK(ExpressPlusConversion)->Arg(1)->Arg(4)->Arg(12)->Arg(24);

// Random squared log returns of a daily volatility around 20 %.
void RiskControlWeightUpdate(benchmark::State& state) {
    const RiskControlStrategy strategy(0.1, 252.0, {20, 60}, 1.5, 0.05, false);
    std::mt19937_64 rng(7);
    std::normal_distribution<double> returns(0.0, 0.2 / std::sqrt(252.0));
    RiskControlStrategy::Buffer buffer(60);
    for (int i = 0; i < 60; ++i) {
        const double r = returns(rng);
        buffer.push_back(r * r);
    }
    double index = 100.0, weight = 1.0, spot = 100.0;
    for (auto _ : state) {
        const double r = returns(rng);
        buffer.push_back(r * r);
        const double next = spot * std::exp(r);
        strategy.update(index, weight, buffer, next, spot, 0.0001);
        spot = next;
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(RiskControlWeightUpdate);

}  // namespace
