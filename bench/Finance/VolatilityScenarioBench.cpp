// Scenario surfaces over an SSVI surface: forward-shifted volatilities under
// each stickiness at random points and as a local-volatility variance grid
// (one x-strike mapping per row), and bucket-shifted volatilities with each
// kernel at random points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "VolatilityBenchSupport.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurfaceBucketShifted.h"
#include "Finance/MarketData/VolatilitySurfaceShiftedFwd.h"
#include "Finance/Pricing/GlobalSettings.h"

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;

namespace {

using TessrinBench::kRef;

std::shared_ptr<const ForwardCurve> forward(double spot) {
    static const auto ir = std::make_shared<const DiscountCurve>(TessrinBench::thirtyNodeCurve("IR", 0.02));
    static const auto div = std::make_shared<const DividendTable>(
        "DIV", kRef,
        std::vector<ptime>{kRef + boost::gregorian::months(5), kRef + boost::gregorian::months(17),
                           kRef + boost::gregorian::months(29)},
        std::vector<double>{}, std::vector<double>{2.0, 2.5, 3.0}, std::vector<double>{}, std::vector<ptime>{});
    return std::make_shared<const EquityForwardCurve>(kRef, spot, ir, nullptr, div, nullptr, true);
}

std::shared_ptr<const VolatilitySurface> ssviSurface() {
    std::vector<ptime> expiries;
    std::vector<double> vols;
    TessrinBench::ssviTerm(expiries, vols);
    return std::make_shared<const VolatilitySurface>("SSVI", kRef, forward(100.0), DayCounter::Act365Fixed, expiries,
                                                     vols, -0.6, 0.9, 0.4);
}

using Point = TessrinBench::VolPoint;

// Expiries from a week to 30 years, x-strikes from 0.5 to 2.
std::vector<Point> randomPoints(std::size_t n) { return TessrinBench::randomVolPoints(n, 11, 0.5, 2.0); }

// Sets the process-wide stickiness for one benchmark and restores it.
class Stickiness {
public:
    explicit Stickiness(ForwardStickyType::Type t) : saved_(GlobalSettings::volStickyType.getType()) {
        GlobalSettings::volStickyType = ForwardStickyType(t);
    }
    ~Stickiness() { GlobalSettings::volStickyType = ForwardStickyType(saved_); }

private:
    ForwardStickyType::Type saved_;
};

}  // namespace

// state.range(0): the stickiness (1 strike, 2 forward moneyness, 3 x-strike).
static void BM_ShiftedFwdImpliedVolRandom(benchmark::State& state) {
    const Stickiness sticky(static_cast<ForwardStickyType::Type>(state.range(0)));
    const auto vol = VolatilitySurface::createVolatilitySurfaceShiftedFwd(ssviSurface(), forward(103.0));
    const std::vector<Point> points = randomPoints(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vol->calcImpliedVol(kRef, points[i].expiry, points[i].x));
        if (++i == points.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShiftedFwdImpliedVolRandom)->Arg(1)->Arg(2)->Arg(3);

// A local-volatility grid of 200 times by 101 x-strikes, sticky strike.
static void BM_ShiftedFwdImpliedVarGrid(benchmark::State& state) {
    const Stickiness sticky(ForwardStickyType::StickyStrike);
    const auto vol = VolatilitySurface::createVolatilitySurfaceShiftedFwd(ssviSurface(), forward(103.0));
    const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    std::vector<double> times, x, logx;
    for (int i = 0; i < 200; ++i) times.push_back(0.02 + 0.05 * i);
    for (int j = 0; j < 101; ++j) {
        x.push_back(0.5 + 0.015 * j);
        logx.push_back(std::log(x.back()));
    }
    const Zureduzad::Numerics::Grid::Grid1D grid(times);
    Zureduzad::Numerics::LinearAlgebra::Matrix M;
    for (auto _ : state) {
        vol->calcImpliedVar(M, kRef, dc, grid, x, logx);
        benchmark::DoNotOptimize(M(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(times.size() * x.size()));
}
BENCHMARK(BM_ShiftedFwdImpliedVarGrid);

// state.range(0): 0 the RBF kernel, 1 the exponential local-support kernel;
// 12 strike by 10 maturity buckets, the middle one selected.
static void BM_BucketShiftedImpliedVolRandom(benchmark::State& state) {
    std::vector<double> strikes, maturities;
    for (int i = 0; i < 12; ++i) strikes.push_back(0.5 + 0.125 * i);
    for (int j = 0; j < 10; ++j) maturities.push_back(0.25 * (j + 1) * (j + 1));
    VolatilitySurfaceBucketShifted vol(ssviSurface(), strikes, maturities, 0.01);
    if (state.range(0) == 0)
        vol.setRBF(8.0, 0.5);
    else
        vol.setSimpleExponentialLocalSupport(1.0, 1.0);
    vol.setBucket(6, 5);
    const std::vector<Point> points = randomPoints(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vol.calcImpliedVol(kRef, points[i].expiry, points[i].x));
        if (++i == points.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BucketShiftedImpliedVolRandom)->Arg(0)->Arg(1);
