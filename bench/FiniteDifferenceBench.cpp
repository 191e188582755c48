// The finite-difference engine: the tridiagonal solve that every time step
// ends with, and one backward solve of an American put.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Numerics/FiniteDifference/Pde1D.h"
#include "Numerics/LinearAlgebra/LU_Solver.h"

namespace FiniteDifferenceBenchUnit {

using namespace Zureduzad::Numerics;
using Zureduzad::Numerics::LinearAlgebra::LU_Solver;

// A diagonally dominant system of random rows, as a Crank-Nicolson step
// gives; the solve overwrites three of its vectors, so every iteration solves
// a fresh copy (the copies are timed as well and measured on their own below).
struct RandomTridiagonal {
    std::vector<double> a, b, c, d;
    explicit RandomTridiagonal(std::size_t n) : a(n), b(n), c(n), d(n) {
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> off(-1.0, 0.0), rhs(-1.0, 1.0);
        for (std::size_t i = 0; i < n; ++i) {
            a[i] = off(rng);
            c[i] = off(rng);
            b[i] = 1.0 - a[i] - c[i] + 0.01;
            d[i] = rhs(rng);
        }
    }
};

void BM_TridiagonalSolve(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const RandomTridiagonal system(n);
    std::vector<double> a, b, c, d, x(n);
    for (auto _ : state) {
        a = system.a;
        b = system.b;
        c = system.c;
        d = system.d;
        LU_Solver::solveTridiagonal(x, a, b, c, d, 0, n - 1);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_TridiagonalSolve)->Arg(200)->Arg(1000);

// The four copies alone, to subtract from the figure above.
void BM_TridiagonalCopies(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const RandomTridiagonal system(n);
    std::vector<double> a, b, c, d;
    for (auto _ : state) {
        a = system.a;
        b = system.b;
        c = system.c;
        d = system.d;
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TridiagonalCopies)->Arg(200)->Arg(1000);

void BM_TridiagonalSolveWithObstacle(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const RandomTridiagonal system(n);
    std::vector<double> a, b, c, d, x(n), g(n);
    for (std::size_t i = 0; i < n; ++i) g[i] = std::max(0.0, 0.5 - double(i) / double(n));
    for (auto _ : state) {
        a = system.a;
        b = system.b;
        c = system.c;
        d = system.d;
        benchmark::DoNotOptimize(LU_Solver::solveTridiagonalFromLeft<std::less<double> >(x, a, b, c, d, g, 0, n - 1));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_TridiagonalSolveWithObstacle)->Arg(200)->Arg(1000);

// An American put in log spot: 400 space and 200 time nodes, Crank-Nicolson
// with implicit start steps and the obstacle solve in every step.
void BM_BackwardPdeAmericanPut(benchmark::State& state) {
    const std::size_t nX = 400, nT = 201;
    const double K = 100.0, T = 1.0, r = 0.05, sigma = 0.2;
    const Grid::Grid1D t(nT, 0.0, T), x(nX, std::log(K) - 1.2, std::log(K) + 1.2);
    const LinearAlgebra::Matrix a(nT, nX, -r), b(nT, nX, r - 0.5 * sigma * sigma), c(nT, nX, 0.5 * sigma * sigma),
        e(nT, nX, 0.0);
    std::vector<double> g(nX);
    for (std::size_t j = 0; j < nX; ++j) g[j] = std::max(K - std::exp(x[j]), 0.0);
    LinearAlgebra::Matrix d(nT - 1, nX);
    for (std::size_t k = 0; k + 1 < nT; ++k) std::copy(g.begin(), g.end(), &d.data()[k * nX]);
    using FiniteDifference::BoundaryCondition1D;
    using FiniteDifference::BoundaryConditionType;
    const std::vector<BoundaryCondition1D> down(nT - 1, BoundaryCondition1D(BoundaryConditionType::Dirichlet, {g[0]}, 0));
    const std::vector<BoundaryCondition1D> up(nT - 1,
                                              BoundaryCondition1D(BoundaryConditionType::Dirichlet, {0.0}, nX - 1));
    const std::vector<FiniteDifference::LUType::Type> lu(nT - 1, FiniteDifference::LUType::AmericanPut);
    LinearAlgebra::Matrix result;
    for (auto _ : state) {
        FiniteDifference::Pde1D::BackwardPde1DSolve(result, t, x, a, b, c, d, e, g, down, up, lu, {}, 2, 0.0);
        benchmark::DoNotOptimize(result.data().begin());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(nX * (nT - 1)));
}
BENCHMARK(BM_BackwardPdeAmericanPut)->Unit(benchmark::kMicrosecond);

}  // namespace FiniteDifferenceBenchUnit
