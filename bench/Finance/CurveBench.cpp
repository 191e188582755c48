// Discount factors are read inside every pricing loop: a 30-node log-linear
// curve at random dates (scalar and vector forms) and on a sweep.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;

namespace {

const ptime kRef(date(2024, 1, 2));

// 30 nodes from one month to 40 years, log-linear in the discount factor.
DiscountCurve thirtyNodeCurve() {
    std::vector<ptime> dates;
    std::vector<double> dfs;
    const int months[] = {1,  2,  3,  6,  9,  12, 18, 24, 36, 48,  60,  72,  84,  96,  108,
                          120, 144, 168, 180, 204, 240, 264, 300, 324, 360, 384, 408, 432, 456, 480};
    for (int m : months) {
        const ptime d(kRef.date() + boost::gregorian::months(m));
        const double t = (d - kRef).hours() / (24.0 * 365.0);
        dates.push_back(d);
        dfs.push_back(std::exp(-(0.02 + 0.01 * std::sqrt(t)) * t));
    }
    return DiscountCurve("EUR", kRef, dates, dfs, DayCounter::Act365Fixed);
}

// Random date-times inside the nodes, with times of day.
std::vector<ptime> randomDates(std::size_t n, bool sorted) {
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<long> seconds(31L * 86400, 40L * 365 * 86400);
    std::vector<ptime> dates(n);
    for (ptime& d : dates) d = kRef + boost::posix_time::seconds(seconds(rng));
    if (sorted) {
        // The vector form needs strictly increasing dates.
        std::sort(dates.begin(), dates.end());
        dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    }
    return dates;
}

}  // namespace

static void BM_DiscountFactorScalarRandom(benchmark::State& state) {
    const DiscountCurve curve = thirtyNodeCurve();
    const std::vector<ptime> dates = randomDates(4096, false);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.value(kRef, dates[i]));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiscountFactorScalarRandom);

static void BM_DiscountFactorScalarSweep(benchmark::State& state) {
    const DiscountCurve curve = thirtyNodeCurve();
    const std::vector<ptime> dates = randomDates(4096, true);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.value(kRef, dates[i]));
        if (++i == dates.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiscountFactorScalarSweep);

// The same through the dated-curve interface, as pricers that hold a
// BaseDatedCurve read it.
static void BM_DiscountFactorThroughBase(benchmark::State& state) {
    const auto curve = std::make_shared<const DiscountCurve>(thirtyNodeCurve());
    const std::shared_ptr<const BaseDatedCurve> base = curve;
    const std::vector<ptime> dates = randomDates(4096, false);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(base->value(kRef, dates[i]));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiscountFactorThroughBase);

// The vector form on n random (sorted) dates per call.
static void BM_DiscountFactorVector(benchmark::State& state) {
    const DiscountCurve curve = thirtyNodeCurve();
    const std::vector<ptime> dates = randomDates(static_cast<std::size_t>(state.range(0)), true);
    std::vector<double> out;
    for (auto _ : state) {
        curve.value(out, kRef, dates);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dates.size()));
}
BENCHMARK(BM_DiscountFactorVector)->Arg(16)->Arg(256)->Arg(4096);

// A calculation date after the reference date: two evaluations per factor.
static void BM_DiscountFactorTimeShifted(benchmark::State& state) {
    const DiscountCurve curve = thirtyNodeCurve();
    const std::vector<ptime> dates = randomDates(4096, false);
    const ptime calc = kRef + boost::posix_time::hours(24 * 20);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.value(calc, dates[i]));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiscountFactorTimeShifted);
