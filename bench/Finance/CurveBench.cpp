// Discount factors are read inside every pricing loop: a 30-node log-linear
// curve at random dates (scalar and vector forms) and on a sweep.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "CurveBenchSupport.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;

namespace {

using TessrinBench::kRef;

DiscountCurve thirtyNodeCurve() { return TessrinBench::thirtyNodeCurve("EUR", 0.02); }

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

// Evaluates one date after the other, round and round.
template <class Evaluate>
void scalarLoop(benchmark::State& state, const std::vector<ptime>& dates, Evaluate evaluate) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluate(dates[i]));
        if (++i == dates.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

static void BM_DiscountFactorScalarRandom(benchmark::State& state) {
    const DiscountCurve curve = thirtyNodeCurve();
    scalarLoop(state, randomDates(4096, false), [&curve](const ptime& d) { return curve.value(kRef, d); });
}
BENCHMARK(BM_DiscountFactorScalarRandom);

static void BM_DiscountFactorScalarSweep(benchmark::State& state) {
    const DiscountCurve curve = thirtyNodeCurve();
    scalarLoop(state, randomDates(4096, true), [&curve](const ptime& d) { return curve.value(kRef, d); });
}
BENCHMARK(BM_DiscountFactorScalarSweep);

// The same through the dated-curve interface, as pricers that hold a
// BaseDatedCurve read it.
static void BM_DiscountFactorThroughBase(benchmark::State& state) {
    const std::shared_ptr<const BaseDatedCurve> base = std::make_shared<const DiscountCurve>(thirtyNodeCurve());
    scalarLoop(state, randomDates(4096, false), [&base](const ptime& d) { return base->value(kRef, d); });
}
BENCHMARK(BM_DiscountFactorThroughBase);

// The curve's interpolation alone at the same points, already turned into
// year fractions: what the curve adds on top is its own overhead.
static void BM_DiscountFactorInterpolationOnly(benchmark::State& state) {
    const DiscountCurve curve = thirtyNodeCurve();
    std::vector<double> t{0.0}, values{1.0};
    for (std::size_t i = 0; i < curve.getNodeDates().size(); ++i) {
        t.push_back(DayCounter::yf_Act365Fixed(kRef, curve.getNodeDates()[i]));
        values.push_back(curve.getNodeValues()[i]);
    }
    const Zureduzad::Numerics::Interpolation::InterpolationLinearLog1D interp(
        Zureduzad::Numerics::Grid::Grid1D(t), values, Zureduzad::Numerics::Extrapolation::NONE);
    const Zureduzad::Numerics::Interpolation::Interpolation1D& f = interp;
    std::vector<double> x;
    for (const ptime& d : randomDates(4096, false)) x.push_back(DayCounter::yf_Act365Fixed(kRef, d));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.compute(x[i]));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiscountFactorInterpolationOnly);

// A calculation date after the reference date: two evaluations per factor.
static void BM_DiscountFactorTimeShifted(benchmark::State& state) {
    const DiscountCurve curve = thirtyNodeCurve();
    const ptime calc = kRef + boost::posix_time::hours(24 * 20);
    scalarLoop(state, randomDates(4096, false), [&curve, &calc](const ptime& d) { return curve.value(calc, d); });
}
BENCHMARK(BM_DiscountFactorTimeShifted);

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
