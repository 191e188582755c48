// Bond pricers query the coupon schedule once per valuation: accrued interest,
// payment dates and floating amounts of a 30-year quarterly bond at random
// valuation dates and on a sweep, and generating the bond from its schedule.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Specification/BondSpecification.h"

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;

namespace {

const ptime kIssue(date(2024, 1, 15));
const ptime kExpiry(date(2054, 1, 15));

ScheduleSpecification quarterly() {
    return ScheduleSpecification(kIssue, kExpiry, Zureduzad::Utilities::Period(0, 3, 0), ScheduleSpecification::Forward,
                                 RollConvention::Following, nullptr);
}

BondSpecification fixedBond() {
    return BondSpecification("B", "", SecuritizationLevel::NONE, Currency::EUR, kExpiry, kIssue, 100.0, 0.03,
                             quarterly(), DayCounter::Act365Fixed, "", 0, 0, {});
}

BondSpecification floatingBond() {
    return BondSpecification("F", "", SecuritizationLevel::NONE, Currency::EUR, kExpiry, kIssue, 100.0,
                             DayCounter::Act360, quarterly(), "EURIBOR3M", 0.001, 0.08, 0.0, "", 0, 0, {});
}

// Valuation dates within the bond's life, with times of day.
std::vector<ptime> valuationDates(std::size_t n, bool sorted) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<long> seconds(0L, 30L * 365 * 86400);
    std::vector<ptime> dates(n);
    for (ptime& d : dates) d = kIssue + boost::posix_time::seconds(seconds(rng));
    if (sorted) std::sort(dates.begin(), dates.end());
    return dates;
}

template <class Evaluate>
void loop(benchmark::State& state, const std::vector<ptime>& dates, Evaluate evaluate) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluate(dates[i]));
        if (++i == dates.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

static void BM_BondAccruedRandom(benchmark::State& state) {
    const auto bond = fixedBond();
    loop(state, valuationDates(4096, false), [&bond](const ptime& t) { return bond.getSchedule().getAccrued(t, 0.0); });
}
BENCHMARK(BM_BondAccruedRandom);

static void BM_BondAccruedSweep(benchmark::State& state) {
    const auto bond = floatingBond();
    loop(state, valuationDates(4096, true), [&bond](const ptime& t) { return bond.getSchedule().getAccrued(t, 0.02); });
}
BENCHMARK(BM_BondAccruedSweep);

static void BM_BondPaymentDatesRandom(benchmark::State& state) {
    const auto bond = fixedBond();
    std::vector<ptime> out;
    loop(state, valuationDates(4096, false), [&](const ptime& t) {
        bond.getSchedule().getPaymentDates(out, t);
        return out.size();
    });
}
BENCHMARK(BM_BondPaymentDatesRandom);

// Every projected floating amount of the bond from a flat curve.
static void BM_BondFloatingAmountsRandom(benchmark::State& state) {
    const auto bond = floatingBond();
    const auto curve = std::make_shared<const DiscountCurve>("FLAT", kIssue, 0.02, DayCounter::Act365Fixed);
    loop(state, valuationDates(256, false), [&](const ptime& t) {
        double sum = 0.0;
        for (const auto& c : bond.getCouponSchedule())
            if (c.getPaymentDate() > t) sum += c.getCashflowFloatCoupon(t, curve, 0.02);
        return sum;
    });
}
BENCHMARK(BM_BondFloatingAmountsRandom);

static void BM_BondFromSchedule(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(fixedBond().getCouponSchedule().size());
}
BENCHMARK(BM_BondFromSchedule);
