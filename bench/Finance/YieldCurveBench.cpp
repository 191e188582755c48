// Curve bootstrapping: a single curve from 4 deposits and 10 swaps, and a set
// of three curves (discount, 3-month and 6-month projection) from 70
// deposits, FRAs and swaps built in dependency order by the calibrator. The
// quotes are those of smooth reference curves, tilted at random per set; the
// counters report the refinement passes per curve.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Finance/Calibration/YieldCurveBootstrapper.h"
#include "Finance/Calibration/YieldCurveCalibrationResult.h"
#include "Finance/Calibration/YieldCurveCalibrator.h"
#include "Finance/Calibration/YieldCurveFixture.h"

using namespace Zureduzad::Finance;
using namespace YieldCurveTest;

namespace {

const ptime kYcBenchDate = at(2024, 1, 2);

// A smooth curve: zero rate level + slope x (1 - exp(-t / 3)).
std::shared_ptr<DiscountCurve> ycBenchCurve(const std::string& id, double level, double slope) {
    std::vector<ptime> dates;
    std::vector<double> dfs;
    for (int m = 0; m <= 12 * 31; m += 1) {
        dates.push_back(kYcBenchDate + boost::gregorian::months(m));
        const double t = m / 12.0;
        dfs.push_back(std::exp(-(level + slope * (1.0 - std::exp(-t / 3.0))) * t));
    }
    return std::make_shared<DiscountCurve>(id, kYcBenchDate, dates, dfs, DayCounter::Act365Fixed);
}

Row ycBenchFra(const std::string& name, int startMonths, const std::string& curve) {
    return Row{{"crv_forward", curve},
               {"calendar", "WE"},
               {"index_dcc", "Act360"},
               {"index_roll", "ModifiedFollowing"},
               {"dcc", "Act360"},
               {"roll", "ModifiedFollowing"},
               {"freq", "3M"},
               {"start", std::to_string(startMonths) + "M"},
               {"spot_days", "2"},
               {"ccy", "EUR"},
               {"name", name}};
}

Row ycBenchSwap(const std::string& name, int years, const std::string& discount, const std::string& forward,
                const std::string& floatFreq) {
    Row row = swapRow(name, std::to_string(years) + "Y", discount, forward, floatFreq);
    row["calendar"] = "WE";
    row["spot_days"] = "2";
    for (const char* leg : {"rate", "float", "fix"}) row[std::string(leg) + "_roll"] = "ModifiedFollowing";
    return row;
}

Row ycBenchDeposit(const std::string& name, const std::string& maturity) {
    Row row = depositRow(name, maturity, "DSC");
    row["calendar"] = "WE";
    row["spot_days"] = "2";
    row["roll"] = "ModifiedFollowing";
    return row;
}

struct YcBenchMarket {
    YieldCurveCalibrator::Instruments instruments;
    YieldCurveCalibrator::CurveParams curves;
    // Quote sets, each from the reference curves with a random tilt.
    std::vector<YieldCurveCalibrator::Quotes> quoteSets;

    YcBenchMarket(const InstrumentTables& tables, const std::vector<std::string>& curveNames) {
        const auto store = calendarStore();
        const auto table = irQuoteTable("IR", kYcBenchDate, {}, tables);
        const auto all = table->getBootstrapInstruments(kYcBenchDate.date(), *store);
        instruments.insert(all->begin(), all->end());
        for (const std::string& name : curveNames) curves[name] = YieldCurveCalibrator::CurveBootstrapParameters();
        std::mt19937_64 rng(42);
        std::uniform_real_distribution<double> level(0.0, 0.04), slope(-0.01, 0.02);
        for (int s = 0; s < 16; ++s) {
            const double l = level(rng), k = slope(rng);
            const BootstrapInstrument::Curves reference{ycBenchCurve("DSC", l, k),
                                                        ycBenchCurve("FWD3M", l + 0.001, k),
                                                        ycBenchCurve("FWD6M", l + 0.002, k)};
            YieldCurveCalibrator::Quotes quotes;
            for (const auto& entry : instruments) quotes[entry.first] = entry.second->getQuote(kYcBenchDate, reference);
            quoteSets.push_back(quotes);
        }
    }
};

const YcBenchMarket& ycBenchSingleCurve() {
    static const YcBenchMarket market = [] {
        InstrumentTables t;
        for (const char* m : {"1M", "3M", "6M", "9M"}) t.deposits.push_back(ycBenchDeposit(std::string("D") + m, m));
        for (int y = 1; y <= 10; ++y)
            t.swaps.push_back(ycBenchSwap("S" + std::to_string(y) + "Y", y, "DSC", "DSC", "6M"));
        return YcBenchMarket(t, {"DSC"});
    }();
    return market;
}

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

// One curve: the bootstrapper on its own.
void BM_YieldCurve_SingleCurve4Deposits10Swaps(benchmark::State& state) {
    const YcBenchMarket& market = ycBenchSingleCurve();
    YieldCurveBootstrapper::Instruments instruments;
    std::vector<std::vector<double>> quoteSets;
    for (const auto& entry : market.instruments) instruments.push_back(entry.second);
    for (const auto& set : market.quoteSets) {
        std::vector<double> q;
        for (const auto& entry : market.instruments) q.push_back(set.at(entry.first));
        quoteSets.push_back(q);
    }
    std::size_t i = 0;
    std::uint64_t passes = 0, runs = 0;
    for (auto _ : state) {
        std::uint64_t p = 0;
        auto curve = YieldCurveBootstrapper::compute(kYcBenchDate, "DSC", instruments, quoteSets[i++ % quoteSets.size()],
                                                     {}, DayCounter::Act365Fixed,
                                                     Zureduzad::Numerics::Interpolation::LINEARLOG,
                                                     Zureduzad::Numerics::Extrapolation::LINEARLOG, "", 1e-8, 50, &p);
        benchmark::DoNotOptimize(curve);
        passes += p;
        ++runs;
    }
    state.counters["instruments"] = static_cast<double>(instruments.size());
    state.counters["passes"] = static_cast<double>(passes) / static_cast<double>(runs);
}
BENCHMARK(BM_YieldCurve_SingleCurve4Deposits10Swaps)->Unit(benchmark::kMicrosecond);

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
