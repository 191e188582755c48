// The American put by the local-volatility PDE beside QuantLib's
// FdBlackScholesVanillaEngine (200 time steps, 400 x-grid points, its default
// scheme) in one binary: twelve cases of spot, volatility and expiry, the
// twelve textbook cases (S 36, 40, 44, K 40, volatility 20 % and 40 %,
// expiry one and two years, r 6 %), and random inputs. Built only when CMake finds QuantLib; the library does not
// depend on it. The counter "price_diff" is the largest difference of the two
// prices over a benchmark's cases.
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <ql/exercise.hpp>
#include <ql/instruments/vanillaoption.hpp>
#include <ql/pricingengines/vanilla/fdblackscholesvanillaengine.hpp>
#include <ql/processes/blackscholesprocess.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>

#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Pricing/LocalVolPdePricer.h"

namespace LocalVolPdeVsQuantLibUnit {

namespace ql = QuantLib;
namespace tz = Zureduzad::Finance;
using boost::posix_time::ptime;

const ptime kVal = boost::posix_time::time_from_string("2024-01-02 00:00:00");
struct Inputs {
    double spot, vol, rate;
    int days;
    double strike = 100.0;
};

// Ours: the put with exercise from today to expiry.
struct Tessrin {
    std::shared_ptr<const tz::VolatilitySurface> vol;
    std::shared_ptr<const tz::DiscountCurve> dsc;
    std::shared_ptr<const tz::BarrierSpecification> spec;
    tz::PdePricingParameter param;
    tz::PricingRequest request;

    explicit Tessrin(const Inputs& in) {
        const ptime expiry = kVal + boost::gregorian::days(in.days);
        auto ir = std::make_shared<tz::DiscountCurve>("IR", kVal, in.rate, tz::DayCounter::Act365Fixed);
        auto fwd = std::make_shared<tz::EquityForwardCurve>(kVal, in.spot, ir, nullptr, nullptr, nullptr, false);
        vol = std::make_shared<tz::VolatilitySurface>("VOL", kVal, fwd, tz::DayCounter::Act365Fixed, in.vol);
        dsc = ir;
        auto put = std::make_shared<tz::PayoffStructure>(tz::OptionType::Put, in.strike);
        auto exercise = std::make_shared<tz::ExerciseSchedule>(
            std::vector<ptime>{kVal}, std::vector<ptime>{expiry}, std::vector<std::shared_ptr<tz::PayoffStructure> >{put});
        spec = std::make_shared<tz::BarrierSpecification>("PUT", "ISS", tz::SecuritizationLevel::SENIOR_UNSECURED,
                                                          tz::Currency("EUR"), "UDL", expiry, nullptr, put, 1.0,
                                                          exercise, "", 0, 0, tz::BarrierSpecification::StringMap(),
                                                          "AMERICAN_PV");
        param.nTimeStepsPerYear = 200;
        param.nSpotSteps = 400;
    }
    double price() const {
        tz::PricingResults results;
        tz::LocalVolPdePricer::price(results, kVal, spec, vol, dsc, request, param, nullptr, 0.0);
        return results.getPrice();
    }
};

// QuantLib: the same put, engine with 200 time steps and 400 x-grid points.
struct QuantLibPut {
    std::unique_ptr<ql::VanillaOption> option;

    explicit QuantLibPut(const Inputs& in) {
        const ql::Date today(2, ql::January, 2024);
        ql::Settings::instance().evaluationDate() = today;
        const ql::DayCounter dc = ql::Actual365Fixed();
        const ql::Handle<ql::Quote> spot(ext_make<ql::SimpleQuote>(in.spot));
        const ql::Handle<ql::YieldTermStructure> rate(ext_make<ql::FlatForward>(today, in.rate, dc));
        const ql::Handle<ql::YieldTermStructure> dividend(ext_make<ql::FlatForward>(today, 0.0, dc));
        const ql::Handle<ql::BlackVolTermStructure> vol(
            ext_make<ql::BlackConstantVol>(today, ql::NullCalendar(), in.vol, dc));
        auto process = ext_make<ql::BlackScholesMertonProcess>(spot, dividend, rate, vol);
        auto payoff = ext_make<ql::PlainVanillaPayoff>(ql::Option::Put, in.strike);
        auto exercise = ext_make<ql::AmericanExercise>(today, today + in.days);
        option = std::make_unique<ql::VanillaOption>(payoff, exercise);
        option->setPricingEngine(ext_make<ql::FdBlackScholesVanillaEngine>(process, 200, 400));
    }
    template <class T, class... A>
    static ql::ext::shared_ptr<T> ext_make(A&&... a) {
        return ql::ext::make_shared<T>(std::forward<A>(a)...);
    }
    double price() const {
        option->recalculate();
        return option->NPV();
    }
};

// Spots 80, 100, 120; volatilities 20 % and 40 %; expiries half a year and a year.
std::vector<Inputs> twelveCases() {
    std::vector<Inputs> cases;
    for (double spot : {80.0, 100.0, 120.0})
        for (double vol : {0.2, 0.4})
            for (int days : {182, 365}) cases.push_back(Inputs{spot, vol, 0.05, days});
    return cases;
}

// The textbook table: S 36, 40, 44 against K 40, 20 % and 40 %, one and two
// years, r 6 %.
std::vector<Inputs> textbookCases() {
    std::vector<Inputs> cases;
    for (double spot : {36.0, 40.0, 44.0})
        for (double vol : {0.2, 0.4})
            for (int days : {365, 730}) cases.push_back(Inputs{spot, vol, 0.06, days, 40.0});
    return cases;
}

// Random spots, volatilities, rates and expiries, drawn outside the timing.
std::vector<Inputs> randomCases() {
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Inputs> cases;
    for (int i = 0; i < 64; ++i)
        cases.push_back(Inputs{70.0 + 60.0 * u(rng), 0.15 + 0.3 * u(rng), 0.01 + 0.05 * u(rng),
                               static_cast<int>(180 + 185 * u(rng))});
    return cases;
}

template <class Pricer>
void runCases(benchmark::State& state, const std::vector<Inputs>& inputs, bool onePerIteration) {
    std::vector<Tessrin> ours;
    std::vector<QuantLibPut> theirs;
    double diff = 0.0;
    for (const Inputs& in : inputs) {
        ours.emplace_back(in);
        theirs.emplace_back(in);
        diff = std::max(diff, std::fabs(ours.back().price() - theirs.back().price()));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        if (onePerIteration) {
            const std::size_t k = i++ % inputs.size();
            if constexpr (std::is_same<Pricer, Tessrin>::value) {
                benchmark::DoNotOptimize(ours[k].price());
            } else {
                benchmark::DoNotOptimize(theirs[k].price());
            }
        } else {
            for (std::size_t k = 0; k < inputs.size(); ++k) {
                if constexpr (std::is_same<Pricer, Tessrin>::value) {
                    benchmark::DoNotOptimize(ours[k].price());
                } else {
                    benchmark::DoNotOptimize(theirs[k].price());
                }
            }
        }
    }
    state.counters["price_diff"] = diff;
}

void BM_AmericanPut12Cases_Tessrin(benchmark::State& state) { runCases<Tessrin>(state, twelveCases(), false); }
void BM_AmericanPut12Cases_QuantLib(benchmark::State& state) { runCases<QuantLibPut>(state, twelveCases(), false); }
void BM_AmericanPutTextbook_Tessrin(benchmark::State& state) { runCases<Tessrin>(state, textbookCases(), false); }
void BM_AmericanPutTextbook_QuantLib(benchmark::State& state) {
    runCases<QuantLibPut>(state, textbookCases(), false);
}
void BM_AmericanPutRandom_Tessrin(benchmark::State& state) { runCases<Tessrin>(state, randomCases(), true); }
void BM_AmericanPutRandom_QuantLib(benchmark::State& state) { runCases<QuantLibPut>(state, randomCases(), true); }
// One case again and again (spot 100, 20 %, one year): the fixed case.
void BM_AmericanPutFixed_Tessrin(benchmark::State& state) {
    runCases<Tessrin>(state, {Inputs{100.0, 0.2, 0.05, 365}}, true);
}
void BM_AmericanPutFixed_QuantLib(benchmark::State& state) {
    runCases<QuantLibPut>(state, {Inputs{100.0, 0.2, 0.05, 365}}, true);
}

BENCHMARK(BM_AmericanPut12Cases_Tessrin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmericanPut12Cases_QuantLib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmericanPutTextbook_Tessrin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmericanPutTextbook_QuantLib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmericanPutFixed_Tessrin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmericanPutFixed_QuantLib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmericanPutRandom_Tessrin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmericanPutRandom_QuantLib)->Unit(benchmark::kMillisecond);

}  // namespace LocalVolPdeVsQuantLibUnit
