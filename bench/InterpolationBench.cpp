// Evaluation cost of the interpolations on grids of 10, 100 and 1,000 nodes.
// Each is timed on points drawn at random inside the grid (pre-generated, so
// the generator stays out of the timed loop) and on an ascending sweep; the
// hinted forms pass their hint along the sweep. The curve case is a discount
// factor read from a 30-node log-linear curve at random times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "Numerics/Interpolation/InterpolationHagan1D.h"
#include "Numerics/Interpolation/InterpolationHagan1D_DF.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/Interpolation/InterpolationMonotoneSpline1D.h"
#include "Numerics/Interpolation/InterpolationNaturalSpline1D.h"

using namespace Zureduzad::Numerics;
using Grid::Grid1D;
namespace Ex = Extrapolation;

namespace {

// Enough points to defeat the branch predictor, few enough to stay in L1.
constexpr int nPoints = 1024;

struct Data {
    Grid1D nodes;
    std::vector<double> values;  // one per node: discount-factor-like
    std::vector<double> cells;   // one per cell
    std::vector<double> sweep;   // ascending, inside the grid
    std::vector<double> random;  // uniform inside the grid, in random order
};

// Nodes from 0 to 30, denser at the short end as on a curve.
Data makeData(int n) {
    Data d;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = 30.0 * std::pow(static_cast<double>(i) / (n - 1), 1.3);
    d.nodes = Grid1D(x);
    for (int i = 0; i < n; ++i) d.values.push_back(std::exp(-(0.01 + 0.001 * std::sin(i)) * x[i]));
    for (int i = 0; i + 1 < n; ++i) d.cells.push_back(0.02 + 0.005 * std::sin(0.7 * i));
    for (int k = 0; k < nPoints; ++k) d.sweep.push_back(x.back() * (k + 0.5) / nPoints);
    std::mt19937_64 rng(20261213u + static_cast<unsigned>(n));
    std::uniform_real_distribution<double> uniform(0.0, x.back());
    for (int k = 0; k < nPoints; ++k) d.random.push_back(uniform(rng));
    return d;
}

const std::vector<double>& pointsOf(const Data& d, benchmark::State& state) {
    return state.range(1) == 0 ? d.random : d.sweep;
}

template <class Interp>
void run(benchmark::State& state, const Interp& interp, const Data& d) {
    const std::vector<double>& points = pointsOf(d, state);
    for (auto _ : state) {
        double sum = 0.0;
        for (double x : points) sum += interp.compute(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * nPoints);
}

// eval(x, hint) with one hint carried through the points.
template <class Hint, class Eval>
void runHinted(benchmark::State& state, const Data& d, Eval eval) {
    const std::vector<double>& points = pointsOf(d, state);
    for (auto _ : state) {
        Hint hint = 0;
        double sum = 0.0;
        for (double x : points) sum += eval(x, hint);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * nPoints);
}

int nodes(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_Linear(benchmark::State& state) {
    const Data d = makeData(nodes(state));
    run(state, Interpolation::InterpolationLinear1D(d.nodes, d.values, Ex::NONE), d);
}

void BM_LinearStaticHinted(benchmark::State& state) {
    const Data d = makeData(nodes(state));
    runHinted<std::size_t>(state, d, [&d](double x, std::size_t& hint) {
        return Interpolation::InterpolationLinear1D::compute(d.nodes, d.values, x, hint);
    });
}

void BM_LinearLog(benchmark::State& state) {
    const Data d = makeData(nodes(state));
    run(state, Interpolation::InterpolationLinearLog1D(d.nodes, d.values, Ex::NONE), d);
}

void BM_Hagan(benchmark::State& state) {
    const Data d = makeData(nodes(state));
    run(state, Interpolation::InterpolationHagan1D(d.nodes, d.cells, Ex::NONE), d);
}

void BM_HaganHinted(benchmark::State& state) {
    const Data d = makeData(nodes(state));
    const Interpolation::InterpolationHagan1D h(d.nodes, d.cells, Ex::NONE);
    runHinted<int>(state, d, [&h](double x, int& hint) { return h.compute(x, &hint); });
}

void BM_HaganDF(benchmark::State& state) {
    const Data d = makeData(nodes(state));
    run(state, Interpolation::InterpolationHagan1D_DF(d.nodes, d.values, Ex::NONE), d);
}

void BM_MonotoneSpline(benchmark::State& state) {
    const Data d = makeData(nodes(state));
    run(state, Interpolation::InterpolationMonotoneSpline1D(d.nodes, d.values, Ex::NONE), d);
}

void BM_NaturalSpline(benchmark::State& state) {
    const Data d = makeData(nodes(state));
    run(state, Interpolation::InterpolationNaturalSpline1D(d.nodes, d.values, 1e100, 1e100, Ex::NONE), d);
}

// A discount factor from a 30-node log-linear curve, flat zero rate beyond
// its ends, at random times within 30 years: scalar and vector forms.
struct Curve {
    Grid1D times;
    std::vector<double> factors;
    std::vector<double> points;
};

Curve makeCurve() {
    Curve c;
    std::vector<double> t(30);
    for (int i = 0; i < 30; ++i) t[i] = 30.0 * std::pow((i + 1) / 30.0, 1.6);
    c.times = Grid1D(t);
    for (int i = 0; i < 30; ++i) c.factors.push_back(std::exp(-(0.02 + 0.01 * std::sqrt(t[i] / 30.0)) * t[i]));
    std::mt19937_64 rng(30u);
    std::uniform_real_distribution<double> uniform(t.front(), t.back());
    for (int k = 0; k < nPoints; ++k) c.points.push_back(uniform(rng));
    return c;
}

void BM_DiscountFactor30(benchmark::State& state) {
    const Curve c = makeCurve();
    const Interpolation::InterpolationLinearLog1D curve(c.times, c.factors, Ex::CONSTANT_DF);
    for (auto _ : state) {
        double sum = 0.0;
        for (double t : c.points) sum += curve.compute(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * nPoints);
}

void BM_DiscountFactor30Vector(benchmark::State& state) {
    const Curve c = makeCurve();
    const Interpolation::InterpolationLinearLog1D curve(c.times, c.factors, Ex::CONSTANT_DF);
    std::vector<double> out;
    for (auto _ : state) {
        curve.compute(out, c.points);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * nPoints);
}

// Arguments: node count; 0 for random points, 1 for the ascending sweep.
void sizesAndOrders(benchmark::internal::Benchmark* b) {
    b->ArgNames({"nodes", "sweep"});
    for (int sweep : {0, 1})
        for (int n : {10, 100, 1000}) b->Args({n, sweep});
}

}  // namespace

BENCHMARK(BM_Linear)->Apply(sizesAndOrders);
BENCHMARK(BM_LinearStaticHinted)->Apply(sizesAndOrders);
BENCHMARK(BM_LinearLog)->Apply(sizesAndOrders);
BENCHMARK(BM_Hagan)->Apply(sizesAndOrders);
BENCHMARK(BM_HaganHinted)->Apply(sizesAndOrders);
BENCHMARK(BM_HaganDF)->Apply(sizesAndOrders);
BENCHMARK(BM_MonotoneSpline)->Apply(sizesAndOrders);
BENCHMARK(BM_NaturalSpline)->Apply(sizesAndOrders);
BENCHMARK(BM_DiscountFactor30);
BENCHMARK(BM_DiscountFactor30Vector);
