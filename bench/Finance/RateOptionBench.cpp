// A 20-year cap priced caplet by caplet: semi-annual (40 caplets) and
// quarterly (80 caplets) legs, on a flat lognormal surface and on a normal
// surface of smiles per expiry, at random strikes and on a strike sweep.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/LiborIndex.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/MarketData/CapletVolatilitySurface.h"
#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationFlat.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationTimeSlice.h"
#include "Finance/Pricing/AnalyticCapPricer.h"
#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/IrFloatLegSpecification.h"

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;

namespace {

const ptime kCapBenchDate(boost::gregorian::date(2024, 1, 15));

std::shared_ptr<const IrFloatLegSpecification> twentyYearLeg(int months) {
    const int periods = 240 / months;
    std::vector<ptime> starts, ends, resets;
    for (int k = 0; k < periods; ++k) {
        starts.push_back(kCapBenchDate + boost::gregorian::months(months * (k + 1)));
        ends.push_back(kCapBenchDate + boost::gregorian::months(months * (k + 2)));
        resets.push_back(starts.back() - boost::posix_time::hours(48));
    }
    return std::make_shared<const IrFloatLegSpecification>(std::make_shared<const ConstNotionalStructure>(1e7), resets,
                                                           starts, ends, starts, ends, ends, Currency::EUR, "EURIBOR",
                                                           "EURIBOR-FIX", DayCounter::Act360, DayCounter::Act360, 0.0);
}

struct CapBenchMarket {
    std::shared_ptr<const DiscountCurve> curve =
        std::make_shared<DiscountCurve>("EUR", kCapBenchDate, 0.03, DayCounter::Act365Fixed);
    std::shared_ptr<const LiborCurve> libor;
    std::shared_ptr<const AbstractCapletVolatilitySurface> lognormal, normal;

    CapBenchMarket() {
        auto calendar = std::make_shared<SimpleHolidayCalendar>("WEEKENDS");
        calendar->setWeekdayAsHoliday(0);
        calendar->setWeekdayAsHoliday(6);
        const auto index = std::make_shared<LiborIndex>("EURIBOR6M", Zureduzad::Utilities::Period(0, 6, 0), DayCounter::Act360,
                                                        RollConvention(RollConvention::ModifiedFollowing), 2, calendar);
        libor = std::make_shared<LiborCurve>("LIBOR", kCapBenchDate, curve, index);
        const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
        lognormal = std::make_shared<CapletVolatilitySurface>(
            "LN", kCapBenchDate, VolatilityType::LOGNORMAL, dc, libor,
            std::make_shared<RatesVolatilitySurfaceParametrizationFlat>(0.25));
        const std::vector<double> expiries{0.25, 0.5, 1, 2, 3, 5, 7, 10, 15, 20};
        const std::vector<double> moneyness{-0.02, -0.01, -0.005, 0.0, 0.005, 0.01, 0.02};
        RatesVolatilitySurfaceParametrizationTimeSlice::PointsByExpiry points(expiries.size(), moneyness), vols;
        for (std::size_t i = 0; i < expiries.size(); ++i) {
            vols.emplace_back();
            for (double m : moneyness) vols.back().push_back(0.009 + 0.0003 * i + 0.05 * m + 2.0 * m * m);
        }
        normal = std::make_shared<CapletVolatilitySurface>(
            "N", kCapBenchDate, VolatilityType::NORMAL, dc, libor,
            std::make_shared<RatesVolatilitySurfaceParametrizationTimeSlice>(VolatilityType::NORMAL, expiries, points,
                                                                             vols, "STANDARD"));
    }
};

const CapBenchMarket& capBenchMarket() {
    static const CapBenchMarket market;
    return market;
}

// Caps of one leg at the given strikes, priced one after the other.
void priceCaps(benchmark::State& state, const std::vector<double>& strikes, bool normal) {
    const CapBenchMarket& market = capBenchMarket();
    const auto leg = twentyYearLeg(static_cast<int>(state.range(0)));
    std::vector<std::shared_ptr<const CapSpecification>> caps;
    for (double k : strikes)
        caps.push_back(std::make_shared<const CapSpecification>("CAP", "", SecuritizationLevel::NONE, leg,
                                                                OptionType::Call, k, "", 0, 0));
    const auto& surface = normal ? market.normal : market.lognormal;
    std::size_t i = 0;
    for (auto _ : state) {
        PricingResults results;
        AnalyticCapPricer::price(results, kCapBenchDate, caps[i], surface, market.curve, nullptr, nullptr);
        benchmark::DoNotOptimize(results.getPrice());
        i = (i + 1) % caps.size();
    }
    state.counters["caplets"] = static_cast<double>(leg->getStartDates().size());
}

std::vector<double> randomCapStrikes() {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> strike(0.005, 0.06);
    std::vector<double> strikes(256);
    for (double& k : strikes) k = strike(rng);
    return strikes;
}

std::vector<double> capStrikeSweep() {
    std::vector<double> strikes;
    for (int k = 0; k <= 20; ++k) strikes.push_back(0.005 + 0.0025 * k);
    return strikes;
}

void BM_Cap20YLognormalRandomStrikes(benchmark::State& state) { priceCaps(state, randomCapStrikes(), false); }
void BM_Cap20YNormalRandomStrikes(benchmark::State& state) { priceCaps(state, randomCapStrikes(), true); }
void BM_Cap20YNormalStrikeSweep(benchmark::State& state) { priceCaps(state, capStrikeSweep(), true); }

}  // namespace

// The argument is the caplet period in months.
BENCHMARK(BM_Cap20YLognormalRandomStrikes)->Arg(6)->Arg(3);
BENCHMARK(BM_Cap20YNormalRandomStrikes)->Arg(6)->Arg(3);
BENCHMARK(BM_Cap20YNormalStrikeSweep)->Arg(6);
