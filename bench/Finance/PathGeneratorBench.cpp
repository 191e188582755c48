// Monte Carlo path generation: paths per second of a European call under a
// constant-volatility lognormal spot (and under Heston) on 1, 2, 4 and 8
// worker shares, for the shortest grid of a one-year date (15 steps) and for
// 252 steps a year; the fixed cost of a pricing; one grid step over all paths; the cost of one correlated
// draw; and the machine's own ceiling for such loops on the worker pool.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>

#include "Finance/Model/HestonParameters.h"
#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"
#include "Finance/PathGeneration/DiscretizedHestonProcess.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/ThreadParallelization/ThreadParallelization.h"
#include "support/LognormalTestProcess.h"

using namespace Zureduzad::Finance::PathGeneration;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using Zureduzad::Numerics::ThreadParallelization;

namespace {

class BenchCallFunction : public PricingFunction {
public:
    BenchCallFunction() : PricingFunction(boost::posix_time::ptime(), nullptr) {}
    void initialize(const Matrix& state, const Grid1D&, const std::vector<std::size_t>& offsets,
                    const std::vector<std::vector<std::string> >&, const std::vector<std::size_t>&) override {
        column_ = offsets[0];
        results_.assign(state.size1(), 0.0);
    }
    bool callAtSimTimesOnly() const override { return true; }
    void updateFwd(const Matrix& state, std::size_t, const Matrix&) override {
        const std::size_t width = state.size2();
        const double* data = &state.data()[0];
        for (std::size_t i = 0; i < results_.size(); ++i)
            results_[i] = std::max(data[i * width + column_] - 100.0, 0.0);
    }

private:
    std::size_t column_ = 0;
};

std::vector<Scenario> benchScenarios() {
    Scenario s;
    s.name = "base";
    s.processes.push_back(std::make_shared<TessrinTest::LognormalTestProcess>(100.0, 0.03, 0.2));
    s.rng = std::make_shared<ConstantCorrelationGaussianGenerator>(Matrix(1, 1, 1.0), false, 1);
    return {s};
}

// Heston spot and variance driven by two correlated numbers per step.
std::vector<Scenario> hestonBenchScenarios() {
    Scenario s;
    s.name = "heston";
    auto process = std::make_shared<DiscretizedHestonProcess>(
        std::make_shared<Zureduzad::Finance::HestonParameters>(
            Zureduzad::Finance::HestonParameters{100.0, 0.04, 0.25, 4.0, 1.0, -0.5}),
        0, "");
    Matrix c;
    process->getCorrelationMatrix(c);
    s.processes.push_back(process);
    s.rng = std::make_shared<ConstantCorrelationGaussianGenerator>(c, false, 1);
    return {s};
}

PathGeneratorParameter benchParam(std::int64_t paths, std::int64_t threads, std::int64_t stepsPerYear) {
    PathGeneratorParameter p;
    p.numberOfSimulations = static_cast<std::uint64_t>(paths);
    p.maxNumThreads = static_cast<std::uint64_t>(threads);
    p.numberOfTimeStepsPerYear = static_cast<std::uint64_t>(stepsPerYear);
    return p;
}

// Whole pricing: construction, forward sweep, payoff and reduction.
// Arguments: steps per year (1 gives the minimal grid, 252 a daily grid),
// threads.
void runEuropeanPaths(benchmark::State& state, const std::vector<Scenario>& scenarios) {
    const std::int64_t paths = state.range(0) >= 100 ? 20000 : 400000;
    std::size_t steps = 0;
    for (auto _ : state) {
        PathGenerator pg(scenarios, {0.0, 1.0}, benchParam(paths, state.range(1), state.range(0)));
        std::vector<double> values;
        Matrix moments;
        pg.evaluate(values, moments, {std::make_shared<BenchCallFunction>()});
        benchmark::DoNotOptimize(values[0]);
        steps = pg.timeGrid().size() - 1;
    }
    state.SetItemsProcessed(state.iterations() * paths);
    state.counters["paths/s/thread"] = benchmark::Counter(static_cast<double>(paths) / static_cast<double>(state.range(1)),
                                                          benchmark::Counter::kIsIterationInvariantRate);
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["pathSteps/s"] =
        benchmark::Counter(static_cast<double>(paths * static_cast<std::int64_t>(steps)), benchmark::Counter::kIsIterationInvariantRate);
}
void BM_EuropeanPaths(benchmark::State& state) { runEuropeanPaths(state, benchScenarios()); }
BENCHMARK(BM_EuropeanPaths)
    ->ArgsProduct({{1, 252}, {1, 2, 4, 8}})
    ->ArgNames({"stepsPerYear", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The fixed cost of one pricing, without paths to speak of (64): building
// the generator (grid, generator clones, buffers, the worker pool), the
// start, the sweep's hand-overs, the reduction and the release. Arguments as
// above.
void BM_PricingFixedCost(benchmark::State& state) {
    const std::vector<Scenario> scenarios = benchScenarios();
    for (auto _ : state) {
        PathGenerator pg(scenarios, {0.0, 1.0}, benchParam(64, state.range(1), state.range(0)));
        std::vector<double> values;
        Matrix moments;
        pg.evaluate(values, moments, {std::make_shared<BenchCallFunction>()});
        benchmark::DoNotOptimize(values[0]);
    }
}
BENCHMARK(BM_PricingFixedCost)
    ->ArgsProduct({{1, 252}, {1, 8}})
    ->ArgNames({"stepsPerYear", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The same under Heston: two correlated numbers and a variance per step.
void BM_HestonEuropeanPaths(benchmark::State& state) { runEuropeanPaths(state, hestonBenchScenarios()); }
BENCHMARK(BM_HestonEuropeanPaths)
    ->ArgsProduct({{1, 252}, {1, 8}})
    ->ArgNames({"stepsPerYear", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One grid step of every path (draw, exponential, store): the throughput of a
// one-step European under constant volatility. Argument: threads.
void BM_OneStepAllPaths(benchmark::State& state) {
    const std::int64_t paths = 1000000;
    PathGenerator pg(benchScenarios(), {0.0, 1.0}, benchParam(paths, state.range(0), 1));
    const std::size_t last = pg.timeGrid().size() - 1;
    for (auto _ : state) {
        if (static_cast<std::size_t>(pg.timeIndex()) == last) {
            state.PauseTiming();
            pg.step0();
            state.ResumeTiming();
        }
        pg.stepSingle();
    }
    state.SetItemsProcessed(state.iterations() * paths);
}
BENCHMARK(BM_OneStepAllPaths)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);

// The ceiling of the machine for this kind of work: every thread runs the
// same plain loop as a path step (a normal draw from its own engine, an
// exponential, a store into its own cache-resident rows), with nothing
// shared, on the same pool the path generator uses. Its speed-up over one
// thread bounds what the generator can reach. Argument: threads.
class CeilingJob : public ThreadParallelization::Job {
public:
    CeilingJob(std::uint32_t seed, std::size_t draws) : engine_(seed), rows_(2048, 100.0), draws_(draws) {}
    void doJob() override {
        const std::size_t n = rows_.size();
        for (std::size_t k = 0; k < draws_; ++k) {
            double& x = rows_[k % n];
            x *= std::exp(-0.0002 + 0.01 * normal_(engine_));
        }
        benchmark::DoNotOptimize(rows_.data());
    }

private:
    boost::random::mt19937 engine_;
    boost::random::normal_distribution<double> normal_{0.0, 1.0};
    std::vector<double> rows_;
    std::size_t draws_;
};

void BM_ComputeCeiling(benchmark::State& state) {
    const std::size_t threads = static_cast<std::size_t>(state.range(0));
    const std::size_t total = 4000000;
    ThreadParallelization pool(threads - 1);
    std::vector<std::shared_ptr<ThreadParallelization::Job> > jobs;
    for (std::size_t t = 0; t < threads; ++t)
        jobs.push_back(std::make_shared<CeilingJob>(static_cast<std::uint32_t>(t + 1), total / threads));
    for (auto _ : state) {
        for (std::size_t t = 1; t < threads; ++t) pool.startJob(jobs[t], t - 1);
        jobs[0]->doJob();
        pool.wait();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(total / threads * threads));
}
BENCHMARK(BM_ComputeCeiling)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);

// One correlated draw of dimension n (random correlations 0.3).
void BM_CorrelatedDraw(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    Matrix c(n, n, 0.3);
    for (std::size_t i = 0; i < n; ++i) c(i, i) = 1.0;
    ConstantCorrelationGaussianGenerator g(c, false, 5);
    const StateAccess none = [](std::vector<double>&, std::size_t) {};
    g.set(0, 1, Grid1D(std::vector<double>{0.0, 0.01}), 1, nullptr);
    g.setTime(0, none);
    std::vector<double> out(n * 64);
    for (auto _ : state) {
        g.drawPaths(out.data(), n, 0, 64, none);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_CorrelatedDraw)->Arg(1)->Arg(2)->Arg(5)->ArgName("dimension");

}  // namespace
