// Sensitivities by bump and reprice inside one simulation: building the
// scenario list, turning scenario means and moments into sensitivities, and
// a 3-asset worst-of simulated with 1 (price), 19 (delta and cross gamma) and
// 37 (all sensitivities) scenarios, 50,000 paths, daily steps over one year,
// at 1 to 8 threads: a terminal worst-of call on the bare scenarios, and a
// quarterly worst-of autocallable priced by the local-volatility Monte Carlo
// pricer (rainbow payoff, one pricing function per scenario).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/Pricing/EquityGreeksScenarios.h"
#include "Finance/Pricing/LocalVolMonteCarloPricer.h"
#include "Finance/Specification/MultiMemoryExpressSpecification.h"
#include "Finance/Specification/PayoffStructure.h"
#include "support/TerminalPayoff.h"

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

const ptime kGreeksBenchVal = time_from_string("2024-01-02 00:00:00");
const ptime kGreeksBenchExpiry = time_from_string("2025-01-02 00:00:00");

struct GreeksBenchMarket {
    std::vector<std::string> ids;
    EquityGreeksScenarios::Surfaces vols;
    std::shared_ptr<const CorrelationModel> correlation;
    explicit GreeksBenchMarket(std::size_t n) {
        Zureduzad::Numerics::LinearAlgebra::Matrix c(n, n, 0.5);
        for (std::size_t i = 0; i < n; ++i) {
            c(i, i) = 1.0;
            ids.push_back("U" + std::to_string(i));
            auto ir = std::make_shared<DiscountCurve>(ids.back() + "-IR", kGreeksBenchVal, 0.02,
                                                      DayCounter::Act365Fixed);
            auto fwd = std::make_shared<EquityForwardCurve>(kGreeksBenchVal, 100.0, ir, nullptr, nullptr, nullptr,
                                                            true);
            vols.push_back(std::make_shared<VolatilitySurface>(ids.back(), kGreeksBenchVal, fwd,
                                                               DayCounter::Act365Fixed, 0.2 + 0.02 * i));
        }
        correlation = std::make_shared<CorrelationModelConstant>(c);
    }
};

PricingRequest greeksBenchRequest(bool delta, bool vega) {
    PricingRequest r;
    r.delta_ = r.crossGamma_ = delta;
    r.vega_ = r.crossVolga_ = vega;
    return r;
}

// The request of a 3-asset run of 1 (price), 19 (delta and cross gamma) or 37
// (all sensitivities) scenarios.
PricingRequest greeksBenchRequestFor(std::int64_t scenarios) {
    return greeksBenchRequest(scenarios >= 19, scenarios >= 37);
}

// 50,000 paths, 365 steps per year, seed 3, on the given number of threads.
MonteCarloPricingParameter greeksBenchYearOfDays(std::int64_t threads) {
    MonteCarloPricingParameter param;
    param.mcParam.numberOfSimulations = 50000;
    param.mcParam.numberOfTimeStepsPerYear = 365;
    param.mcParam.maxNumThreads = static_cast<std::uint64_t>(threads);
    param.mcParam.rngSeed = 3;
    return param;
}

struct GreeksBenchScenarios {
    EquityGreeksScenarios::Scenarios scenarios;
    EquityGreeksScenarios::ScenarioIndexTable spot, vol;
    std::vector<double> shifts;
};

void greeksBenchBuild(GreeksBenchScenarios& out, const GreeksBenchMarket& m, const PricingRequest& request,
                      const MonteCarloPricingParameter& param) {
    out.spot.clear();
    out.vol.clear();
    out.shifts.clear();
    EquityGreeksScenarios::createBuehlerLocalVolScenarios(out.scenarios, out.spot, out.shifts, out.vol, request, param,
                                                          kGreeksBenchVal, m.ids, m.vols, {}, {}, kGreeksBenchExpiry,
                                                          m.correlation);
}

// Worst-of call at the last grid date on every process of the scenario.
double greeksBenchWorstOfCall(const std::vector<double>& spots) {
    return std::max(*std::min_element(spots.begin(), spots.end()) - 90.0, 0.0);
}

// Scenario list of n underlyings with all sensitivities (1 + 4n^2 scenarios).
void BM_EquityGreeksScenarioList(benchmark::State& state) {
    const GreeksBenchMarket market(static_cast<std::size_t>(state.range(0)));
    GreeksBenchScenarios built;
    for (auto _ : state) {
        greeksBenchBuild(built, market, greeksBenchRequest(true, true), MonteCarloPricingParameter());
        benchmark::DoNotOptimize(built.scenarios.data());
    }
    state.counters["scenarios"] = static_cast<double>(built.scenarios.size());
}
BENCHMARK(BM_EquityGreeksScenarioList)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

// Sensitivities of n underlyings from random scenario means and moments.
void BM_EquityGreeksFromMoments(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const GreeksBenchMarket market(n);
    GreeksBenchScenarios built;
    const PricingRequest request = greeksBenchRequest(true, true);
    greeksBenchBuild(built, market, request, MonteCarloPricingParameter());
    const std::size_t k = built.scenarios.size();
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(9.0, 11.0);
    std::vector<double> prices(k);
    for (double& p : prices) p = u(rng);
    Zureduzad::Numerics::LinearAlgebra::Matrix moments(k, k);
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = 0; b < k; ++b) moments(a, b) = prices[a] * prices[b] + (a == b ? 4.0 : 3.5);
    for (auto _ : state) {
        PricingResults results;
        EquityGreeksScenarios::computeGreeks(results, prices, moments, 50000, built.spot, built.shifts,
                                             std::vector<double>(n, 100.0), built.vol, 0.001, market.ids, request);
        benchmark::DoNotOptimize(results.getResults().size());
    }
}
BENCHMARK(BM_EquityGreeksFromMoments)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

// 3-asset worst-of, 50,000 paths, 365 steps per year: arguments scenarios
// (1, 19, 37) and threads.
void BM_EquityGreeksWorstOfSimulation(benchmark::State& state) {
    const GreeksBenchMarket market(3);
    const MonteCarloPricingParameter param = greeksBenchYearOfDays(state.range(1));
    const PricingRequest request = greeksBenchRequestFor(state.range(0));
    for (auto _ : state) {
        GreeksBenchScenarios built;
        greeksBenchBuild(built, market, request, param);
        std::vector<std::shared_ptr<PathGeneration::PricingFunction> > functions;
        for (std::size_t k = 0; k < built.scenarios.size(); ++k)
            functions.push_back(std::make_shared<TessrinTest::TerminalPayoff>(greeksBenchWorstOfCall));
        PathGeneration::PathGenerator generator(built.scenarios, {0.0, 1.0}, param.mcParam);
        std::vector<double> prices;
        Zureduzad::Numerics::LinearAlgebra::Matrix moments;
        generator.evaluate(prices, moments, functions);
        PricingResults results;
        EquityGreeksScenarios::computeGreeks(results, prices, moments, param.mcParam.numberOfSimulations, built.spot,
                                             built.shifts, std::vector<double>(3, 100.0), built.vol, param.volShift,
                                             market.ids, request);
        benchmark::DoNotOptimize(results.getResults().size());
        state.counters["scenarios"] = static_cast<double>(built.scenarios.size());
    }
}
BENCHMARK(BM_EquityGreeksWorstOfSimulation)
    ->ArgsProduct({{1, 19, 37}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A worst-of autocallable on the three underlyings: quarterly redemption at
// 100% of the spots, coupons of 2 at 80% with memory, at expiry 100 unless
// the worst performance ends below 60%.
std::shared_ptr<const RainbowSpecification> greeksBenchAutocallable(const GreeksBenchMarket& m) {
    std::vector<ptime> dates, pays;
    for (int q = 1; q <= 4; ++q) {
        dates.push_back(kGreeksBenchVal + boost::gregorian::days(91 * q));
        pays.push_back(dates.back() + boost::gregorian::days(2));
    }
    dates.back() = pays.back() = kGreeksBenchExpiry;
    const auto finalPayoff = std::make_shared<PayoffStructure>(std::vector<double>{0.0, 0.6, 0.6000001, 1e6},
                                                               std::vector<double>{0.0, 60.0, 100.0, 100.0});
    const MultiMemoryExpressSpecification product(
        "WOA", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), m.ids, std::vector<double>(3, 0.01),
        MultiMemoryExpressSpecification::UnderlyingType::WorstOf, kGreeksBenchExpiry, finalPayoff, 100.0,
        std::vector<double>(4, 1.0), true, 2.0, std::vector<double>(4, 0.8), true, dates, pays, 1.0, "", 0, 0,
        BaseSpecification::StringMap());
    return product.convertIntoRainbowSpecification(nullptr);
}

// The pricer on the autocallable, 50,000 paths, 365 steps per year:
// arguments scenarios (1, 19, 37) and threads.
void BM_LocalVolMonteCarloPricerWorstOf(benchmark::State& state) {
    const GreeksBenchMarket market(3);
    const auto spec = greeksBenchAutocallable(market);
    const auto dsc = std::make_shared<const DiscountCurve>("DSC", kGreeksBenchVal, 0.02, DayCounter::Act365Fixed);
    const MonteCarloPricingParameter param = greeksBenchYearOfDays(state.range(1));
    const PricingRequest request = greeksBenchRequestFor(state.range(0));
    const std::vector<double> noQuanto(3, 0.0);
    const EquityGreeksScenarios::Surfaces noFx(3);
    for (auto _ : state) {
        PricingResults results;
        LocalVolMonteCarloPricer::price(results, kGreeksBenchVal, spec, market.vols, noQuanto, noFx, dsc,
                                        market.correlation, request, param);
        benchmark::DoNotOptimize(results.getResults().size());
        state.counters["price"] = results.getPrice();
        state.counters["stdErr"] = results.getPriceStdError();
    }
}
BENCHMARK(BM_LocalVolMonteCarloPricerWorstOf)
    ->ArgsProduct({{1, 19, 37}, {1, 2, 3, 4, 5, 6, 7, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
