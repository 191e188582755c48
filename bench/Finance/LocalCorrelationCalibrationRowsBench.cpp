// The per-step building blocks of the local-correlation calibration on random
// paths: the index-level variance rows (buildPUandPM), the positivity
// constraint rows (buildZandMZ) and the per-path positivity check
// (computeMinimalvectors), at 10,000 and 50,000 paths for 3 and 10
// constituents, on a 25-point moneyness grid and a 400-point strike grid.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

using Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction;
using Zureduzad::Finance::PathGeneration::UniversalPairLocalCorrelationGaussianGenerator;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

namespace {

typedef UniversalPairLocalCorrelationCalibrationPricingFunction LocalCorrelationRowsBenchCalibration;

Grid1D localCorrelationRowsBenchGrid(double first, double last, std::size_t points) {
    std::vector<double> nodes(points);
    for (std::size_t k = 0; k < points; ++k) nodes[k] = first + (last - first) * k / (points - 1);
    return Grid1D(nodes);
}

// Random paths of n constituents (spot, variance, dividends) around spot 100,
// equal index weights, and a random symmetric correlation function in [0, 1.5].
struct LocalCorrelationRowsBenchInputs {
    std::size_t n;
    Matrix states, weights, A, B, g, minimalVectors;
    std::vector<double> F, dividends, indexValues, beta;
    Grid1D moneyness = localCorrelationRowsBenchGrid(0.15, 2.5, 25);
    Grid1D strikes = localCorrelationRowsBenchGrid(0.3 * 100.0, 2.0 * 100.0, 400);

    LocalCorrelationRowsBenchInputs(std::size_t paths, std::size_t constituents)
        : n(constituents),
          states(paths, 3 * constituents),
          weights(paths, constituents, 1.0 / constituents),
          A(constituents, constituents, 0.4),
          B(constituents, constituents, 1.0),
          g(25, 25),
          minimalVectors(paths, constituents),
          F(constituents, 100.0),
          dividends(constituents, 1.0),
          indexValues(paths, 0.0) {
        std::mt19937 engine(42);
        std::normal_distribution<double> normal;
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        for (std::size_t i = 0; i < n; ++i) A(i, i) = 1.0;
        for (std::size_t p = 0; p < paths; ++p)
            for (std::size_t j = 0; j < n; ++j) {
                states(p, 3 * j) = 100.0 * std::exp(0.3 * normal(engine) - 0.045);
                states(p, 3 * j + 1) = 0.04 + 0.05 * uniform(engine);
                states(p, 3 * j + 2) = 1.0;
                indexValues[p] += weights(p, j) * states(p, 3 * j);
                minimalVectors(p, j) = normal(engine);
            }
        for (std::size_t a = 0; a < 25; ++a)
            for (std::size_t b = 0; b <= a; ++b) g(a, b) = g(b, a) = 1.5 * uniform(engine);
        for (std::size_t a = 0; a < 25; ++a)
            for (std::size_t b = 0; b < 25; ++b) beta.push_back(g(a, b));
    }
};

void localCorrelationRowsBenchArguments(benchmark::internal::Benchmark* b) {
    for (int paths : {10000, 50000})
        for (int constituents : {3, 10}) b->Args({paths, constituents});
    b->Unit(benchmark::kMillisecond);
}

void BM_LocalCorrelationIndexLevelRows(benchmark::State& state) {
    const LocalCorrelationRowsBenchInputs in(state.range(0), state.range(1));
    Matrix PUA, PUB, PUD, PM;
    std::vector<double> mass;
    for (auto _ : state) {
        LocalCorrelationRowsBenchCalibration::buildPUandPM(PUA, PUB, PUD, PM, mass, in.states, in.dividends,
                                                           in.weights, in.A, in.B, in.F, in.moneyness, in.strikes,
                                                           in.indexValues);
        benchmark::DoNotOptimize(PM.data().begin());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LocalCorrelationIndexLevelRows)->Apply(localCorrelationRowsBenchArguments);

void BM_LocalCorrelationConstraintRows(benchmark::State& state) {
    const LocalCorrelationRowsBenchInputs in(state.range(0), state.range(1));
    Matrix ZAZ, ZBZ, ZZ, MZ;
    for (auto _ : state) {
        LocalCorrelationRowsBenchCalibration::buildZandMZ(ZAZ, ZBZ, ZZ, MZ, in.minimalVectors, in.states, in.A, in.B,
                                                          in.F, in.moneyness, 1);
        benchmark::DoNotOptimize(MZ.data().begin());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LocalCorrelationConstraintRows)->Apply(localCorrelationRowsBenchArguments);

void BM_LocalCorrelationMinimalVectors(benchmark::State& state) {
    const LocalCorrelationRowsBenchInputs in(state.range(0), state.range(1));
    const UniversalPairLocalCorrelationGaussianGenerator generator(in.A, in.B, in.F, in.moneyness, in.g, false, 1);
    Matrix minimal = in.minimalVectors;
    double worst = 0.0;
    for (auto _ : state) {
        worst = LocalCorrelationRowsBenchCalibration::computeMinimalvectors(minimal, in.beta, 25, in.states,
                                                                            generator, 1, "");
        benchmark::DoNotOptimize(worst);
    }
    state.counters["worst"] = worst;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LocalCorrelationMinimalVectors)->Apply(localCorrelationRowsBenchArguments);

}  // namespace
