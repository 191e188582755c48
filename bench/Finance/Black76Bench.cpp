// A full Black-76 pricing (price, delta, gamma, vega, volga, vanna, rho and
// theta) of a European option on an equity forward curve with dividends and
// a volatility surface: random strikes and expiries, and a strike sweep.
// examples/black76_timing.py times the same pricing through Python.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Pricing/Black76Pricer.h"

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

const ptime kVal = time_from_string("2024-01-02 00:00:00");

struct Market {
    std::shared_ptr<VolatilitySurface> vol;
    std::shared_ptr<DiscountCurve> dsc;
    Market() {
        auto ir = std::make_shared<DiscountCurve>("IR", kVal, 0.03, DayCounter::Act365Fixed);
        auto bc = std::make_shared<DiscountCurve>("BC", kVal, 0.01, DayCounter::Act365Fixed);
        const ptime ex = time_from_string("2024-09-02 00:00:00");
        auto div = std::make_shared<DividendTable>("DIV", kVal, std::vector<ptime>{ex}, std::vector<double>{0.0},
                                                   std::vector<double>{2.0}, std::vector<double>{},
                                                   std::vector<ptime>{});
        auto fwd = std::make_shared<EquityForwardCurve>(kVal, 100.0, ir, bc, div, nullptr, false);
        vol = std::make_shared<VolatilitySurface>("VOL", kVal, fwd, DayCounter::Act365Fixed, 0.25);
        dsc = std::make_shared<DiscountCurve>("DSC", kVal, 0.02, DayCounter::Act365Fixed);
    }
};

PricingRequest allGreeks() {
    PricingRequest r;
    r.delta_ = r.vega_ = r.vanna_ = r.rho_ = r.theta_ = true;
    return r;
}

std::shared_ptr<EuropeanVanillaSpecification> option(double K, const ptime& expiry) {
    return std::make_shared<EuropeanVanillaSpecification>(
        "OPT", "ISS", SecuritizationLevel::NONE, Currency("EUR"), "UDL", OptionType::Call, expiry, K, 1.0, "", 0, 0,
        EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV");
}

void BM_Black76FullGreeksRandom(benchmark::State& state) {
    const Market m;
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> k(60.0, 140.0);
    std::uniform_int_distribution<int> days(30, 3650);
    std::vector<std::shared_ptr<EuropeanVanillaSpecification>> specs;
    for (int i = 0; i < 256; ++i) specs.push_back(option(k(rng), kVal + boost::gregorian::days(days(rng))));
    const PricingRequest req = allGreeks();
    const PricingParameter param;
    std::size_t i = 0;
    for (auto _ : state) {
        PricingResults res;
        Black76Pricer::price(res, kVal, specs[i], m.vol, m.dsc, req, param);
        benchmark::DoNotOptimize(res.getPrice());
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_Black76FullGreeksRandom);

void BM_Black76FullGreeksStrikeSweep(benchmark::State& state) {
    const Market m;
    const auto spec = option(50.0 + static_cast<double>(state.range(0)), time_from_string("2025-07-02 00:00:00"));
    const PricingRequest req = allGreeks();
    const PricingParameter param;
    for (auto _ : state) {
        PricingResults res;
        Black76Pricer::price(res, kVal, spec, m.vol, m.dsc, req, param);
        benchmark::DoNotOptimize(res.getPrice());
    }
}
BENCHMARK(BM_Black76FullGreeksStrikeSweep)->DenseRange(0, 100, 25);

void BM_Black76PriceOnly(benchmark::State& state) {
    const Market m;
    const auto spec = option(105.0, time_from_string("2025-07-02 00:00:00"));
    const PricingRequest req;
    const PricingParameter param;
    for (auto _ : state) {
        PricingResults res;
        Black76Pricer::price(res, kVal, spec, m.vol, m.dsc, req, param);
        benchmark::DoNotOptimize(res.getPrice());
    }
}
BENCHMARK(BM_Black76PriceOnly);

}  // namespace
