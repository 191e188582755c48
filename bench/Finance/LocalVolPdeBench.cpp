// The local-volatility PDE pricer: an American put at 200 time steps per year
// and 400 spot steps (one year), on a sweep of spots and on random inputs, and
// a full sensitivity run (delta, gamma, vega, volga, vanna, rho, theta), also
// on a smile across a dividend; conditions at dates and final payoffs with a
// jump at the default grid.
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Pricing/LocalVolPdePricer.h"
#include "Finance/Specification/BarrierPayoff.h"

namespace LocalVolPdeBenchUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;

const ptime kBenchVal = boost::posix_time::time_from_string("2024-01-02 00:00:00");
const ptime kBenchExpiry = kBenchVal + boost::gregorian::days(365);

struct AmericanPutCase {
    std::shared_ptr<const VolatilitySurface> vol;
    std::shared_ptr<const DiscountCurve> dsc;
    std::shared_ptr<const BarrierSpecification> spec;
    PdePricingParameter param;

    AmericanPutCase(double spot, double strike, double rate, double sigma) {
        auto ir = std::make_shared<DiscountCurve>("IR", kBenchVal, rate, DayCounter::Act365Fixed);
        auto fwd = std::make_shared<EquityForwardCurve>(kBenchVal, spot, ir, nullptr, nullptr, nullptr, false);
        vol = std::make_shared<VolatilitySurface>("VOL", kBenchVal, fwd, DayCounter::Act365Fixed, sigma);
        dsc = ir;
        auto put = std::make_shared<PayoffStructure>(OptionType::Put, strike);
        auto exercise = std::make_shared<ExerciseSchedule>(std::vector<ptime>{kBenchVal}, std::vector<ptime>{kBenchExpiry},
                                                           std::vector<std::shared_ptr<PayoffStructure> >{put});
        spec = std::make_shared<BarrierSpecification>("PUT", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                      Currency("EUR"), "UDL", kBenchExpiry, nullptr, put, 1.0,
                                                      exercise, "", 0, 0, BarrierSpecification::StringMap(),
                                                      "AMERICAN_PV");
        param.nTimeStepsPerYear = 200;
        param.nSpotSteps = 400;
    }
    double price(const PricingRequest& request) const {
        PricingResults results;
        LocalVolPdePricer::price(results, kBenchVal, spec, vol, dsc, request, param, nullptr, 0.0);
        return results.getPrice();
    }
};

// Spot swept from 80 to 120 (range(0) is the spot).
void BM_LocalVolPdeAmericanPut(benchmark::State& state) {
    const AmericanPutCase c(static_cast<double>(state.range(0)), 100.0, 0.05, 0.25);
    const PricingRequest request;
    for (auto _ : state) benchmark::DoNotOptimize(c.price(request));
}
BENCHMARK(BM_LocalVolPdeAmericanPut)->Arg(80)->Arg(100)->Arg(120)->Unit(benchmark::kMillisecond);

// Random spots, strikes, rates and volatilities, drawn outside the timing.
void BM_LocalVolPdeAmericanPutRandom(benchmark::State& state) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<AmericanPutCase> cases;
    for (int i = 0; i < 8; ++i)
        cases.emplace_back(60.0 + 80.0 * u(rng), 100.0, 0.06 * u(rng), 0.1 + 0.4 * u(rng));
    const PricingRequest request;
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(cases[i++ % cases.size()].price(request));
}
BENCHMARK(BM_LocalVolPdeAmericanPutRandom)->Unit(benchmark::kMillisecond);

// Price plus every sensitivity by bump and reprice (ten solves: vanna's
// central cross difference takes two).
void BM_LocalVolPdeAmericanPutAllSensitivities(benchmark::State& state) {
    const AmericanPutCase c(100.0, 100.0, 0.05, 0.25);
    PricingRequest request;
    request.delta_ = request.vega_ = request.vanna_ = request.rho_ = request.theta_ = true;
    for (auto _ : state) benchmark::DoNotOptimize(c.price(request));
}
BENCHMARK(BM_LocalVolPdeAmericanPutAllSensitivities)->Unit(benchmark::kMillisecond);

// What vanna costs: delta, gamma, vega and volga (five solves) without
// vanna (range(0) = 0) and with it (1), which adds the solves with spot and
// volatility both raised and both lowered.
void BM_LocalVolPdeAmericanPutVanna(benchmark::State& state) {
    const AmericanPutCase c(100.0, 100.0, 0.05, 0.25);
    PricingRequest request;
    request.delta_ = request.vega_ = true;
    request.vanna_ = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(c.price(request));
}
BENCHMARK(BM_LocalVolPdeAmericanPutVanna)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A curve of daily nodes over six years with the zero rate base + slope (1 - e^(-t / 2)).
std::shared_ptr<DiscountCurve> lvPdeBenchSlopedCurve(const std::string& id, double base, double slope) {
    std::vector<ptime> dates;
    std::vector<double> factors;
    for (int day = 0; day <= 6 * 365; ++day) {
        const double t = day / 365.0;
        dates.push_back(kBenchVal + boost::gregorian::days(day));
        factors.push_back(std::exp(-(base + slope * (1.0 - std::exp(-t / 2.0))) * t));
    }
    return std::make_shared<DiscountCurve>(id, kBenchVal, dates, factors, DayCounter::Act365Fixed);
}

// A five-year European call at the default grid on a smile (SSVI: a local
// volatility over every step, a time grid graded towards the valuation date
// with about as many nodes as a uniform one), on flat curves (range(0) = 0)
// and on sloped discount, funding and borrow curves (range(0) = 1); at the
// default grid times range(1) in both time and spot steps, and with theta
// (a second solve a day later on a grid of its own) when range(2) = 1.
void BM_LocalVolPdeEuropeanOnASmile(benchmark::State& state) {
    const bool sloped = state.range(0) != 0;
    const auto ir = sloped ? lvPdeBenchSlopedCurve("IR", 0.03, 0.02) : lvPdeBenchSlopedCurve("IR", 0.03, 0.0);
    const auto bc = sloped ? lvPdeBenchSlopedCurve("BC", 0.012, -0.006) : lvPdeBenchSlopedCurve("BC", 0.012, 0.0);
    const auto dsc = sloped ? lvPdeBenchSlopedCurve("DSC", 0.02, 0.012) : lvPdeBenchSlopedCurve("DSC", 0.02, 0.0);
    const auto fwd = std::make_shared<EquityForwardCurve>(kBenchVal, 100.0, ir, bc, nullptr, nullptr, false);
    const ptime expiry = kBenchVal + boost::gregorian::days(5 * 365);
    std::vector<ptime> expiries{kBenchExpiry, kBenchVal + boost::gregorian::days(3 * 365), expiry};
    const auto vol = std::make_shared<VolatilitySurface>("SSVI", kBenchVal, fwd, DayCounter::Act365Fixed, expiries,
                                                         std::vector<double>(3, 0.25), -0.65, 0.9, 0.5);
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    const auto spec = std::make_shared<BarrierSpecification>("CALL", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                             Currency("EUR"), "UDL", expiry, nullptr, call, 1.0,
                                                             nullptr, "", 0, 0, BarrierSpecification::StringMap(),
                                                             "BARRIER_OTHER");
    PdePricingParameter param;
    const auto scale = static_cast<std::size_t>(state.range(1));
    param.nTimeStepsPerYear *= scale;
    param.nSpotSteps *= scale;
    PricingRequest request;
    request.theta_ = state.range(2) != 0;
    for (auto _ : state) {
        PricingResults results;
        LocalVolPdePricer::price(results, kBenchVal, spec, vol, dsc, request, param, nullptr, 0.0);
        benchmark::DoNotOptimize(results.getPrice());
    }
}
BENCHMARK(BM_LocalVolPdeEuropeanOnASmile)
    ->ArgsProduct({{0, 1}, {1, 2, 4}, {0}})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond);

// A pricing with every sensitivity (delta and gamma, vega and volga, vanna,
// rho, theta) at the default grid on a smile (SSVI, rho -0.6, eta 1, 22 %):
// a one-year European put at 90 (range(0) = 0) or an American put at 100
// (range(0) = 1), without a dividend (range(1) = 0), with a 3 % one
// (range(1) = 1) or a cash one of 3 (range(1) = 2) going ex in three days.
void BM_LocalVolPdeAllGreeksOnASmile(benchmark::State& state) {
    const bool american = state.range(0) != 0;
    const long dividend = state.range(1);
    const auto ir = lvPdeBenchSlopedCurve("IR", 0.03, 0.0);
    const auto bc = lvPdeBenchSlopedCurve("BC", 0.01, 0.0);
    const auto dsc = lvPdeBenchSlopedCurve("DSC", 0.03, 0.0);
    std::shared_ptr<DividendTable> div;
    if (dividend != 0)
        div = std::make_shared<DividendTable>(
            "DIV", kBenchVal, std::vector<ptime>{kBenchVal + boost::gregorian::days(3)},
            std::vector<double>{dividend == 1 ? 0.03 : 0.0}, std::vector<double>{dividend == 2 ? 3.0 : 0.0},
            std::vector<double>{}, std::vector<ptime>{});
    const auto fwd = std::make_shared<EquityForwardCurve>(kBenchVal, 100.0, ir, bc, div, nullptr, false);
    std::vector<ptime> expiries{kBenchExpiry, kBenchVal + boost::gregorian::days(2 * 365),
                                kBenchVal + boost::gregorian::days(5 * 365)};
    const auto vol = std::make_shared<VolatilitySurface>("SSVI", kBenchVal, fwd, DayCounter::Act365Fixed, expiries,
                                                         std::vector<double>(3, 0.22), -0.6, 1.0, 0.5);
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, american ? 100.0 : 90.0);
    std::shared_ptr<ExerciseSchedule> exercise;
    if (american)
        exercise = std::make_shared<ExerciseSchedule>(std::vector<ptime>{kBenchVal}, std::vector<ptime>{kBenchExpiry},
                                                      std::vector<std::shared_ptr<PayoffStructure> >{put});
    const auto spec = std::make_shared<BarrierSpecification>("PUT", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                             Currency("EUR"), "UDL", kBenchExpiry, nullptr, put, 1.0,
                                                             exercise, "", 0, 0, BarrierSpecification::StringMap(),
                                                             "BARRIER_OTHER");
    const PdePricingParameter param;
    PricingRequest request;
    request.delta_ = request.vega_ = request.vanna_ = request.rho_ = request.theta_ = true;
    for (auto _ : state) {
        PricingResults results;
        LocalVolPdePricer::price(results, kBenchVal, spec, vol, dsc, request, param, nullptr, 0.0);
        benchmark::DoNotOptimize(results.getPrice());
    }
}
BENCHMARK(BM_LocalVolPdeAllGreeksOnASmile)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// Conditions at dates at the default grid (60 steps a year, 200 spot steps),
// one year, flat 25 %: a call without dates (0), a down-and-out call observed
// once at 182 days (1), the same observed quarterly on four dates (2), and a
// Bermudan put on two dates listed expiry first (3). The counter timeNodes
// says how many time nodes the grid has: the cost per node should not move.
void BM_LocalVolPdeConditionsAtDates(benchmark::State& state) {
    auto ir = std::make_shared<DiscountCurve>("IR", kBenchVal, 0.03, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(kBenchVal, 100.0, ir, nullptr, nullptr, nullptr, false);
    auto vol = std::make_shared<VolatilitySurface>("VOL", kBenchVal, fwd, DayCounter::Act365Fixed, 0.25);
    auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    auto knockOut = std::make_shared<BarrierPayoff>("KO", boost::posix_time::not_a_date_time, nullptr,
                                                    std::make_shared<PayoffStructure>(0.0));
    BarrierSchedule::Barriers down;
    std::shared_ptr<ExerciseSchedule> exercise;
    auto payoff = call;
    const auto day = [](int d) { return kBenchVal + boost::gregorian::days(d); };
    if (state.range(0) == 1) down.push_back(std::make_shared<BarrierDefinition>(day(182), day(182), knockOut, 90.0, true));
    if (state.range(0) == 2)
        for (int d : {91, 182, 273, 364})
            down.push_back(std::make_shared<BarrierDefinition>(day(d), day(d), knockOut, 90.0, true));
    if (state.range(0) == 3) {
        payoff = put;
        exercise = std::make_shared<ExerciseSchedule>(std::vector<ptime>{kBenchExpiry, day(182)},
                                                      std::vector<ptime>{kBenchExpiry, day(182)},
                                                      std::vector<std::shared_ptr<PayoffStructure> >{put, put});
    }
    auto barriers = down.empty() ? nullptr : std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{}, down);
    auto spec = std::make_shared<BarrierSpecification>("PDE", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                       Currency("EUR"), "UDL", kBenchExpiry, barriers, payoff, 1.0,
                                                       exercise, "", 0, 0, BarrierSpecification::StringMap(),
                                                       "BARRIER_OTHER");
    const PdePricingParameter param;
    PricingRequest request;
    request.setGridSizes(true);
    PricingResults results;
    for (auto _ : state) {
        results = PricingResults();
        LocalVolPdePricer::price(results, kBenchVal, spec, vol, ir, request, param, nullptr, 0.0);
        benchmark::DoNotOptimize(results.getPrice());
    }
    const auto nodes = results.getResults().find(PricingResults::makeKey(PricingResults::N_TIME_POINTS, "", ""));
    if (nodes != results.getResults().end()) state.counters["timeNodes"] = nodes->second.first;
}
BENCHMARK(BM_LocalVolPdeConditionsAtDates)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Final payoffs at the default grid, one year, flat 25 %, spot 100: a call
// (0, a kink only), a cash digital at 95 written as a ramp of width 1e-6 (1)
// and the memory express's final payoff, the level below 65 and 100 from 65
// on, written as a ramp from 65 to 65.00001 (2). The nodes whose cells hold
// a payoff's point take its mean over the cell: the cost should not move.
void BM_LocalVolPdePayoffWithAJump(benchmark::State& state) {
    auto ir = std::make_shared<DiscountCurve>("IR", kBenchVal, 0.03, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(kBenchVal, 100.0, ir, nullptr, nullptr, nullptr, false);
    auto vol = std::make_shared<VolatilitySurface>("VOL", kBenchVal, fwd, DayCounter::Act365Fixed, 0.25);
    std::shared_ptr<PayoffStructure> payoff = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    if (state.range(0) == 1)
        payoff = std::make_shared<PayoffStructure>(std::vector<double>{0.0, 95.0, 95.000001, 1e11},
                                                   std::vector<double>{0.0, 0.0, 1.0, 1.0});
    if (state.range(0) == 2)
        payoff = std::make_shared<PayoffStructure>(std::vector<double>{0.0, 65.0, 65.00001, 1e11},
                                                   std::vector<double>{0.0, 65.0, 100.0, 100.0});
    auto spec = std::make_shared<BarrierSpecification>("PDE", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                       Currency("EUR"), "UDL", kBenchExpiry, nullptr, payoff, 1.0,
                                                       nullptr, "", 0, 0, BarrierSpecification::StringMap(),
                                                       "BARRIER_OTHER");
    const PdePricingParameter param;
    const PricingRequest request;
    for (auto _ : state) {
        PricingResults results;
        LocalVolPdePricer::price(results, kBenchVal, spec, vol, ir, request, param, nullptr, 0.0);
        benchmark::DoNotOptimize(results.getPrice());
    }
}
BENCHMARK(BM_LocalVolPdePayoffWithAJump)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace LocalVolPdeBenchUnit
