// The bond pricer's yield to maturity: Brent's search on the flows of a
// 30-year semi-annual bond (61 flows) for random target prices and on a sweep
// of yields, and a full simple-model pricing with duration, convexity and yield.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Pricing/BondPricer.h"
#include "Finance/Specification/BondSpecification.h"

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;

namespace {

const ptime kYieldVal(date(2024, 1, 2));

std::shared_ptr<const BondSpecification> semiAnnualBond30y() {
    const ptime issue(date(2023, 7, 15));
    CouponSchedule s;
    ptime start = issue;
    for (int k = 1; k <= 61; ++k) {
        const ptime end = issue + boost::gregorian::months(6 * k);
        s.add(start, end, end, DayCounter::Act365Fixed, 0.045, 1.0);
        start = end;
    }
    return std::make_shared<BondSpecification>("B30", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR,
                                               start, issue, 100.0, s.getCoupons(), 0, 0,
                                               BaseSpecification::StringMap(), "");
}

struct YieldFlows {
    std::vector<double> amounts, times;
    YieldFlows() {
        std::vector<ptime> dates;
        BondPricer::computeCashflows(amounts, times, dates, kYieldVal,
                                     std::make_shared<const DayCounter>(DayCounter::Act365Fixed), semiAnnualBond30y(),
                                     nullptr, 0.0);
    }
    double price(double y) const { return priceFunctionYTM(y, amounts, times); }
};

void BM_BondYieldRandomPrices(benchmark::State& state) {
    const YieldFlows flows;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> yields(-0.02, 0.12);
    std::vector<double> prices(256);
    for (auto& p : prices) p = flows.price(yields(rng));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BondPricer::computeYTM(flows.amounts, flows.times, prices[i], 1000));
        i = (i + 1) % prices.size();
    }
}
BENCHMARK(BM_BondYieldRandomPrices);

// Yields from -2% to 12% in steps given by the argument (basis points).
void BM_BondYieldSweep(benchmark::State& state) {
    const YieldFlows flows;
    std::vector<double> prices;
    for (double y = -0.02; y <= 0.12; y += state.range(0) * 1e-4) prices.push_back(flows.price(y));
    for (auto _ : state)
        for (const double p : prices) benchmark::DoNotOptimize(BondPricer::computeYTM(flows.amounts, flows.times, p, 1000));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(prices.size()));
}
BENCHMARK(BM_BondYieldSweep)->Arg(100)->Arg(10);

void BM_BondPriceWithYield(benchmark::State& state) {
    const auto bond = semiAnnualBond30y();
    const auto dsc = std::make_shared<const DiscountCurve>("DSC", kYieldVal, 0.03, DayCounter::Act365Fixed);
    PricingRequest request;
    request.macaulayDuration_ = request.convexity_ = request.ytm_ = request.rho_ = request.theta_ = true;
    for (auto _ : state) {
        PricingResults results;
        BondPricer::price(results, kYieldVal, bond, dsc, request, nullptr, 0.0);
        benchmark::DoNotOptimize(results.getPrice());
    }
}
BENCHMARK(BM_BondPriceWithYield);

}  // namespace
