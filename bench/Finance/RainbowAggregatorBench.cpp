// Rainbow payoffs: the aggregators over 10^5 paths for 3 and 10 underlyings
// (plain basket, ranked basket, bounded ranked basket, worst-of, and the
// Brownian-bridge extremes), on random spots; and a whole rainbow pricing (a
// worst-of watched continuously plus a payment at expiry) through the path
// generator on 1, 2, 4 and 8 worker shares. The aggregators themselves run on
// the calling thread; threads apply to the simulation around them.
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MonteCarlo/RainbowPricingFunction.h"
#include "Finance/MonteCarlo/RainbowUnderlyingAggregators.h"
#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Numerics/Functions/GridFunction1D.h"
#include "support/LognormalVarianceTestProcess.h"

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

namespace {

constexpr std::size_t kRainbowBenchPaths = 100000;
constexpr double kRainbowBenchMax = std::numeric_limits<double>::max();
const boost::posix_time::ptime kRainbowBenchVal(boost::gregorian::date(2025, 1, 2));

enum RainbowBenchKind { kPlainBasket = 0, kRankedBasket = 1, kBoundedRanked = 2, kWorstOf = 3 };

std::vector<std::string> rainbowBenchIds(std::size_t n) {
    std::vector<std::string> ids;
    for (std::size_t j = 0; j < n; ++j) ids.push_back("U" + std::to_string(10 + j));
    return ids;
}

std::shared_ptr<RainbowUnderlyingSpec> rainbowBenchSpec(std::size_t n, int kind) {
    std::vector<double> w(n, 1.0 / n), before(n, 1.0), after(n, 1.0), caps, floors;
    double cap = kRainbowBenchMax;
    auto type = RainbowUnderlyingSpec::AggregationType::Basket;
    if (kind != kPlainBasket) {
        after.assign(n, 0.0);
        after[0] = 1.0;  // worst member
    }
    if (kind == kBoundedRanked) {
        caps.assign(n, 1.2 / n);
        floors.assign(n, 0.5 / n);
        cap = 1.1;
    }
    if (kind == kWorstOf) type = RainbowUnderlyingSpec::AggregationType::WorstOf;
    return std::make_shared<RainbowUnderlyingSpec>(
        rainbowBenchIds(n), w, caps, floors, before, after, cap, -kRainbowBenchMax, 0.0,
        RainbowUnderlyingSpec::ReferenceValueType::None, RainbowUnderlyingSpec::TimeAggregationType::None,
        RainbowUnderlyingSpec::Dates(), 0.0, RainbowUnderlyingSpec::TimeAggregationType::None,
        RainbowUnderlyingSpec::Dates(), RainbowUnderlyingSpec::PastFixings(), type);
}

struct RainbowBenchSetup {
    std::shared_ptr<MonteCarlo::RainbowUnderlyingAggregator> aggregator;
    Matrix state;
    Matrix factor;
    std::vector<double> out, lo, hi, logUniforms;
};

RainbowBenchSetup rainbowBenchSetup(std::size_t n, int kind) {
    RainbowBenchSetup s;
    std::vector<std::vector<std::string> > descriptions;
    std::vector<std::size_t> offsets;
    for (const auto& id : rainbowBenchIds(n)) {
        offsets.push_back(2 * descriptions.size());
        descriptions.push_back({"SPOT_" + id, "VARIANCE_" + id});
    }
    const DayCounter dc(DayCounter::Act365Fixed);
    s.aggregator = MonteCarlo::RainbowUnderlyingAggregatorFactory::create(
        rainbowBenchSpec(n, kind), kRainbowBenchVal, dc, descriptions, offsets,
        Grid1D(std::vector<double>{0.0, 0.1, 0.2}), {0, kRainbowBenchPaths});
    std::mt19937 rng(7);
    std::lognormal_distribution<double> spot(0.0, 0.2);
    s.state = Matrix(kRainbowBenchPaths, 2 * n);
    for (std::size_t i = 0; i < kRainbowBenchPaths; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            s.state(i, 2 * j) = spot(rng);
            s.state(i, 2 * j + 1) = 0.04;
        }
    s.factor = Matrix(n, n, 0.0);
    for (std::size_t k = 0; k < n; ++k) s.factor(k, k) = 1.0;
    s.out.assign(kRainbowBenchPaths, 1.0);
    s.lo = s.hi = s.out;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (std::size_t i = 0; i < kRainbowBenchPaths; ++i) s.logUniforms.push_back(std::log(1.0 - u(rng)));
    return s;
}

// Args: underlyings, kind.
void BM_RainbowAggregatorCompute(benchmark::State& state) {
    auto s = rainbowBenchSetup(static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        s.aggregator->compute(s.out.data(), s.state, 1);
        benchmark::DoNotOptimize(s.out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRainbowBenchPaths));
}
BENCHMARK(BM_RainbowAggregatorCompute)
    ->ArgNames({"udls", "kind"})
    ->ArgsProduct({{3, 10}, {kPlainBasket, kRankedBasket, kBoundedRanked, kWorstOf}})
    ->Unit(benchmark::kMicrosecond);

// Args: underlyings, kind (plain or ranked basket, worst-of).
void BM_RainbowAggregatorBridge(benchmark::State& state) {
    auto s = rainbowBenchSetup(static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::fill(s.out.begin(), s.out.end(), 1.0);
        s.aggregator->computeInclMinMax(s.out.data(), s.lo.data(), s.hi.data(), s.state, 1, s.logUniforms.data(),
                                        s.factor);
        benchmark::DoNotOptimize(s.hi.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRainbowBenchPaths));
}
BENCHMARK(BM_RainbowAggregatorBridge)
    ->ArgNames({"udls", "kind"})
    ->ArgsProduct({{3, 10}, {kPlainBasket, kRankedBasket, kWorstOf}})
    ->Unit(benchmark::kMicrosecond);

// A one-year worst-of: knocked out when the worst member touches 0.7 (watched
// continuously through the bridge), else pays the worst member at expiry.
// Args: underlyings, threads; 12 steps.
void BM_RainbowPricing(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const auto expiry = kRainbowBenchVal + boost::gregorian::days(365);
    auto worst = rainbowBenchSpec(n, kWorstOf);
    worst->underlyingWeights_.assign(n, 0.01);  // spots of 100: the worst member relative to 1
    const auto none = RainbowBarrierSpec::Activations();
    auto knockOut = std::make_shared<RainbowBarrierSpec>(kRainbowBenchVal, expiry, std::vector<boost::posix_time::ptime>(),
                                                         0.0, 0.7, 0, RainbowBarrierSpec::Activations{{1, false}}, true,
                                                         nullptr, nullptr, expiry, boost::posix_time::ptime(), 0.0);
    auto pay = std::make_shared<RainbowBarrierSpec>(
        expiry, expiry, std::vector<boost::posix_time::ptime>(), 0.0, kRainbowBenchMax, 0, none, true,
        std::make_shared<Zureduzad::Numerics::Functions::GridFunction1D>(
            Grid1D(std::vector<double>{0.0, 1.0}), std::vector<double>{0.0, 1.0},
            Zureduzad::Numerics::Interpolation::LINEAR, Zureduzad::Numerics::Extrapolation::LINEAR),
        nullptr, expiry, boost::posix_time::ptime(), 0.0);
    const auto spec = std::make_shared<const RainbowSpecification>(
        "WO", "ISS", "SENIOR_UNSECURED", "EUR", expiry, RainbowSpecification::Barriers{knockOut, pay},
        RainbowSpecification::Underlyings{worst});
    const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const auto dsc = std::make_shared<DiscountCurve>("DSC", kRainbowBenchVal, 0.02, DayCounter::Act365Fixed);
    PathGeneration::PathGeneratorParameter param;
    param.numberOfSimulations = kRainbowBenchPaths;
    param.maxNumThreads = static_cast<std::uint64_t>(state.range(1));
    param.numberOfTimeStepsPerYear = 12;
    Matrix corr(n, n, 0.5);
    for (std::size_t k = 0; k < n; ++k) corr(k, k) = 1.0;
    for (auto _ : state) {
        PathGeneration::Scenario s;
        s.name = "base";
        const auto ids = rainbowBenchIds(n);
        for (std::size_t j = 0; j < n; ++j)
            s.processes.push_back(std::make_shared<TessrinTest::LognormalVarianceTestProcess>(ids[j], j, 100.0, 0.02,
                                                                                               0.25));
        s.rng = std::make_shared<PathGeneration::ConstantCorrelationGaussianGenerator>(corr, false, 3);
        auto f = std::make_shared<MonteCarlo::RainbowPricingFunction>(kRainbowBenchVal, dc, spec, dsc, nullptr, 0.0,
                                                                      std::vector<boost::posix_time::ptime>());
        PathGeneration::PathGenerator pg({s}, f->simTimes(), param);
        std::vector<double> means;
        Matrix moments;
        pg.evaluate(means, moments, {f});
        benchmark::DoNotOptimize(means.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRainbowBenchPaths));
}
BENCHMARK(BM_RainbowPricing)
    ->ArgNames({"udls", "threads"})
    ->ArgsProduct({{3, 10}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
