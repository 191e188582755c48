// Side-by-side reference: the zero-bond options of HullWhiteZeroBondOptionRandom
// (bench/Finance/HullWhiteBench.cpp) priced by QuantLib's
// HullWhite::discountBondOption on the same log-linear curve (60 yearly
// nodes, zero rate 2 % + 0.05 % t, Act/365 Fixed), a = 0.05, sigma = 0.01,
// with the same random terms. Built only where CMake finds QuantLib.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <ql/models/shortrate/onefactormodels/hullwhite.hpp>
#include <ql/termstructures/yield/discountcurve.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>

namespace {

struct ZeroBondOption {
    double T, S, K;
    bool call;
};

struct Market {
    QuantLib::Handle<QuantLib::YieldTermStructure> curve;
    QuantLib::ext::shared_ptr<QuantLib::HullWhite> model;
    std::vector<ZeroBondOption> options;

    Market() {
        const QuantLib::Date ref(15, QuantLib::January, 2024);
        QuantLib::Settings::instance().evaluationDate() = ref;
        const QuantLib::Actual365Fixed dc;
        std::vector<QuantLib::Date> dates;
        std::vector<QuantLib::DiscountFactor> dfs;
        for (int y = 0; y <= 60; ++y) {
            dates.push_back(ref + QuantLib::Period(y, QuantLib::Years));
            const double t = dc.yearFraction(ref, dates.back());
            dfs.push_back(std::exp(-(0.02 + 0.0005 * t) * t));
        }
        curve = QuantLib::Handle<QuantLib::YieldTermStructure>(
            QuantLib::ext::make_shared<QuantLib::DiscountCurve>(dates, dfs, dc));
        model = QuantLib::ext::make_shared<QuantLib::HullWhite>(curve, 0.05, 0.01);
        std::mt19937 rng(17);
        std::uniform_real_distribution<double> expiry(0.5, 10.0), length(0.5, 20.0), moneyness(0.9, 1.1);
        for (int i = 0; i < 256; ++i) {
            ZeroBondOption o;
            o.T = expiry(rng);
            o.S = o.T + length(rng);
            o.K = moneyness(rng) * curve->discount(o.S) / curve->discount(o.T);
            o.call = i % 2 == 0;
            options.push_back(o);
        }
    }
};

void QuantLibHullWhiteZeroBondOptionRandom(benchmark::State& state) {
    static const Market market;
    std::size_t i = 0;
    for (auto _ : state) {
        const ZeroBondOption& o = market.options[i];
        benchmark::DoNotOptimize(market.model->discountBondOption(
            o.call ? QuantLib::Option::Call : QuantLib::Option::Put, o.K, o.T, o.S));
        if (++i == market.options.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QuantLibHullWhiteZeroBondOptionRandom);

}  // namespace
