// Speed of the optimisation numerics at the sizes the calibrations use.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>

#include "Numerics/Optimization/ActiveSetQuadraticProgramming.h"
#include "Numerics/Optimization/Brent.h"
#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardt.h"
#include "Numerics/Optimization/LinearQuadraticProgramming.h"

namespace {

using namespace Zureduzad::Numerics::Optimization;
typedef LinearQuadraticProgramming::Matrix Matrix;
typedef std::vector<double> Vector;

// a 3-parameter decay model a exp(-k t) + c against 50 noisy observations
void BM_LevenbergMarquardtFit3x50(benchmark::State& state) {
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 0.01);
    Vector times(50), observed(50);
    for (std::size_t i = 0; i < 50; ++i) {
        times[i] = 0.1 * static_cast<double>(i);
        observed[i] = 2.5 * std::exp(-1.3 * times[i]) + 0.4 + noise(rng);
    }
    std::uint64_t evaluations = 0;
    const LevenbergMarquardt::Function model = [&](Vector& f, const Vector& x) {
        ++evaluations;
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = x[0] * std::exp(-x[1] * times[i]) + x[2] - observed[i];
    };
    LevenbergMarquardt lm;
    const LevenbergMarquardtParameter parameter;
    for (auto _ : state) {
        Vector x{1.0, 0.5, 0.0};
        benchmark::DoNotOptimize(lm.solve(x, model, 50, parameter, Vector(), Vector()));
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["evaluations"] =
        benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevenbergMarquardtFit3x50);

// A strictly convex problem of n variables with n/2 general inequality rows
// and bounds on every variable, as in a local-correlation calibration step.
struct QpProblem {
    Matrix C, A;
    Vector d, b, xl, xu;
};

QpProblem makeQp(std::size_t n) {
    std::mt19937 rng(5);
    std::normal_distribution<double> normal;
    QpProblem p;
    Matrix M(n, n);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < n; ++c) M(r, c) = normal(rng);
    p.C = boost::numeric::ublas::prod(M, boost::numeric::ublas::trans(M));
    for (std::size_t i = 0; i < n; ++i) p.C(i, i) += 1.0;
    p.d.resize(n);
    for (double& v : p.d) v = 5.0 * normal(rng);
    p.A.resize(n / 2, n);
    p.b.resize(n / 2);
    for (std::size_t r = 0; r < n / 2; ++r) {
        for (std::size_t c = 0; c < n; ++c) p.A(r, c) = normal(rng);
        p.b[r] = 1.0;
    }
    p.xl.assign(n, -1.0);
    p.xu.assign(n, 1.0);
    return p;
}

// solveNeu (dual active-set method) or solve (QL-style kernel) on the same problem
void BM_QuadraticProgramming(benchmark::State& state, bool kernel) {
    const QpProblem p = makeQp(static_cast<std::size_t>(state.range(0)));
    Vector x(p.d.size());
    const auto method = kernel ? &LinearQuadraticProgramming::solve : &LinearQuadraticProgramming::solveNeu;
    for (auto _ : state) benchmark::DoNotOptimize(method(x, p.C, p.d, p.A, p.b, p.xl, p.xu, 0, 1e-10));
}
BENCHMARK_CAPTURE(BM_QuadraticProgramming, solveNeu, false)->Arg(50);
BENCHMARK_CAPTURE(BM_QuadraticProgramming, kernel, true)->Arg(50);

// The active-set programme at the size of one local correlation step: 325
// unknowns in [0, 1.5], a Hessian with eigenvalues from 1 to 1e-7 and a
// minimum outside the box, and thousands of random rows given by their
// values (a dense product), of which a few dozen bind.
void BM_ActiveSetQuadraticProgramming(benchmark::State& state) {
    typedef ActiveSetQuadraticProgramming QP;
    const Eigen::Index n = state.range(0), rows = state.range(1);
    std::mt19937 rng(5);
    std::normal_distribution<double> normal;
    Eigen::MatrixXd Q = Eigen::MatrixXd::NullaryExpr(n, n, [&]() { return normal(rng); });
    Q = Eigen::HouseholderQR<Eigen::MatrixXd>(Q).householderQ();
    Eigen::VectorXd spectrum(n);
    for (Eigen::Index i = 0; i < n; ++i) spectrum(i) = std::pow(10.0, -7.0 * static_cast<double>(i) / static_cast<double>(n - 1));
    const Eigen::MatrixXd H = Q * spectrum.asDiagonal() * Q.transpose();
    const Eigen::VectorXd c = Eigen::VectorXd::NullaryExpr(n, [&]() { return normal(rng); });
    const Eigen::MatrixXd A = Eigen::MatrixXd::NullaryExpr(rows, n, [&]() { return normal(rng); });
    const Eigen::VectorXd b = Eigen::VectorXd::NullaryExpr(rows, [&]() { return 3.0 + std::fabs(normal(rng)); });
    const QP::Rows cuts = QP::denseRows(A, b);
    const Eigen::VectorXd lower = Eigen::VectorXd::Zero(n), upper = Eigen::VectorXd::Constant(n, 1.5);
    Eigen::VectorXd x;
    QP::Report report;
    for (auto _ : state) {
        report = QP::solve(x, H, c, lower, upper, cuts);
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["activeBounds"] = static_cast<double>(report.activeBounds);
    state.counters["activeRows"] = static_cast<double>(report.activeRows);
    state.counters["iterations"] = static_cast<double>(report.iterations);
    state.counters["passes"] = static_cast<double>(report.passes);
    state.counters["solved"] = report.status == QP::SOLVED ? 1.0 : 0.0;
}
BENCHMARK(BM_ActiveSetQuadraticProgramming)->Args({325, 10000})->Unit(benchmark::kMillisecond);

void BM_BrentImpliedLevel(benchmark::State& state) {
    const auto f = [](double s) { return std::erf(s) + 0.1 * s; };
    for (auto _ : state) {
        double root = 0.0;
        std::uint64_t nIter = 0, nEval = 0;
        benchmark::DoNotOptimize(Brent::solve(f, 1000, 0.5, 0.01, 3.5, 1e-10, root, nIter, nEval));
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_BrentImpliedLevel);

}  // namespace
