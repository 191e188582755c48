#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Numerics/Integration/GaussianQuadratures.h"
#include "Numerics/LinearAlgebra/CholeskyDecomposition.h"
#include "Numerics/LinearAlgebra/LU_Solver.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/ThreadParallelization/ThreadParallelization.h"

using namespace Zureduzad::Numerics;
using namespace Zureduzad::Numerics::LinearAlgebra;

namespace {

// A job of a fixed amount of arithmetic, standing in for a range of paths.
class WorkJob : public ThreadParallelization::Job {
public:
    explicit WorkJob(int work) : work_(work) {}
    void doJob() override {
        double x = 0.0;
        for (int i = 0; i < work_; ++i) x += std::sqrt(double(i) + x * 1e-9);
        benchmark::DoNotOptimize(x);
    }

private:
    int work_;
};

// One round as the path generator runs it: a job per worker, a share of the
// work on the controlling thread, then wait. Arguments: threads, work per job.
void BM_PoolRound(benchmark::State& state) {
    const unsigned long threads = static_cast<unsigned long>(state.range(0));
    const int work = static_cast<int>(state.range(1));
    ThreadParallelization pool(threads - 1);
    std::vector<std::shared_ptr<ThreadParallelization::Job> > jobs;
    for (unsigned long i = 0; i + 1 < threads; ++i) jobs.push_back(std::make_shared<WorkJob>(work));
    WorkJob own(work);
    for (auto _ : state) {
        for (unsigned long i = 0; i + 1 < threads; ++i) pool.startJob(jobs[i], i);
        own.doJob();
        pool.wait();
    }
    state.counters["jobs/s"] =
        benchmark::Counter(double(state.iterations()) * double(threads), benchmark::Counter::kIsRate);
}

void poolArguments(benchmark::internal::Benchmark* b) {
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    for (int work : {0, 20000})
        for (int t = 1; t <= cores; t *= 2) b->Args({t, work});
}
BENCHMARK(BM_PoolRound)->Apply(poolArguments)->UseRealTime();

// The PDE time step: rebuild the diagonals and solve, as the engine does.
void BM_SolveTridiagonal(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<double> a(n), b(n), c(n), d(n), x(n);
    for (auto _ : state) {
        std::fill(a.begin(), a.end(), -0.5);
        std::fill(b.begin(), b.end(), 2.0);
        std::fill(c.begin(), c.end(), -0.5);
        std::fill(d.begin(), d.end(), 1.0);
        LU_Solver::solveTridiagonal(x, a, b, c, d, 0, n - 1);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_SolveTridiagonal)->Arg(100)->Arg(500)->Arg(2000);

void BM_SolveTridiagonalWithObstacle(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<double> a(n), b(n), c(n), d(n), x(n), g(n);
    for (std::size_t i = 0; i < n; ++i) g[i] = std::max(0.0, 1.0 - 2.0 * double(i) / double(n));
    for (auto _ : state) {
        std::fill(a.begin(), a.end(), -0.5);
        std::fill(b.begin(), b.end(), 2.0);
        std::fill(c.begin(), c.end(), -0.5);
        std::fill(d.begin(), d.end(), 0.5);
        benchmark::DoNotOptimize(
            LU_Solver::solveTridiagonalFromLeft<std::less<double> >(x, a, b, c, d, g, 0, n - 1));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_SolveTridiagonalWithObstacle)->Arg(500);

// Once per draw of the local-correlation generator.
void BM_LowerTriangularColumnMajor(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    Matrix S(n, n, 0.1);
    std::vector<double> z(n, 1.0), y(n);
    for (auto _ : state) {
        multiplyByLowerTriangularColumnMajor(y, S, z);
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_LowerTriangularColumnMajor)->Arg(5)->Arg(50);

void BM_LaguerreRule120(benchmark::State& state) {
    const GaussLaguerrePolynomial laguerre(0.0);
    for (auto _ : state) {
        GaussianQuadrature rule(120, laguerre);
        benchmark::DoNotOptimize(rule.nodes().data());
    }
}
BENCHMARK(BM_LaguerreRule120);

void BM_Cholesky(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    Matrix A(n, n, 0.3), L(n, n);
    for (std::size_t i = 0; i < n; ++i) A(i, i) = 1.0;
    for (auto _ : state) benchmark::DoNotOptimize(CholeskyDecomposition::compute(L, A));
}
BENCHMARK(BM_Cholesky)->Arg(10)->Arg(100);

}  // namespace
