// Correlated Gaussian draws of the constant-correlation generator beside the
// pairwise local-correlation generators (the model's and the step-wise one):
// one grid step of 10^5 basket paths through the path generator on 1, 2, 4
// and 8 worker shares for 3 and 10 constituents, and single draws at random
// moneyness values.
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/LognormalTestProcess.h"

using namespace Zureduzad::Finance::PathGeneration;
using Zureduzad::Finance::CorrelationModelConstant;
using Zureduzad::Finance::CorrelationModelLocalPairwise;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

namespace {

enum LocalCorrelationBenchKind { kConstantKind = 0, kPairwiseModelKind = 1, kStepwisePairwiseKind = 2 };

Matrix localCorrelationBenchMatrix(std::size_t n, double rho) {
    Matrix c(n, n, rho);
    for (std::size_t i = 0; i < n; ++i) c(i, i) = 1.0;
    return c;
}

const Grid1D& localCorrelationBenchMoneyness() {
    static const Grid1D grid(std::vector<double>{0.6, 0.8, 0.9, 1.0, 1.1, 1.2, 1.4});
    return grid;
}

// A function falling from 1 at low moneyness to 0.2 at high moneyness.
Matrix localCorrelationBenchFunction() {
    const std::size_t m = localCorrelationBenchMoneyness().size();
    Matrix g(m, m);
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t l = 0; l < m; ++l) g(k, l) = 1.0 - 0.8 * (k + l) / (2.0 * (m - 1));
    return g;
}

std::shared_ptr<ProcessRandomNumberGenerator> localCorrelationBenchGenerator(int kind, std::size_t n,
                                                                             std::size_t paths) {
    const Matrix base = localCorrelationBenchMatrix(n, 0.3);
    const Matrix worst = localCorrelationBenchMatrix(n, 0.8);
    if (kind == kConstantKind) return CorrelationModelConstant(base).createProcessRandomNumberGenerator(1);
    if (kind == kPairwiseModelKind) {
        std::vector<std::string> ids(n, "S");
        CorrelationModelLocalPairwise model(base, worst, ids, localCorrelationBenchMoneyness(),
                                            std::vector<double>(n, 100.0));
        model.addLocalCorrelationFunction(0.0, localCorrelationBenchFunction());
        return model.createProcessRandomNumberGenerator(1);
    }
    auto gen = std::make_shared<UniversalPairLocalCorrelationGaussianGenerator>(
        base, worst, std::vector<double>(n, 100.0), localCorrelationBenchMoneyness(), localCorrelationBenchFunction(),
        false, 1);
    gen->setPathMoneynessScales(std::make_shared<Matrix>(paths, n, 100.0));
    return gen;
}

// One grid step of all paths: one draw per path and the lognormal step.
// Arguments: generator kind, constituents, threads.
void BM_LocalCorrelationStep(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const std::size_t n = static_cast<std::size_t>(state.range(1));
    const std::size_t paths = 100000;
    Scenario s;
    s.name = "base";
    for (std::size_t i = 0; i < n; ++i) {
        auto p = std::make_shared<TessrinTest::LognormalTestProcess>(100.0, 0.02, 0.25);
        p->setRank(i);
        p->setDescriptions({"SPOT_S" + std::to_string(i)});
        s.processes.push_back(p);
    }
    s.rng = localCorrelationBenchGenerator(kind, n, paths);
    PathGeneratorParameter param;
    param.numberOfSimulations = paths;
    param.maxNumThreads = static_cast<std::uint64_t>(state.range(2));
    param.numberOfTimeStepsPerYear = 12;
    PathGenerator pg({s}, {0.0, 1.0}, param);
    const std::size_t last = pg.timeGrid().size() - 1;
    for (auto _ : state) {
        if (static_cast<std::size_t>(pg.timeIndex()) + 1 >= last) {
            state.PauseTiming();
            pg.step0();
            state.ResumeTiming();
        }
        pg.stepSingle();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths));
}
BENCHMARK(BM_LocalCorrelationStep)
    ->ArgsProduct({{kConstantKind, kPairwiseModelKind, kStepwisePairwiseKind}, {3, 10}, {1, 2, 4, 8}})
    ->ArgNames({"kind", "n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Single draws of the pairwise model's generator at random spots (moneyness
// uniform in [0.5, 1.5], so every cell of the grid and both ends are hit).
// Argument: constituents.
void BM_PairwiseDrawRandomMoneyness(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    auto gen = localCorrelationBenchGenerator(kPairwiseModelKind, n, 1);
    gen->set(0, 1, Grid1D(std::vector<double>{0.0, 0.01}), 1, nullptr);
    std::mt19937 engine(3);
    std::uniform_real_distribution<double> moneyness(50.0, 150.0);
    const std::size_t rows = 4096;
    std::vector<double> spots(rows * n);
    for (double& s : spots) s = moneyness(engine);
    std::size_t row = 0;
    const StateAccess access = [&](std::vector<double>& out, std::size_t) {
        out.assign(spots.begin() + row * n, spots.begin() + (row + 1) * n);
    };
    gen->setTime(0, access);
    std::vector<double> out(n);
    for (auto _ : state) {
        gen->draw(out.data(), 0, access);
        benchmark::DoNotOptimize(out.data());
        row = (row + 1) % rows;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PairwiseDrawRandomMoneyness)->Arg(2)->Arg(3)->Arg(5)->Arg(10)->Arg(20)->ArgName("n");

}  // namespace
