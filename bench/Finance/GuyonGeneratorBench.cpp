// Guyon local-correlation generators: one draw of the model's generator
// (rank-one change of the base factor, O(n^2)) against one draw of the
// lambda-row generator (full Cholesky factor, O(n^3)) for 3, 10 and 30
// constituents, with random spots and lambda values; and whole simulations
// of a basket of 3 and 10 constituents under the Guyon model in the path
// generator on 1, 2, 4 and 8 worker shares (20000 paths, 9 steps).
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Finance/Model/CorrelationModelLocalGuyon.h"
#include "Finance/PathGeneration/GuyonLocalCorrelationGaussianGenerator.h"
#include "Finance/PathGeneration/GuyonLocalCorrelationGaussianGeneratorNew.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/GuyonBasketTestProcess.h"

using namespace Zureduzad::Finance::PathGeneration;
using Zureduzad::Finance::CorrelationModelLocalGuyon;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

namespace {

// n constituents with base correlation 0.5, equal weights summing to one,
// lambda between 0.3 and 1.2 on an index grid around 100.
CorrelationModelLocalGuyon guyonBenchModel(std::size_t n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> lambda(0.3, 1.2);
    Matrix table(2, 11);
    std::vector<double> index;
    for (std::size_t j = 0; j < 11; ++j) index.push_back(75.0 + 5.0 * static_cast<double>(j));
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 11; ++j) table(i, j) = lambda(rng);
    return CorrelationModelLocalGuyon(
        TessrinTest::guyonFlatCorrelation(n, 0.5), TessrinTest::guyonFlatCorrelation(n, 0.9), table, {0.0, 1.0}, index,
        "IDX", std::vector<std::string>(n, "U"), std::vector<double>(n, 1.0 / static_cast<double>(n)));
}

// 64 random state rows of n constituents (spots 70 to 130, no dividends).
std::vector<std::vector<double> > guyonBenchStates(std::size_t n) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> spot(70.0, 130.0);
    std::vector<std::vector<double> > rows(64);
    for (auto& row : rows) {
        std::vector<double> spots(n);
        for (auto& s : spots) s = spot(rng);
        row = TessrinTest::guyonStateRow(spots, {});
    }
    return rows;
}

void BM_GuyonModelGeneratorDraw(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const auto rows = guyonBenchStates(n);
    auto g = guyonBenchModel(n).createProcessRandomNumberGenerator(1)->clone();
    g->set(0, 1, Grid1D(std::vector<double>{0.0, 1.0}), 1, nullptr);
    g->setTime(0, {});
    std::size_t k = 0;
    const StateAccess access = [&rows, &k](std::vector<double>& out, std::size_t) { out = rows[k % rows.size()]; };
    std::vector<double> out(n);
    for (auto _ : state) {
        ++k;
        g->draw(out.data(), 0, access);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GuyonModelGeneratorDraw)->Arg(3)->Arg(10)->Arg(30);

void BM_GuyonLambdaRowGeneratorDraw(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const auto rows = guyonBenchStates(n);
    std::vector<double> index;
    for (std::size_t j = 0; j < 11; ++j) index.push_back(75.0 + 5.0 * static_cast<double>(j));
    GuyonLocalCorrelationGaussianGenerator g(
        TessrinTest::guyonFlatCorrelation(n, 0.5), TessrinTest::guyonFlatCorrelation(n, 0.9), Grid1D(index),
        std::make_shared<const Matrix>(1, n, 1.0 / static_cast<double>(n)), false, 1);
    Matrix row(1, 11);
    for (std::size_t j = 0; j < 11; ++j) row(0, j) = 0.3 + 0.05 * static_cast<double>(j);
    g.setG(0, row);
    g.set(0, 1, Grid1D(std::vector<double>{0.0, 1.0}), 1, nullptr);
    g.setTime(0, {});
    std::size_t k = 0;
    const StateAccess access = [&rows, &k](std::vector<double>& out, std::size_t) { out = rows[k % rows.size()]; };
    std::vector<double> out(n);
    for (auto _ : state) {
        ++k;
        g.draw(out.data(), 0, access);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GuyonLambdaRowGeneratorDraw)->Arg(3)->Arg(10)->Arg(30);

// Draws per second of a whole simulation (the basket's processes stepped
// too): args constituents, worker shares.
void BM_GuyonModelPathGenerator(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const std::uint64_t paths = 20000;
    const CorrelationModelLocalGuyon model = guyonBenchModel(n);
    PathGeneratorParameter param;
    param.numberOfSimulations = paths;
    param.maxNumThreads = static_cast<std::uint64_t>(state.range(1));
    param.numberOfTimeStepsPerYear = 1;
    std::size_t steps = 0;
    for (auto _ : state) {
        Scenario s;
        s.name = "base";
        for (std::size_t i = 0; i < n; ++i) {
            auto p = std::make_shared<TessrinTest::GuyonBasketTestProcess>(100.0, 0.25, 0.01);
            p->setRank(i);
            const std::string id = std::to_string(i);
            p->setDescriptions({"SPOT_" + id, "VARIANCE_" + id, "TOTALDIVIDEND_" + id});
            s.processes.push_back(p);
        }
        s.rng = model.createProcessRandomNumberGenerator(3);
        PathGenerator pg({s}, {0.0, 1.0}, param);
        pg.step();
        steps = pg.timeGrid().size() - 1;
        benchmark::DoNotOptimize(pg.currentState().data().begin());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths * steps));
    state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_GuyonModelPathGenerator)
    ->ArgsProduct({{3, 10}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
