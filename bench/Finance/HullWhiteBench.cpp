// The Hull-White calibration prices every calibration swaption once per trial
// parameter vector: a European swaption by Jamshidian's decomposition on a
// fitted constant-coefficient set, for random swaptions (expiry 1 to 10 years,
// tenor 1 to 20 years, strike 1 % to 5 %) and on a sweep of tenors; and the
// fit of a parameter set to a curve, which the calibration repeats per trial;
// zero-bond options on random terms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::gregorian::years;
using boost::posix_time::ptime;

namespace {

const ptime kRef(date(2024, 1, 15));

std::shared_ptr<const DiscountCurve> benchCurve() {
    std::vector<ptime> dates;
    std::vector<double> dfs;
    for (int y = 0; y <= 60; ++y) {
        dates.push_back(kRef + years(y));
        const double t = DayCounter::yf_Act365Fixed(kRef, dates.back());
        dfs.push_back(std::exp(-(0.02 + 0.0005 * t) * t));
    }
    return std::make_shared<DiscountCurve>("EUR", kRef, dates, dfs, DayCounter::Act365Fixed);
}

struct Swaption {
    ptime expiry;
    std::map<ptime, double> fixed;
    std::map<ptime, ptime> floating;
};

Swaption swaption(int expiryYears, int tenorYears, double strike) {
    Swaption s;
    s.expiry = kRef + years(expiryYears);
    ptime start = s.expiry;
    for (int i = 1; i <= tenorYears; ++i) {
        const ptime end = s.expiry + years(i);
        s.fixed[end] = strike * DayCounter::yf_Act365Fixed(start, end);
        s.floating[start] = end;
        start = end;
    }
    return s;
}

const HullWhiteModel& benchModel() {
    static const HullWhiteModel model("hw", kRef, 0.05, 0.01, benchCurve(), Zureduzad::Numerics::Interpolation::LINEAR);
    return model;
}

void HullWhiteSwaptionRandom(benchmark::State& state) {
    const HullWhiteModel& model = benchModel();
    const auto curve = model.getParameters()->dsc_;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> expiry(1, 10), tenor(1, 20);
    std::uniform_real_distribution<double> strike(0.01, 0.05);
    std::vector<Swaption> swaptions;
    for (int i = 0; i < 64; ++i) swaptions.push_back(swaption(expiry(rng), tenor(rng), strike(rng)));
    std::size_t i = 0;
    for (auto _ : state) {
        const Swaption& s = swaptions[i];
        benchmark::DoNotOptimize(model.calcEuropeanSwaption(s.expiry, i % 2 == 0, s.fixed, s.floating, curve));
        if (++i == swaptions.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HullWhiteSwaptionRandom);

void HullWhiteSwaptionTenorSweep(benchmark::State& state) {
    const HullWhiteModel& model = benchModel();
    const auto curve = model.getParameters()->dsc_;
    const Swaption s = swaption(5, static_cast<int>(state.range(0)), 0.03);
    for (auto _ : state) benchmark::DoNotOptimize(model.calcEuropeanSwaption(s.expiry, true, s.fixed, s.floating, curve));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HullWhiteSwaptionTenorSweep)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Arg(30);

// Zero-bond options at time 0 on random expiries (0.5 to 10 years), bond
// maturities (0.5 to 20 years after them) and strikes (0.9 to 1.1 times the
// forward bond price), calls and puts; bench/quantlib holds the same
// options priced by QuantLib's HullWhite::discountBondOption on the same curve.
struct ZeroBondOption {
    double T, S, K;
    bool call;
};

std::vector<ZeroBondOption> randomZeroBondOptions(const DiscountCurve& curve) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> expiry(0.5, 10.0), length(0.5, 20.0), moneyness(0.9, 1.1);
    const auto dc = curve.getDayCounter();
    std::vector<ZeroBondOption> options;
    for (int i = 0; i < 256; ++i) {
        ZeroBondOption o;
        o.T = expiry(rng);
        o.S = o.T + length(rng);
        o.K = moneyness(rng) * curve.value(kRef, dc, o.S) / curve.value(kRef, dc, o.T);
        o.call = i % 2 == 0;
        options.push_back(o);
    }
    return options;
}

void HullWhiteZeroBondOptionRandom(benchmark::State& state) {
    const HullWhiteModel& model = benchModel();
    const std::vector<ZeroBondOption> options = randomZeroBondOptions(*model.getParameters()->dsc_);
    std::size_t i = 0;
    for (auto _ : state) {
        const ZeroBondOption& o = options[i];
        benchmark::DoNotOptimize(model.calcZeroBondOption(o.T, o.S, o.K, o.call, 0.0, nullptr));
        if (++i == options.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HullWhiteZeroBondOptionRandom);

void HullWhiteParameterFit(benchmark::State& state) {
    const auto curve = benchCurve();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> kappa(0.01, 0.3), sigma(0.002, 0.02);
    for (auto _ : state)
        benchmark::DoNotOptimize(HullWhiteParametersConstCoeff::createFromMarketData(
            kappa(rng), sigma(rng), curve, Zureduzad::Numerics::Interpolation::LINEAR, 0.0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HullWhiteParameterFit);

}  // namespace
