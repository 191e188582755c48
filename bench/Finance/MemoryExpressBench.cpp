// The Monte Carlo pricers convert a memory-express certificate into its
// rainbow description (n^2 + 2n barriers for n coupon dates) once per pricing:
// a sweep over the number of coupon dates, with and without past fixings of
// random levels on half of the coupon dates.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/MemoryExpressSpecification.h"
#include "Finance/Specification/PayoffStructure.h"

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;

namespace {

const ptime kStart(boost::gregorian::date(2025, 1, 31));

std::shared_ptr<MemoryExpressSpecification> certificate(std::size_t n) {
    std::vector<ptime> dates, payments;
    for (std::size_t d = 0; d < n; ++d) {
        dates.push_back(kStart + boost::gregorian::days(static_cast<long>(91 * d)));
        payments.push_back(dates.back() + boost::gregorian::days(2));
    }
    const auto payoff = std::make_shared<PayoffStructure>(std::vector<double>{0.0, 60.0, 1e11},
                                                          std::vector<double>{0.0, 100.0, 100.0});
    return std::make_shared<MemoryExpressSpecification>(
        "ME", "ISS", SecuritizationLevel::NONE, Currency("EUR"), "SX5E", dates.back(), payoff, 100.0,
        std::vector<double>(n, 100.0), true, 5.0, std::vector<double>(n, 70.0), true, dates, payments, 1.0, "", 0, 0,
        BaseSpecification::StringMap());
}

// Random levels between 50 and 110 on the first half of the coupon dates.
std::shared_ptr<FixingTable> pastFixings(const MemoryExpressSpecification& me) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> level(50.0, 110.0);
    auto table = std::make_shared<FixingTable>();
    const auto& dates = me.getCouponDates();
    for (std::size_t d = 0; d < dates.size() / 2; ++d) table->add("SX5E", dates[d], level(rng));
    return table;
}

void BM_MemoryExpressToRainbow(benchmark::State& state) {
    const auto me = certificate(static_cast<std::size_t>(state.range(0)));
    const auto fixings = state.range(1) != 0 ? pastFixings(*me) : nullptr;
    for (auto _ : state) benchmark::DoNotOptimize(me->convertIntoRainbowSpecification(fixings));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(me->rainbowBarrierCount()));
}

void BM_MemoryExpressToCombo(benchmark::State& state) {
    const auto me = certificate(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(me->convertIntoComboSpecification(nullptr, kStart));
}

}  // namespace

BENCHMARK(BM_MemoryExpressToRainbow)->ArgsProduct({{4, 12, 40}, {0, 1}});
BENCHMARK(BM_MemoryExpressToCombo)->Arg(4)->Arg(12)->Arg(40);
