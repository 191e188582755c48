// The SSVI fit of a volatility surface to European option quotes: 30 strikes
// (moneyness 0.6 to 1.4) per expiry, a sweep over the number of expiries (up
// to 10 expiries x 30 strikes) on exact quotes, and surfaces with random
// parameters quoted 1 % around their prices.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "Finance/Calibration/SsviQuoteFixture.h"
#include "Finance/Calibration/VolatilityCalibratorSSVI.h"
#include "Utilities/Log.h"

using namespace Zureduzad::Finance;

namespace {

// A surface over n expiries from one month to five years.
SsviQuoteFixture::Ssvi ssviBenchSurface(std::size_t n, double rho, double eta, double gamma, double atmShort,
                                        double atmLong) {
    SsviQuoteFixture::Ssvi s;
    s.rho = rho;
    s.eta = eta;
    s.gamma = gamma;
    s.days.clear();
    s.atmVols.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const double u = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        s.days.push_back(30 + static_cast<int>(u * (1825 - 30)));
        s.atmVols.push_back(atmShort + (atmLong - atmShort) * u);
    }
    return s;
}

std::shared_ptr<VolatilityCalibratorSSVIParameter> ssviBenchParameter() {
    auto p = std::make_shared<VolatilityCalibratorSSVIParameter>("BENCH");
    p->lmParam->maxIter = 500;
    return p;
}

void BM_SsviFitExactQuotes(benchmark::State& state) {
    const Zureduzad::TLogLevel saved = Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_;
    Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_ = Zureduzad::VERBOSE;
    const auto m = SsviQuoteFixture::market();
    const auto s = ssviBenchSurface(static_cast<std::size_t>(state.range(0)), -0.5, 0.9, 0.4, 0.28, 0.2);
    const auto quotes = SsviQuoteFixture::ssviRows(s, m, 30, 0.6, 1.4).table();
    const auto param = ssviBenchParameter();
    for (auto _ : state) {
        auto surface = VolatilityCalibratorSSVI::calibrate("BENCH", quotes, m.dsc, m.fwd, param, nullptr);
        benchmark::DoNotOptimize(surface);
    }
    state.counters["quotes"] = static_cast<double>(quotes->getDataTable()->nRows());
    Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_ = saved;
}
BENCHMARK(BM_SsviFitExactQuotes)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_SsviFitRandomSurfaces(benchmark::State& state) {
    const Zureduzad::TLogLevel saved = Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_;
    Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_ = Zureduzad::VERBOSE;
    const auto m = SsviQuoteFixture::market();
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::shared_ptr<EquityOptionQuoteTable>> tables;
    for (int k = 0; k < 8; ++k) {
        const double rho = -0.9 + 0.8 * u(rng), gamma = 0.2 + 0.5 * u(rng);
        const double eta = (0.3 + 1.5 * u(rng)) / (1.0 + std::abs(rho));
        const auto s = ssviBenchSurface(10, rho, eta, gamma, 0.15 + 0.2 * u(rng), 0.15 + 0.1 * u(rng));
        SsviQuoteFixture::Rows rows = SsviQuoteFixture::ssviRows(s, m, 30, 0.6, 1.4);
        for (std::size_t i = 0; i < rows.bid.size(); ++i) {
            const double price = 0.5 * (rows.bid[i] + rows.ask[i]);
            rows.bid[i] = 0.99 * price;
            rows.ask[i] = 1.01 * price;
        }
        tables.push_back(rows.table());
    }
    const auto param = ssviBenchParameter();
    std::size_t next = 0;
    for (auto _ : state) {
        auto surface =
            VolatilityCalibratorSSVI::calibrate("BENCH", tables[next++ % tables.size()], m.dsc, m.fwd, param, nullptr);
        benchmark::DoNotOptimize(surface);
    }
    Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_ = saved;
}
BENCHMARK(BM_SsviFitRandomSurfaces)->Unit(benchmark::kMillisecond);

}  // namespace
