// Implied volatilities from a time-slice parametrization: twelve expiries of
// fifteen-strike spline smiles (or SSVI smiles), read at random times and
// x-strikes (inside and outside the quoted range), through a surface at random
// expiry dates, and as a variance grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolSliceParametrizationSSVI.h"
#include "Finance/MarketData/VolSliceParametrizationSpline.h"
#include "Finance/MarketData/VolatilityParametrizationTimeSlice.h"
#include "Finance/MarketData/VolatilitySurface.h"

using namespace Zureduzad::Finance;

namespace {

const std::vector<double> kExpiries{0.08, 0.17, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 5.0, 7.0, 10.0};

VolatilityParametrizationTimeSlice splineSurface(const char* type) {
    std::vector<std::vector<double>> strikes, vols;
    for (double t : kExpiries) {
        std::vector<double> k, v;
        const double width = 0.25 * std::sqrt(t) + 0.1;
        for (int i = 0; i < 15; ++i) {
            const double x = std::exp(width * (i - 7) / 7.0 * 2.0);
            k.push_back(x);
            v.push_back(0.2 + 0.15 * std::log(x) * std::log(x) - 0.05 * std::log(x));
        }
        strikes.push_back(k);
        vols.push_back(v);
    }
    return VolatilityParametrizationTimeSlice(kExpiries, strikes, vols, type);
}

VolatilityParametrizationTimeSlice ssviSurface() {
    std::vector<std::shared_ptr<const VolSliceParametrization>> slices;
    for (double t : kExpiries) slices.push_back(std::make_shared<VolSliceParametrizationSSVI>(t, 0.04 * t, -0.6, 1.0, 0.45));
    return VolatilityParametrizationTimeSlice(kExpiries, slices);
}

struct Point {
    double ttm, x;
};

std::vector<Point> randomPoints(std::size_t n) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> t(0.0, 12.0), logX(-1.2, 1.2);
    std::vector<Point> points(n);
    for (Point& p : points) p = Point{t(rng), std::exp(logX(rng))};
    return points;
}

void randomReads(benchmark::State& state, const VolatilityParametrizationTimeSlice& p) {
    const std::vector<Point> points = randomPoints(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.calcImpliedVol(points[i].ttm, points[i].x));
        if (++i == points.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

static void BM_TimeSliceCalcImpliedVol_Standard(benchmark::State& state) { randomReads(state, splineSurface("STANDARD")); }
BENCHMARK(BM_TimeSliceCalcImpliedVol_Standard);

static void BM_TimeSliceCalcImpliedVol_Monotone(benchmark::State& state) { randomReads(state, splineSurface("MONOTONE")); }
BENCHMARK(BM_TimeSliceCalcImpliedVol_Monotone);

static void BM_TimeSliceCalcImpliedVol_SSVI(benchmark::State& state) { randomReads(state, ssviSurface()); }
BENCHMARK(BM_TimeSliceCalcImpliedVol_SSVI);

// The surface turns each expiry date into a time before it asks the slices.
static void BM_TimeSliceSurfaceCalcImpliedVol(benchmark::State& state) {
    using boost::posix_time::ptime;
    const ptime ref(boost::gregorian::date(2024, 1, 2));
    const auto fwd = std::make_shared<const EquityForwardCurve>(ref, 100.0, nullptr, nullptr, nullptr, nullptr, true);
    const VolatilitySurface surface("VOL", ref, fwd, DayCounter::Act365Fixed,
                                    std::make_shared<const VolatilityParametrizationTimeSlice>(splineSurface("STANDARD")),
                                    nullptr);
    std::vector<std::pair<ptime, double>> points;
    for (const Point& p : randomPoints(4096))
        points.emplace_back(ref + boost::posix_time::seconds(static_cast<long>(p.ttm * 365.0 * 86400.0)), p.x);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(surface.calcImpliedVol(ref, points[i].first, points[i].second));
        if (++i == points.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimeSliceSurfaceCalcImpliedVol);

// A sweep: the whole variance grid of a PDE pricer, times by strikes.
static void BM_TimeSliceCalcImpliedVar_Grid(benchmark::State& state) {
    const VolatilityParametrizationTimeSlice p = splineSurface("STANDARD");
    const std::size_t nt = static_cast<std::size_t>(state.range(0)), nx = 100;
    const Zureduzad::Numerics::Grid::Grid1D times(nt, 0.0, 10.0);
    std::vector<double> xs(nx), logXs(nx);
    for (std::size_t c = 0; c < nx; ++c) {
        logXs[c] = -1.5 + 3.0 * static_cast<double>(c) / static_cast<double>(nx - 1);
        xs[c] = std::exp(logXs[c]);
    }
    Zureduzad::Numerics::LinearAlgebra::Matrix M;
    for (auto _ : state) {
        p.calcImpliedVar(M, times, xs, logXs);
        benchmark::DoNotOptimize(M.data().begin());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(nt * nx));
}
BENCHMARK(BM_TimeSliceCalcImpliedVar_Grid)->Arg(50)->Arg(200);
