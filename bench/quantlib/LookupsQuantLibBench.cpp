// Lookups side by side with QuantLib in one binary: the natural cubic spline
// (CubicNaturalSpline) and the linear interpolation (LinearInterpolation) on
// grids of 10, 100 and 1000 nodes at the same random points inside the grid,
// and the Black call price (blackFormula, its standard deviation formed from
// the same volatility and maturity) on the same random inputs. Each pair has
// one name but for Tessrin/QuantLib; bench/python/side_by_side_ratios.py runs
// the repetitions interleaved and prints the ratios of the medians. The rows
// Limit_* time what a lookup cannot do without on this machine: the locate
// alone (and a binary search over all cells), one cubic alone, and the two
// inline. Built only when CMake finds QuantLib; the library does not depend
// on it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include <ql/instruments/payoffs.hpp>
#include <ql/math/interpolations/cubicinterpolation.hpp>
#include <ql/math/interpolations/linearinterpolation.hpp>
#include <ql/pricingengines/blackformula.hpp>

#include "../Finance/BlackScholesBenchSupport.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/Interpolation/InterpolationNaturalSpline1D.h"

namespace {

namespace QL = QuantLib;
namespace Interp = Zureduzad::Numerics::Interpolation;
using Zureduzad::Numerics::Grid::CellLocator;
using Zureduzad::Numerics::Grid::Grid1D;

// Points enough that no branch predictor learns their sequence (a thousand
// repeated over and over, one of this machine's learns a good part of it and
// favours the searches that branch on the data), read in order from memory.
constexpr std::size_t kPoints = 1 << 16;

// Nodes from 0 to 30, denser at the short end as on a curve, values like
// discount factors, and random points inside the grid.
struct Table {
    std::vector<double> x, y, points;
};

Table table(std::size_t n) {
    Table t;
    for (std::size_t i = 0; i < n; ++i) {
        t.x.push_back(30.0 * std::pow(static_cast<double>(i) / static_cast<double>(n - 1), 1.3));
        t.y.push_back(std::exp(-(0.01 + 0.001 * std::sin(static_cast<double>(i))) * t.x.back()));
    }
    std::mt19937_64 rng(116 + n);
    std::uniform_real_distribution<double> inside(0.0, t.x.back());
    for (std::size_t k = 0; k < kPoints; ++k) t.points.push_back(inside(rng));
    return t;
}

std::size_t nodes(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// Sums f(point) over the random points: the lookups of one pass are
// independent, as where a pricing reads a curve at its own dates.
template <class F>
void sumOverPoints(benchmark::State& state, const std::vector<double>& points, F f) {
    for (auto _ : state) {
        double sum = 0.0;
        for (double p : points) sum += f(p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

void BM_Spline_Tessrin(benchmark::State& state) {
    const Table t = table(nodes(state));
    const Interp::InterpolationNaturalSpline1D s(t.x, t.y);
    const Interp::Interpolation1D& f = s;
    sumOverPoints(state, t.points, [&f](double p) { return f.compute(p); });
}

void BM_Spline_QuantLib(benchmark::State& state) {
    const Table t = table(nodes(state));
    const QL::CubicNaturalSpline s(t.x.begin(), t.x.end(), t.y.begin());
    sumOverPoints(state, t.points, [&s](double p) { return s(p); });
}

void BM_Linear_Tessrin(benchmark::State& state) {
    const Table t = table(nodes(state));
    const Interp::InterpolationLinear1D l(t.x, t.y);
    const Interp::Interpolation1D& f = l;
    sumOverPoints(state, t.points, [&f](double p) { return f.compute(p); });
}

void BM_Linear_QuantLib(benchmark::State& state) {
    const Table t = table(nodes(state));
    const QL::LinearInterpolation l(t.x.begin(), t.x.end(), t.y.begin());
    sumOverPoints(state, t.points, [&l](double p) { return l(p); });
}

// The bucketed locate of the lookups alone (the index summed).
void BM_Limit_Locate(benchmark::State& state) {
    const Table t = table(nodes(state));
    const CellLocator locator(t.x);
    sumOverPoints(state, t.points,
                  [&t, &locator](double p) { return static_cast<double>(locator.cell(t.x.data(), p)); });
}

// A branch-free binary search over all cells alone, for comparison.
void BM_Limit_Search(benchmark::State& state) {
    const Table t = table(nodes(state));
    const std::size_t n = t.x.size();
    sumOverPoints(state, t.points,
                  [&t, n](double p) { return static_cast<double>(Grid1D::search(t.x.data(), p, 0, n - 1)); });
}

// One cubic in Horner form on coefficients held per cell, at a cell known
// beforehand (the point's own index), without a search.
void BM_Limit_Cubic(benchmark::State& state) {
    const Table t = table(1000);
    struct Cubic {
        double x, y, b, c, d;
    };
    std::vector<Cubic> cubics;
    for (std::size_t i = 0; i < 1024; ++i) cubics.push_back({0.03 * i, 1.0, -0.01, 1e-4, -1e-6});
    std::size_t k = 0;
    sumOverPoints(state, t.points, [&cubics, &k](double p) {
        const Cubic& c = cubics[k++ & 1023];
        const double u = p - c.x;
        return c.y + u * (c.b + u * (c.c + u * c.d));
    });
}

// The locate and the cubic inline: no call, no check of the domain.
void BM_Limit_LocateAndCubic(benchmark::State& state) {
    const Table t = table(nodes(state));
    const CellLocator locator(t.x);
    struct Cubic {
        double y, b, c, d;
    };
    const std::vector<Cubic> cubics(t.x.size(), Cubic{1.0, -0.01, 1e-4, -1e-6});
    sumOverPoints(state, t.points, [&](double p) {
        const std::size_t k = locator.cell(t.x.data(), p);
        const Cubic& c = cubics[k];
        const double u = p - t.x[k];
        return c.y + u * (c.b + u * (c.c + u * c.d));
    });
}

// Random Black inputs (log-moneyness within +-1, maturities 0.01 to 10
// years, discount factors 0.5 to 1, volatilities 5% to 100%, forward 100),
// not so few that a branch predictor learns them.
constexpr std::size_t kBlackInputs = 1 << 14;

// One call an iteration, cycling through the inputs.
template <class F>
void blackCalls(benchmark::State& state, F f) {
    const BlackBench::Inputs in = BlackBench::randomInputs(kBlackInputs);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(in.strike[i], in.maturity[i], in.df[i], in.vol[i]));
        i = (i + 1) & (kBlackInputs - 1);
    }
}

void BM_BlackCall_Tessrin(benchmark::State& state) {
    blackCalls(state, [](double k, double t, double df, double vol) {
        return Zureduzad::Finance::BlackScholes::calcEuropeanCallPrice(k, t, df, 100.0, vol);
    });
}

void BM_BlackCall_QuantLib(benchmark::State& state) {
    blackCalls(state, [](double k, double t, double df, double vol) {
        return QL::blackFormula(QL::Option::Call, k, 100.0, vol * std::sqrt(t), df);
    });
}

BENCHMARK(BM_Spline_Tessrin)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Spline_QuantLib)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Linear_Tessrin)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Linear_QuantLib)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_BlackCall_Tessrin);
BENCHMARK(BM_BlackCall_QuantLib);
BENCHMARK(BM_Limit_Locate)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Limit_Search)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Limit_Cubic);
BENCHMARK(BM_Limit_LocateAndCubic)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
