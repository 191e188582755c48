// Equity forwards with ten cash dividends over 30-node interest-rate and
// borrow curves: the scalar forward at random dates, the vector form on a
// sorted set, and the discounted future cash dividends that the volatility
// surfaces read with every strike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "CurveBenchSupport.h"
#include "Finance/MarketData/EquityForwardCurve.h"

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;

namespace {

using TessrinBench::kRef;

std::shared_ptr<const DiscountCurve> thirtyNodeCurve(const std::string& id, double level) {
    return std::make_shared<const DiscountCurve>(TessrinBench::thirtyNodeCurve(id, level));
}

// Ten quarterly cash dividends, each paid two weeks after its ex date.
std::shared_ptr<const DividendTable> tenCashDividends() {
    std::vector<ptime> ex, pay;
    std::vector<double> cash;
    for (int q = 0; q < 10; ++q) {
        ex.emplace_back(kRef.date() + boost::gregorian::months(3 * q + 2));
        pay.push_back(ex.back() + boost::posix_time::hours(24 * 14));
        cash.push_back(0.8 + 0.05 * q);
    }
    return std::make_shared<DividendTable>("DIVS", kRef, ex, std::vector<double>{}, cash, std::vector<double>{},
                                           pay);
}

EquityForwardCurve forwardCurve() {
    return EquityForwardCurve(kRef, 100.0, thirtyNodeCurve("EUR", 0.02), thirtyNodeCurve("BORROW", 0.005),
                              tenCashDividends(), nullptr, false);
}

// Random date-times from one day to three years: past all ten dividends and
// before some.
std::vector<ptime> randomDates(std::size_t n, bool sorted) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<long> seconds(86400L, 3L * 365 * 86400);
    std::vector<ptime> dates(n);
    for (ptime& d : dates) d = kRef + boost::posix_time::seconds(seconds(rng));
    if (sorted) std::sort(dates.begin(), dates.end());
    return dates;
}

}  // namespace

static void BM_EquityForwardTenCashDivsScalarRandom(benchmark::State& state) {
    const EquityForwardCurve fwd = forwardCurve();
    const std::vector<ptime> dates = randomDates(1024, false);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fwd.value(kRef, dates[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EquityForwardTenCashDivsScalarRandom);

static void BM_EquityForwardTenCashDivsVector(benchmark::State& state) {
    const EquityForwardCurve fwd = forwardCurve();
    const std::vector<ptime> dates = randomDates(static_cast<std::size_t>(state.range(0)), true);
    std::vector<double> out;
    for (auto _ : state) {
        fwd.value(out, kRef, dates);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EquityForwardTenCashDivsVector)->Arg(10)->Arg(100)->Arg(1000);

static void BM_DiscountedFutureCashDivsScalarRandom(benchmark::State& state) {
    const EquityForwardCurve fwd = forwardCurve();
    const std::vector<ptime> dates = randomDates(1024, false);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fwd.discountedFutureCashDivs(kRef, dates[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiscountedFutureCashDivsScalarRandom);

static void BM_DiscountedFutureCashDivsVector(benchmark::State& state) {
    const EquityForwardCurve fwd = forwardCurve();
    const std::vector<ptime> dates = randomDates(static_cast<std::size_t>(state.range(0)), true);
    std::vector<double> out;
    for (auto _ : state) {
        fwd.discountedFutureCashDivs(out, kRef, dates);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DiscountedFutureCashDivsVector)->Arg(10)->Arg(100)->Arg(1000);
