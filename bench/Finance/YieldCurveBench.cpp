// Curve bootstrapping: a single curve from 4 deposits and 10 swaps, and a set
// of three curves (discount, 3-month and 6-month projection) from 70
// deposits, FRAs and swaps built in dependency order by the calibrator. The
// quotes are those of smooth reference curves, tilted at random per set (one
// set throughout in the fixed cases); the counters report the refinement
// passes per curve.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Finance/Calibration/YieldCurveCalibrationResult.h"
#include "YieldCurveBenchMarket.h"

using namespace YieldCurveBench;

namespace {

const YcBenchMarket& ycBenchThreeCurves() {
    static const YcBenchMarket market = [] {
        InstrumentTables t;
        for (const char* m : {"1M", "2M", "3M", "6M", "9M"})
            t.deposits.push_back(ycBenchDeposit(std::string("D") + m, m));
        for (int m = 1; m <= 5; ++m) t.fras.push_back(ycBenchFra("FRA" + std::to_string(m), m, "FWD3M"));
        for (int y = 1; y <= 20; ++y) {
            const std::string n = std::to_string(100 + y);
            t.swaps.push_back(ycBenchSwap("OIS" + n, y, "DSC", "DSC", "1Y"));
            t.swaps.push_back(ycBenchSwap("E3M" + n, y, "DSC", "FWD3M", "3M"));
            t.swaps.push_back(ycBenchSwap("E6M" + n, y, "DSC", "FWD6M", "6M"));
        }
        return YcBenchMarket(t, {"DSC", "FWD3M", "FWD6M"});
    }();
    return market;
}

// One curve: the bootstrapper on its own, at the calibration's default
// tolerance (1e-8) and at 1e-12; arg 0 the quote set index (-1 cycles through
// the random sets).
void BM_YieldCurve_SingleCurve4Deposits10Swaps(benchmark::State& state) {
    const YcBenchMarket& market = ycBenchSingleCurve();
    const auto instruments = market.instrumentList();
    const auto quoteSets = market.quoteLists();
    const double tolerance = state.range(1) == 0 ? 1e-8 : 1e-12;
    const bool fixed = state.range(0) >= 0;
    std::size_t i = 0;
    std::uint64_t passes = 0, runs = 0;
    for (auto _ : state) {
        std::uint64_t p = 0;
        const auto& quotes = quoteSets[fixed ? static_cast<std::size_t>(state.range(0)) : i++ % quoteSets.size()];
        auto curve = ycBenchBootstrap(instruments, quotes, tolerance, &p);
        benchmark::DoNotOptimize(curve);
        passes += p;
        ++runs;
    }
    state.counters["instruments"] = static_cast<double>(instruments.size());
    state.counters["passes"] = static_cast<double>(passes) / static_cast<double>(runs);
}
BENCHMARK(BM_YieldCurve_SingleCurve4Deposits10Swaps)
    ->ArgNames({"quotes", "tol1e-12"})
    ->Args({0, 0})
    ->Args({-1, 0})
    ->Args({0, 1})
    ->Args({-1, 1})
    ->Unit(benchmark::kMicrosecond);

// Three curves from 70 instruments, through the calibrator.
void BM_YieldCurve_ThreeCurves70Instruments(benchmark::State& state) {
    const YcBenchMarket& market = ycBenchThreeCurves();
    const YieldCurveCalibrator calibrator;
    const auto param = std::make_shared<const YieldCurveCalibrationParameter>();
    std::size_t i = 0;
    for (auto _ : state) {
        auto result = calibrator.calibrateImpl(kYcBenchDate, market.instruments, market.curves, param,
                                               market.quoteSets[i++ % market.quoteSets.size()]);
        benchmark::DoNotOptimize(result);
    }
    // The passes of each curve, bootstrapped in the calibrator's order (the
    // discount curve first, then the projection curves on it) for one set.
    std::uint64_t passes[3] = {0, 0, 0};
    YieldCurveBootstrapper::Curves built;
    const char* order[] = {"DSC", "FWD3M", "FWD6M"};
    for (int c = 0; c < 3; ++c) {
        YieldCurveBootstrapper::Instruments instruments;
        std::vector<double> quotes;
        for (const auto& entry : market.instruments) {
            // The instrument's curves other than those already built.
            std::set<std::string> open;
            for (const auto& role : entry.second->getCurveMapping()) open.insert(role.second);
            for (int b = 0; b < c; ++b) open.erase(order[b]);
            if (open.size() == 1 && *open.begin() == order[c]) {
                instruments.push_back(entry.second);
                quotes.push_back(market.quoteSets[0].at(entry.first));
            }
        }
        built.push_back(YieldCurveBootstrapper::compute(kYcBenchDate, order[c], instruments, quotes, built,
                                                        DayCounter::Act365Fixed,
                                                        Zureduzad::Numerics::Interpolation::LINEARLOG,
                                                        Zureduzad::Numerics::Extrapolation::LINEARLOG, "", 1e-8, 50,
                                                        &passes[c]));
        state.counters[std::string("instruments_") + order[c]] = static_cast<double>(instruments.size());
    }
    state.counters["passes_DSC"] = static_cast<double>(passes[0]);
    state.counters["passes_FWD3M"] = static_cast<double>(passes[1]);
    state.counters["passes_FWD6M"] = static_cast<double>(passes[2]);
    state.counters["instruments"] = static_cast<double>(market.instruments.size());
}
BENCHMARK(BM_YieldCurve_ThreeCurves70Instruments)->Unit(benchmark::kMillisecond);

// A sweep over the number of annual swaps of a single curve.
void BM_YieldCurve_SwapCountSweep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    InstrumentTables t;
    for (int y = 1; y <= n; ++y) t.swaps.push_back(ycBenchSwap("S" + std::to_string(100 + y), y, "DSC", "DSC", "6M"));
    const YcBenchMarket market(t, {"DSC"});
    const YieldCurveCalibrator calibrator;
    const auto param = std::make_shared<const YieldCurveCalibrationParameter>();
    std::size_t i = 0;
    for (auto _ : state) {
        auto result = calibrator.calibrateImpl(kYcBenchDate, market.instruments, market.curves, param,
                                               market.quoteSets[i++ % market.quoteSets.size()]);
        benchmark::DoNotOptimize(result);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_YieldCurve_SwapCountSweep)->Arg(5)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
