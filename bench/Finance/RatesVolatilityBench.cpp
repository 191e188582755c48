// Swaption and caplet volatilities are read per instrument in pricing and
// calibration loops: a 10 x 8 cube and a 10-expiry caplet surface of spline
// smiles at random (expiry, tenor, strike) points and on an expiry sweep.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "Finance/MarketData/RatesVolatilityCubeParametrizationTimeSlice.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationTimeSlice.h"

using namespace Zureduzad::Finance;

namespace {

const std::vector<double> kExpiries{0.25, 0.5, 1, 2, 3, 5, 7, 10, 15, 20};
const std::vector<double> kMaturities{1, 2, 3, 5, 7, 10, 20, 30};
const std::vector<double> kMoneyness{-0.02, -0.01, -0.005, 0.0, 0.005, 0.01, 0.02};

std::vector<double> smile(double level) {
    std::vector<double> vols;
    for (double m : kMoneyness) vols.push_back(level + 0.05 * m + 2.0 * m * m);
    return vols;
}

RatesVolatilityCubeParametrizationTimeSlice cube() {
    RatesVolatilityCubeParametrizationTimeSlice::PointsByExpiryAndMaturity points, vols;
    for (std::size_t i = 0; i < kExpiries.size(); ++i) {
        points.emplace_back(kMaturities.size(), kMoneyness);
        vols.emplace_back();
        for (std::size_t j = 0; j < kMaturities.size(); ++j) vols.back().push_back(smile(0.008 + 0.0002 * (i + j)));
    }
    return RatesVolatilityCubeParametrizationTimeSlice(VolatilityType::NORMAL, kExpiries, kMaturities, points, vols,
                                                       "STANDARD");
}

RatesVolatilitySurfaceParametrizationTimeSlice surface() {
    RatesVolatilitySurfaceParametrizationTimeSlice::PointsByExpiry points(kExpiries.size(), kMoneyness), vols;
    for (std::size_t i = 0; i < kExpiries.size(); ++i) vols.push_back(smile(0.009 + 0.0003 * i));
    return RatesVolatilitySurfaceParametrizationTimeSlice(VolatilityType::NORMAL, kExpiries, points, vols, "STANDARD");
}

struct Point {
    double ttm, tenor, strike;
};

std::vector<Point> randomPoints(std::size_t n) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> ttm(0.0, 25.0), tenor(0.5, 35.0), strike(-0.01, 0.06);
    std::vector<Point> points(n);
    for (Point& p : points) p = {ttm(rng), tenor(rng), strike(rng)};
    return points;
}

}  // namespace

// Evaluates one random point after the other, round and round.
template <class Evaluate>
void randomLoop(benchmark::State& state, Evaluate evaluate) {
    const auto points = randomPoints(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluate(points[i]));
        if (++i == points.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

static void BM_SwaptionCubeRandomPoints(benchmark::State& state) {
    const auto param = cube();
    randomLoop(state, [&param](const Point& p) { return param.calcImpliedVol(p.ttm, p.tenor, p.strike, 0.025); });
}
BENCHMARK(BM_SwaptionCubeRandomPoints);

static void BM_CapletSurfaceRandomPoints(benchmark::State& state) {
    const auto param = surface();
    randomLoop(state, [&param](const Point& p) { return param.calcImpliedVol(p.ttm, p.strike, 0.025); });
}
BENCHMARK(BM_CapletSurfaceRandomPoints);

// A 10-year swap's at-the-money volatility over a grid of expiries.
static void BM_SwaptionCubeExpirySweep(benchmark::State& state) {
    const auto param = cube();
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t k = 0; k < n; ++k) sum += param.calcImpliedVol(25.0 * (k + 1) / n, 10.0, 0.025, 0.025);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(n));
}
BENCHMARK(BM_SwaptionCubeExpirySweep)->Arg(100)->Arg(1000);
