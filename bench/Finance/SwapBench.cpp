// Pricing of a fixed-versus-float swap with its cash-flow tables: a 30-year
// swap (annual fixed leg, semi-annual floating leg with a past fixing) with
// random rates, spreads and curve levels, a sweep over the tenor, and the
// framework's road over the swap's pricing data. The tables are kept between
// iterations, so an iteration allocates only the projected notionals of each
// leg.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Pricing/InterestRateSwapPricer.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/ConstNotionalStructure.h"

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;

namespace {

const ptime kSwapBenchVal(boost::gregorian::date(2024, 1, 15));

std::shared_ptr<DiscountCurve> swapBenchCurve(const std::string& id, double level) {
    std::vector<ptime> dates;
    std::vector<double> dfs;
    for (int y = 0; y <= 40; ++y) {
        dates.push_back(ptime(kSwapBenchVal.date() + boost::gregorian::years(y)));
        dfs.push_back(std::exp(-(level + 0.002 * std::sin(0.3 * y)) * y));
    }
    return std::make_shared<DiscountCurve>(id, kSwapBenchVal, dates, dfs, DayCounter::Act365Fixed);
}

struct SwapBenchLegs {
    std::shared_ptr<IrFixedLegSpecification> fixed;
    std::shared_ptr<IrFloatLegSpecification> floating;
};

// A swap of `years` years that started three months ago.
SwapBenchLegs swapBenchLegs(int years, double rate, double spread) {
    const ptime start(kSwapBenchVal.date() - boost::gregorian::months(3));
    auto notional = std::make_shared<ConstNotionalStructure>(1e7);
    std::vector<ptime> fs, fe, s, e;
    for (int i = 0; i < years; ++i) {
        fs.push_back(ptime(start.date() + boost::gregorian::months(12 * i)));
        fe.push_back(ptime(start.date() + boost::gregorian::months(12 * (i + 1))));
    }
    for (int i = 0; i < 2 * years; ++i) {
        s.push_back(ptime(start.date() + boost::gregorian::months(6 * i)));
        e.push_back(ptime(start.date() + boost::gregorian::months(6 * (i + 1))));
    }
    SwapBenchLegs legs;
    legs.fixed = std::make_shared<IrFixedLegSpecification>(rate, notional, fs, fe, fe, Currency("EUR"),
                                                           DayCounter::ThirtyU360);
    legs.floating = std::make_shared<IrFloatLegSpecification>(notional, s, s, e, s, e, e, Currency("EUR"), "EUR6M",
                                                              "EURIBOR6M", DayCounter::Act360, DayCounter::Act360, spread);
    return legs;
}

std::shared_ptr<FixingMap> swapBenchFixings() {
    const ptime reset(kSwapBenchVal.date() - boost::gregorian::months(3));
    return std::make_shared<FixingMap>(FixingMap::Table{{"EUR6M", {{reset}, {0.035}}}});
}

double swapBenchValue(InterestRateSwapPricer::CashFlowTable& fixedTable,
                      InterestRateSwapPricer::CashFlowTable& floatTable, const SwapBenchLegs& legs,
                      const std::shared_ptr<const DiscountCurve>& dsc, const std::shared_ptr<const DiscountCurve>& fwd,
                      const std::shared_ptr<const FixingMap>& fixings) {
    const auto zero = boost::posix_time::hours(0);
    return InterestRateSwapPricer::price(floatTable, kSwapBenchVal, dsc, fwd, nullptr, legs.floating, fixings, zero,
                                         false, 0.0) -
           InterestRateSwapPricer::price(fixedTable, kSwapBenchVal, dsc, nullptr, nullptr, legs.fixed, fixings, zero,
                                         false, 0.0);
}

// 30 years, random rates, spreads and curve levels (inputs made before timing).
void BM_Swap30YearRandom(benchmark::State& state) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<SwapBenchLegs> swaps;
    std::vector<std::shared_ptr<const DiscountCurve> > dscs, fwds;
    for (int i = 0; i < 16; ++i) {
        swaps.push_back(swapBenchLegs(30, 0.01 + 0.04 * u(gen), 0.005 * u(gen)));
        dscs.push_back(swapBenchCurve("DSC", 0.005 + 0.04 * u(gen)));
        fwds.push_back(swapBenchCurve("FWD", 0.005 + 0.04 * u(gen)));
    }
    const auto fixings = swapBenchFixings();
    InterestRateSwapPricer::CashFlowTable fixedTable, floatTable;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ % swaps.size();
        benchmark::DoNotOptimize(swapBenchValue(fixedTable, floatTable, swaps[k], dscs[k], fwds[k], fixings));
    }
    state.counters["rows"] = static_cast<double>(fixedTable.size() + floatTable.size());
}
BENCHMARK(BM_Swap30YearRandom);

// Tenor sweep, 1 to 30 years.
void BM_SwapTenorSweep(benchmark::State& state) {
    const SwapBenchLegs legs = swapBenchLegs(static_cast<int>(state.range(0)), 0.03, 0.001);
    const auto dsc = swapBenchCurve("DSC", 0.025), fwd = swapBenchCurve("FWD", 0.028);
    const auto fixings = swapBenchFixings();
    InterestRateSwapPricer::CashFlowTable fixedTable, floatTable;
    for (auto _ : state) benchmark::DoNotOptimize(swapBenchValue(fixedTable, floatTable, legs, dsc, fwd, fixings));
}
BENCHMARK(BM_SwapTenorSweep)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Arg(30);

// The framework's pricing of the 30-year swap's pricing data (tables made per leg).
void BM_Swap30YearPricingData(benchmark::State& state) {
    const SwapBenchLegs legs = swapBenchLegs(30, 0.03, 0.001);
    const auto dsc = swapBenchCurve("DSC", 0.025), fwd = swapBenchCurve("FWD", 0.028);
    auto data = std::make_shared<InterestRateSwapPricingData>();
    auto fixedData = std::make_shared<InterestRateSwapLegPricingData>();
    fixedData->spec = legs.fixed;
    fixedData->discountCurve = dsc;
    fixedData->weight = -1.0;
    fixedData->fxRate = 1.0;
    auto floatData = std::make_shared<InterestRateSwapFloatLegPricingData>();
    floatData->spec = legs.floating;
    floatData->discountCurve = dsc;
    floatData->fixingCurve = fwd;
    floatData->weight = 1.0;
    floatData->fxRate = 1.0;
    data->addLegData(fixedData);
    data->addLegData(floatData);
    data->setCurr("EUR");
    data->param = std::make_shared<InterestRateSwapPricingParameter>();
    data->valDate = kSwapBenchVal;
    data->fixingMap_ = swapBenchFixings();
    const InterestRateSwapPricer pricer;
    for (auto _ : state) {
        PricingResults results;
        pricer.priceImpl(results, data);
        benchmark::DoNotOptimize(results.getPrice());
    }
}
BENCHMARK(BM_Swap30YearPricingData);

}  // namespace
