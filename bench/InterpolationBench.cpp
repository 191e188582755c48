// Evaluation cost of the interpolations on grids of 10, 100 and 1,000 nodes,
// over an ascending sweep of points; the hinted forms pass the hint along.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Numerics/Interpolation/InterpolationHagan1D.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/Interpolation/InterpolationMonotoneSpline1D.h"
#include "Numerics/Interpolation/InterpolationNaturalSpline1D.h"

using namespace Zureduzad::Numerics;
using Grid::Grid1D;
namespace Ex = Extrapolation;

namespace {

constexpr int nPoints = 512;

struct Data {
    Grid1D nodes;
    std::vector<double> values;  // one per node: discount-factor-like
    std::vector<double> cells;   // one per cell
    std::vector<double> points;  // ascending, inside the grid
};

Data makeData(int n) {
    Data d;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = 30.0 * std::pow(static_cast<double>(i) / (n - 1), 1.3);
    d.nodes = Grid1D(x);
    for (int i = 0; i < n; ++i) d.values.push_back(std::exp(-(0.01 + 0.001 * std::sin(i)) * x[i]));
    for (int i = 0; i + 1 < n; ++i) d.cells.push_back(0.02 + 0.005 * std::sin(0.7 * i));
    for (int k = 0; k < nPoints; ++k) d.points.push_back(x.back() * (k + 0.5) / nPoints);
    return d;
}

template <class Interp>
void sweep(benchmark::State& state, const Interp& interp, const Data& d) {
    for (auto _ : state) {
        double sum = 0.0;
        for (double x : d.points) sum += interp.compute(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * nPoints);
}

// eval(x, hint) with one hint carried through each sweep.
template <class Hint, class Eval>
void hintedSweep(benchmark::State& state, const Data& d, Eval eval) {
    for (auto _ : state) {
        Hint hint = 0;
        double sum = 0.0;
        for (double x : d.points) sum += eval(x, hint);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * nPoints);
}

void BM_Linear(benchmark::State& state) {
    const Data d = makeData(static_cast<int>(state.range(0)));
    sweep(state, Interpolation::InterpolationLinear1D(d.nodes, d.values, Ex::NONE), d);
}

void BM_LinearStaticHinted(benchmark::State& state) {
    const Data d = makeData(static_cast<int>(state.range(0)));
    hintedSweep<std::size_t>(state, d, [&d](double x, std::size_t& hint) {
        return Interpolation::InterpolationLinear1D::compute(d.nodes, d.values, x, hint);
    });
}

void BM_LinearLog(benchmark::State& state) {
    const Data d = makeData(static_cast<int>(state.range(0)));
    sweep(state, Interpolation::InterpolationLinearLog1D(d.nodes, d.values, Ex::NONE), d);
}

void BM_Hagan(benchmark::State& state) {
    const Data d = makeData(static_cast<int>(state.range(0)));
    sweep(state, Interpolation::InterpolationHagan1D(d.nodes, d.cells, Ex::NONE), d);
}

void BM_HaganHinted(benchmark::State& state) {
    const Data d = makeData(static_cast<int>(state.range(0)));
    const Interpolation::InterpolationHagan1D h(d.nodes, d.cells, Ex::NONE);
    hintedSweep<int>(state, d, [&h](double x, int& hint) { return h.compute(x, &hint); });
}

void BM_MonotoneSpline(benchmark::State& state) {
    const Data d = makeData(static_cast<int>(state.range(0)));
    sweep(state, Interpolation::InterpolationMonotoneSpline1D(d.nodes, d.values, Ex::NONE), d);
}

void BM_NaturalSpline(benchmark::State& state) {
    const Data d = makeData(static_cast<int>(state.range(0)));
    sweep(state, Interpolation::InterpolationNaturalSpline1D(d.nodes, d.values, 1e100, 1e100, Ex::NONE), d);
}

}  // namespace

BENCHMARK(BM_Linear)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_LinearStaticHinted)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_LinearLog)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Hagan)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_HaganHinted)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_MonotoneSpline)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_NaturalSpline)->Arg(10)->Arg(100)->Arg(1000);
