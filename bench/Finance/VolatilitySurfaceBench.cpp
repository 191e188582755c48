// Implied volatilities of an SSVI surface over ten expiries: calcImpliedVol at
// random (expiry, x-strike) points and along a sweep of one expiry's smile,
// and the variance grid that the local-volatility code asks for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "VolatilityBenchSupport.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;

namespace {

using TessrinBench::kRef;

VolatilitySurface ssviSurface() {
    std::vector<ptime> expiries;
    std::vector<double> vols;
    TessrinBench::ssviTerm(expiries, vols);
    const auto fwd = std::make_shared<const EquityForwardCurve>(kRef, 100.0, nullptr, nullptr, nullptr, nullptr, true);
    return VolatilitySurface("SSVI", kRef, fwd, DayCounter::Act365Fixed, expiries, vols, -0.6, 0.9, 0.4);
}

using Point = TessrinBench::VolPoint;

// Expiries from a week to 30 years, x-strikes from 0.3 to 3.
std::vector<Point> randomPoints(std::size_t n) { return TessrinBench::randomVolPoints(n, 7, 0.3, 3.0); }

}  // namespace

static void BM_SsviImpliedVolRandom(benchmark::State& state) {
    const VolatilitySurface vol = ssviSurface();
    const std::vector<Point> points = randomPoints(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vol.calcImpliedVol(kRef, points[i].expiry, points[i].x));
        if (++i == points.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SsviImpliedVolRandom);

static void BM_SsviImpliedVolSmileSweep(benchmark::State& state) {
    const VolatilitySurface vol = ssviSurface();
    const ptime expiry = kRef + boost::gregorian::years(2);
    std::vector<double> x;
    for (int j = 0; j < 101; ++j) x.push_back(0.5 + 0.015 * j);
    for (auto _ : state)
        for (double xj : x) benchmark::DoNotOptimize(vol.calcImpliedVol(kRef, expiry, xj));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(x.size()));
}
BENCHMARK(BM_SsviImpliedVolSmileSweep);

// A local-volatility grid: 200 times by state.range(0) x-strikes.
static void BM_SsviImpliedVarGrid(benchmark::State& state) {
    const VolatilitySurface vol = ssviSurface();
    const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) times.push_back(0.05 * i);
    const Zureduzad::Numerics::Grid::Grid1D grid(times);
    std::vector<double> x, logX;
    for (long j = 0; j < state.range(0); ++j) {
        logX.push_back(-1.5 + 3.0 * static_cast<double>(j) / static_cast<double>(state.range(0)));
        x.push_back(std::exp(logX.back()));
    }
    Zureduzad::Numerics::LinearAlgebra::Matrix M;
    for (auto _ : state) {
        vol.calcImpliedVar(M, kRef, dc, grid, x, logX);
        benchmark::DoNotOptimize(M.data().begin());
    }
    state.SetItemsProcessed(state.iterations() * 200 * state.range(0));
}
BENCHMARK(BM_SsviImpliedVarGrid)->Arg(50)->Arg(400);
