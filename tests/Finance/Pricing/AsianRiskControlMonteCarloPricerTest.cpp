// The Asian risk-control Monte Carlo pricer: its daily dates, the index roll
// against closed forms (an all-cash index grows at the money-market rate), the
// averaging, the refusals, the degenerate product against a plain simulation
// of an arithmetic Asian option, and reproducibility.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Configuration/IssuerDiscountMapping.h"
#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/Model/CIRModel.h"
#include "Finance/Model/HestonModel.h"
#include "Finance/Pricing/AsianRiskControlMonteCarloPricer.h"
#include "Finance/Pricing/AsianRiskControlPricingData.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/Black76PricingData.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/ProductPricingInformationMapping.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Pricing/AsianRiskControlTestSupport.h"
#include "support/ErrorText.h"
#include "support/ForkedChild.h"
#include "support/HeldMemory.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace AsianRiskControlMonteCarloPricerTestUnit {

using namespace Zureduzad::Finance;
using namespace TessrinTest::AsianRiskControl;
using boost::posix_time::ptime;

using Pricer = AsianRiskControlMonteCarloPricer;

double years(const ptime& from, const ptime& to) {
    return static_cast<double>((to - from).total_seconds()) / (365.0 * 86400.0);
}

PricingResults::ValueError priceOf(const std::shared_ptr<const AsianRiskControlPricingData>& d) {
    PricingResults r;
    Pricer().priceImpl(r, d);
    return r.getFull(PricingResults::PRICE, "", "");
}

TEST(AsianRiskControlMonteCarloPricer, RegisteredAndMadeByTheRegistry) {
    const auto made = BasePricer::PricerFactory::Instance().get("AsianRiskControlMonteCarloPricer");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getClassName(), "AsianRiskControlMonteCarloPricer");
    EXPECT_TRUE(dynamic_cast<Pricer*>(made->create().get()));
}

TEST(AsianRiskControlMonteCarloPricer, DailyDates) {
    struct Case {
        const char* name;
        const char* valDate;
        const char* expiry;
        std::vector<const char*> expected;
    };
    const std::vector<Case> cases = {
        {"morning valuation: 17:00 of the same day first", "2024-01-15 10:00:00", "2024-01-17 12:00:00",
         {"2024-01-15 17:00:00", "2024-01-16 17:00:00", "2024-01-17 12:00:00"}},
        {"evening valuation: 17:00 of the next day first", "2024-01-15 18:00:00", "2024-01-17 12:00:00",
         {"2024-01-16 17:00:00", "2024-01-17 12:00:00"}},
        {"valuation at 17:00 is itself the first date", "2024-01-15 17:00:00", "2024-01-16 12:00:00",
         {"2024-01-15 17:00:00", "2024-01-16 12:00:00"}},
        {"expiry at 17:00: one date, not two", "2024-01-15 10:00:00", "2024-01-16 17:00:00",
         {"2024-01-15 17:00:00", "2024-01-16 17:00:00"}},
        {"expiry before the first 17:00", "2024-01-15 10:00:00", "2024-01-15 12:00:00", {"2024-01-15 12:00:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ptime> expected;
        for (const char* e : c.expected) expected.push_back(at(e));
        EXPECT_EQ(Pricer::simulationDates(at(c.valDate), at(c.expiry)), expected);
    }
}

// An index that holds no underlying (maximal weight 0) grows by the simple
// rate of each period, DF(previous) / DF(next) - 1, so its level at t is
// currentRCI / DF(t) = currentRCI exp(r t): the money-market roll checked
// against its closed form. An excess-return index also pays 1 - rate per
// period, which leaves prod (1 - rate_k)(1 + rate_k) over the periods.
struct CashIndex {
    FlatMarket market;
    double level;
    bool excess;

    // The stepped dates: the valuation date, then the daily dates.
    std::vector<ptime> steps(const ptime& expiry) const {
        std::vector<ptime> out{market.valDate};
        for (const ptime& d : Pricer::simulationDates(market.valDate, expiry))
            if (d > market.valDate) out.push_back(d);
        return out;
    }
    // The level at a stepped date.
    double at(const ptime& date, const ptime& expiry) const {
        double v = level;
        const auto s = steps(expiry);
        for (std::size_t k = 1; k < s.size() && !(s[k] > date); ++k) {
            const double growth = std::exp(market.rate * years(s[k - 1], s[k]));
            v *= excess ? (2.0 - growth) * growth : growth;
        }
        return v;
    }
};

TEST(AsianRiskControlMonteCarloPricer, CashIndexGrowsAtThePeriodsOwnRate) {
    FlatMarket market;
    market.valDate = at("2024-01-15 10:00:00");
    const ptime expiry = at("2024-04-15 17:00:00");
    const std::vector<ptime> dates = {at("2024-01-15 17:00:00"), at("2024-02-15 17:00:00"),
                                      at("2024-03-15 17:00:00"), expiry};
    struct Case {
        const char* name;
        bool excess;
        OptionType::Type type;
        double strike;
    };
    const std::vector<Case> cases = {{"call", false, OptionType::Call, 95.0},
                                     {"put", false, OptionType::Put, 103.0},
                                     {"call on an excess-return index", true, OptionType::Call, 95.0},
                                     {"put on an excess-return index", true, OptionType::Put, 103.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CashIndex index{market, 100.0, c.excess};
        double average = 0.0;
        for (const ptime& d : dates) average += index.at(d, expiry) / dates.size();
        const double phi = c.type == OptionType::Call ? 1.0 : -1.0;
        const double expected =
            std::exp(-market.rate * years(market.valDate, expiry)) * std::max(phi * (average - c.strike), 0.0);
        ASSERT_GT(expected, 0.5);
        const auto rule = strategy(0.1, {5}, 0.0, 0.0, c.excess);
        const auto got = priceOf(pricingData(market, product(rule, expiry, c.strike, dates, c.type), 64, 0.0, 100.0));
        EXPECT_NEAR(got.first, expected, 1e-10 * expected);
        EXPECT_NEAR(got.second, 0.0, 1e-10);
    }
}

// Valued on its expiry the average is known: the price is the payoff on it,
// with no sampling error. Many paths hold no memory for it: with 1e8 paths
// under an address-space limit of 512 MiB above what the process maps, the
// 800 MB of copies of the known sum that were made failed to allocate.
TEST(AsianRiskControlMonteCarloPricer, OnItsExpiryThePriceIsThePayoffOnTheKnownAverage) {
    FlatMarket market;
    const ptime expiry = at("2024-02-15 17:00:00");
    market.valDate = expiry;
    const std::vector<ptime> dates = {at("2024-01-15 17:00:00"), at("2024-02-01 17:00:00"), expiry};
    const std::vector<double> fixings = {90.0, 110.0, 121.0};  // average 107
    const auto rule = strategy(0.1, {5, 20}, 1.0, 0.0, false);
    struct Case {
        OptionType::Type type;
        double strike, expected;
    };
    for (const Case& c : {Case{OptionType::Call, 100.0, 7.0}, Case{OptionType::Put, 110.0, 3.0},
                          Case{OptionType::Put, 100.0, 0.0}}) {
        SCOPED_TRACE(c.strike);
        auto d = pricingData(market, product(rule, expiry, c.strike, dates, c.type), 16, 1.0, 100.0);
        d->indexFixings = fixings;
        const auto got = priceOf(d);
        EXPECT_NEAR(got.first, c.expected, 1e-12);
        EXPECT_EQ(got.second, 0.0);
    }
    auto many = pricingData(market, product(rule, expiry, 100.0, dates), 100000000, 1.0, 100.0);
    many->indexFixings = fixings;
    const int code = TessrinTest::exitCodeOfChild([&] {
        struct rlimit limit;
        if (::getrlimit(RLIMIT_AS, &limit) != 0) return 2;
        const double mapped = TessrinTest::procStatusBytes("VmSize:");
        if (mapped <= 0.0) return 3;
        limit.rlim_cur = static_cast<rlim_t>(mapped) + (static_cast<rlim_t>(512) << 20);
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 4;
        const auto got = priceOf(many);
        return std::fabs(got.first - 7.0) < 1e-12 && got.second == 0.0 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

TEST(AsianRiskControlMonteCarloPricer, AveragingDates) {
    struct Case {
        const char* name;
        const char* valDate;
        std::vector<const char*> dates;  // the last is the expiry
        std::vector<double> indexFixings;
        // Per date: the index fixing at that position, or the level of the
        // stepped date named, or (empty) the level before the first step.
        std::vector<const char*> levelAt;
    };
    const std::vector<Case> cases = {
        {"a date that no stepped date hits takes the level before the next step and blocks nothing",
         "2024-01-15 18:00:00",
         {"2024-01-15 20:00:00", "2024-01-18 12:00:00", "2024-01-22 17:00:00"},
         {},
         {"", "2024-01-18 17:00:00", "2024-01-22 17:00:00"}},
        {"dates at or before the valuation date add their index fixings", "2024-01-15 10:00:00",
         {"2024-01-05 17:00:00", "2024-01-15 10:00:00", "2024-01-20 17:00:00", "2024-01-25 17:00:00"},
         {90.0, 96.0},
         {"#0", "#1", "2024-01-20 17:00:00", "2024-01-25 17:00:00"}},
        {"two dates on one day both take its close", "2024-01-15 10:00:00",
         {"2024-01-17 09:00:00", "2024-01-17 15:00:00", "2024-01-19 17:00:00"},
         {},
         {"2024-01-17 17:00:00", "2024-01-17 17:00:00", "2024-01-19 17:00:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlatMarket market;
        market.valDate = at(c.valDate);
        std::vector<ptime> dates;
        for (const char* d : c.dates) dates.push_back(at(d));
        const ptime expiry = dates.back();
        const CashIndex index{market, 100.0, false};
        double average = 0.0;
        for (const char* l : c.levelAt) {
            const std::string what = l;
            if (what.empty())
                average += index.level;
            else if (what[0] == '#')
                average += c.indexFixings[static_cast<std::size_t>(what[1] - '0')];
            else
                average += index.at(at(what), expiry);
        }
        average /= static_cast<double>(dates.size());
        const double expected = std::exp(-market.rate * years(market.valDate, expiry)) * (average - 80.0);
        auto d = pricingData(market, product(strategy(0.1, {5}, 0.0, 0.0, false), expiry, 80.0, dates), 16, 0.0,
                             100.0);
        d->indexFixings = c.indexFixings;
        EXPECT_NEAR(priceOf(d).first, expected, 1e-10 * expected);
    }
}

TEST(AsianRiskControlMonteCarloPricer, RefusesInputItCannotPrice) {
    FlatMarket market;
    market.valDate = at("2024-01-15 10:00:00");
    const ptime expiry = at("2024-02-15 17:00:00");
    const auto rule = strategy(0.1, {5, 20}, 1.0, 0.0, false);
    const auto good = [&] { return pricingData(market, product(rule, expiry, 100.0, {expiry}), 16, 1.0, 100.0); };
    struct Case {
        const char* name;
        std::function<void(AsianRiskControlPricingData&)> change;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"a model and an FX surface, before the fixings are looked at",
         [&](AsianRiskControlPricingData& d) {
             d.model = std::make_shared<HestonModel>();
             d.fxVol = market.vol();
             d.spotFixings.clear();
         },
         "Exception Quanto-feature not yet implementd for general models, use the local vol model instead."},
        {"no spot fixings", [](AsianRiskControlPricingData& d) { d.spotFixings.clear(); },
         "Exception No fixings given."},
        {"fewer returns than the longest window",
         [](AsianRiskControlPricingData& d) { d.spotFixings.resize(20); },
         "Exception The risk-control strategy's longest window of 20 returns needs 21 spot fixings, but 20 are "
         "given."},
        {"a spot fixing that is not a level", [](AsianRiskControlPricingData& d) { d.spotFixings[3] = NAN; },
         "Exception Spot fixing 3 is not a positive finite level: nan"},
        {"no averaging date",
         [&](AsianRiskControlPricingData& d) { d.spec = product(rule, expiry, 100.0, {}); },
         "Exception The specification ARC has no averaging date: the average is undefined."},
        {"a model the pricer cannot simulate", [](AsianRiskControlPricingData& d) { d.model = std::make_shared<CIRModel>(); },
         "Exception AsianRiskControlMonteCarloPricer: cannot simulate a model of type CIR; a HESTON model is needed."},
        {"a quanto correlation above 1", [](AsianRiskControlPricingData& d) { d.qtoCorr = 5.0; },
         "Exception qtoCorr lies outside [-1, 1]: 5"},
        {"no paths", [](AsianRiskControlPricingData& d) { d.param = mcParameter(0); },
         "Exception numberOfSimulations is 0: no path to average a price over."},
        // One path gave the price with a standard error of 0.
        {"one path", [](AsianRiskControlPricingData& d) { d.param = mcParameter(1); },
         "Exception numberOfSimulations is 1: one path has no standard error; at least 2 paths are needed."},
        {"an index level left unset", [](AsianRiskControlPricingData& d) { d.currentRCI = 0.0; },
         "Exception currentRCI must be the index's positive current level, is 0"},
        {"a weight that is no number", [](AsianRiskControlPricingData& d) { d.lastWeight = INFINITY; },
         "Exception lastWeight is not a finite number: inf"},
        // The strategy keeps the weight in [0, maxWeight = 1]; near 1e300 the
        // standard error overflowed to inf.
        {"a weight above the strategy's cap", [](AsianRiskControlPricingData& d) { d.lastWeight = 1e300; },
         "Exception lastWeight 1e+300 lies outside [0, 1], the weights of the risk-control strategy of ARC"},
        {"a negative weight", [](AsianRiskControlPricingData& d) { d.lastWeight = -0.1; },
         "Exception lastWeight -0.1 lies outside [0, 1], the weights of the risk-control strategy of ARC"},
        {"a past averaging date without its index fixing",
         [&](AsianRiskControlPricingData& d) {
             d.spec = product(rule, expiry, 100.0, {at("2024-01-10 17:00:00"), expiry});
         },
         "Exception 1 averaging dates lie at or before the valuation date, but 0 index fixings are given (one per "
         "such date)."},
        {"an expired product",
         [&](AsianRiskControlPricingData& d) {
             d.spec = product(rule, at("2024-01-15 09:00:00"), 100.0, {at("2024-01-15 09:00:00")});
         },
         "Exception The expiry 2024-01-15T09:00:00 of ARC lies before the valuation date "
         "2024-01-15T10:00:00."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = good();
        c.change(*d);
        PricingResults r;
        EXPECT_RAISES(Pricer().priceImpl(r, d), c.error);
        EXPECT_TRUE(r.getResults().empty());
    }
    PricingResults r;
    EXPECT_RAISES(Pricer().priceImpl(r, std::make_shared<Black76PricingData>()),
                  "Exception Pricing data does not have correct type.");
    EXPECT_RAISES(Pricer().priceImpl(r, nullptr), "Exception Pricing data does not have correct type.");
}

// The weight rule inside the simulation, on a nearly frozen underlying (no
// forward drift, volatility 1e-4) and a 5% discount curve: every simulated
// return is ~0, so the index grows by 1 + (1 - w) r per period and the
// volatility estimate of the 4-day window forgets one of the seeded squared
// returns ln(1.02)^2 per step: after step k it is sqrt(252 ln(1.02)^2 (4 - k) / 4),
// then 0 (floored), and the weight is min(1.5, 0.2 / estimate).
TEST(AsianRiskControlMonteCarloPricer, WeightFollowsTheVolatilityEstimateSeededByTheFixings) {
    FlatMarket market;
    market.valDate = at("2024-01-15 10:00:00");
    market.sigma = 1e-4;
    market.rate = 0.0;
    const ptime expiry = at("2024-01-25 17:00:00");
    auto d = pricingData(market, product(strategy(0.2, {4}, 1.5, 0.0, false), expiry, 50.0, {expiry}), 64, 0.5,
                         100.0);
    d->dsc = std::make_shared<DiscountCurve>("ARC-DSC5", market.valDate, 0.05, DayCounter::Act365Fixed);
    // The last fixing is the spot, where the first simulated return starts.
    d->spotFixings = {100.0, 102.0, 100.0, 102.0, 100.0};

    const double x = std::log(1.02) * std::log(1.02);
    std::vector<ptime> steps{market.valDate};
    for (const ptime& t : Pricer::simulationDates(market.valDate, expiry)) steps.push_back(t);
    double level = 100.0, weight = 0.5;
    for (std::size_t k = 1; k < steps.size(); ++k) {
        const double rate = std::exp(0.05 * years(steps[k - 1], steps[k])) - 1.0;
        level *= 1.0 + (1.0 - weight) * rate;
        const double left = k < 4 ? static_cast<double>(4 - k) : 0.0;
        const double estimate = std::max(std::sqrt(252.0 * x * left / 4.0), 1e-10);
        weight = std::min(1.5, 0.2 / estimate);
    }
    const double expected = std::exp(-0.05 * years(market.valDate, expiry)) * (level - 50.0);
    // With the weight left at 0.5 throughout the price would differ by ~2e-3.
    EXPECT_NEAR(priceOf(d).first, expected, 2e-5 * expected);
}

// The degenerate product: full weight, never rebalanced, no excess return.
// The index is then currentRCI S(t) / S(0), so the option is currentRCI /
// S(0) arithmetic Asian options on S, priced here by an exact lognormal
// simulation of S on the averaging dates alone.
PricingResults::ValueError plainAsian(const FlatMarket& m, const std::vector<ptime>& dates, double strike,
                                      double phi, std::size_t paths) {
    std::mt19937 engine(20240115);
    std::normal_distribution<double> normal;
    const double df = std::exp(-m.rate * years(m.valDate, dates.back()));
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t p = 0; p < paths; ++p) {
        double s = m.spot, sum = 0.0;
        ptime previous = m.valDate;
        for (const ptime& d : dates) {
            const double dt = years(previous, d);
            s *= std::exp((m.rate - 0.5 * m.sigma * m.sigma) * dt + m.sigma * std::sqrt(dt) * normal(engine));
            sum += s;
            previous = d;
        }
        const double payoff = df * std::max(phi * (sum / dates.size() - strike), 0.0);
        s1 += payoff;
        s2 += payoff * payoff;
    }
    const double mean = s1 / paths;
    return {mean, std::sqrt((s2 / paths - mean * mean) / (paths - 1))};
}

TEST(AsianRiskControlMonteCarloPricer, FullWeightWithoutRebalancingIsAnArithmeticAsian) {
    FlatMarket market;
    market.valDate = at("2024-01-15 10:00:00");
    std::vector<ptime> dates;
    for (int w = 1; w <= 6; ++w) dates.push_back(at("2024-01-15 17:00:00") + boost::gregorian::days(14 * w));
    // Target volatility far above any realised one: the rule's weight is
    // always the cap of 1.
    const auto rule = strategy(50.0, {5}, 1.0, 0.0, false);
    for (const auto type : {OptionType::Call, OptionType::Put}) {
        SCOPED_TRACE(OptionType::toString(type));
        const double phi = type == OptionType::Call ? 1.0 : -1.0;
        // currentRCI 80 on an underlying at 100: 0.8 options of strike 100.
        auto d = pricingData(market, product(rule, dates.back(), 80.0, dates, type), 20000, 1.0, 80.0);
        d->param = mcParameter(20000, 2);
        const auto got = priceOf(d);
        auto ref = plainAsian(market, dates, 100.0, phi, 200000);
        ref.first *= 0.8;
        ref.second *= 0.8;
        ASSERT_GT(got.second, 0.0);
        EXPECT_LT(got.second, 0.03 * got.first);
        EXPECT_NEAR(got.first, ref.first, 3.0 * std::hypot(got.second, ref.second))
            << "simulated " << got.first << " +- " << got.second << ", plain " << ref.first << " +- " << ref.second;
    }
}

// With a model the underlying is a Buehler layer over it. A Heston model whose
// variance stays at sigma^2 (no volatility of variance, long variance = start)
// is Black-Scholes again: the same degenerate product, the same plain Asian.
TEST(AsianRiskControlMonteCarloPricer, BuehlerOverAFrozenHestonModelIsTheSameArithmeticAsian) {
    FlatMarket market;
    market.valDate = at("2024-01-15 10:00:00");
    std::vector<ptime> dates;
    for (int w = 1; w <= 4; ++w) dates.push_back(at("2024-01-15 17:00:00") + boost::gregorian::days(21 * w));
    HestonParameters frozen;
    frozen.initialSpot = 1.0;
    frozen.shortVariance = market.sigma * market.sigma;
    frozen.longVariance = market.sigma * market.sigma;
    frozen.speedOfMeanReversion = 1.0;
    frozen.volOfVar = 1e-8;
    frozen.correlation = -0.5;
    auto d = pricingData(market, product(strategy(50.0, {5}, 1.0, 0.0, false), dates.back(), 100.0, dates), 20000,
                         1.0, 100.0);
    d->model = std::make_shared<HestonModel>("H", market.valDate, frozen);
    const auto got = priceOf(d);
    const auto ref = plainAsian(market, dates, 100.0, 1.0, 200000);
    ASSERT_GT(got.second, 0.0);
    EXPECT_NEAR(got.first, ref.first, 3.0 * std::hypot(got.second, ref.second))
        << "simulated " << got.first << " +- " << got.second << ", plain " << ref.first << " +- " << ref.second;
}

TEST(AsianRiskControlMonteCarloPricer, SameSeedAndThreadsSamePriceOtherSeedsOtherPaths) {
    FlatMarket market;
    market.valDate = at("2024-01-15 10:00:00");
    const ptime expiry = at("2024-03-15 17:00:00");
    const std::vector<ptime> dates = {at("2024-02-15 17:00:00"), expiry};
    // A rule that rebalances: the weight follows the realised volatility.
    const auto rule = strategy(0.15, {5, 20}, 1.5, 0.05, false);
    for (const std::uint64_t threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        auto d = pricingData(market, product(rule, expiry, 100.0, dates), 3001, 0.8, 100.0);
        d->param = mcParameter(3001, threads);
        const auto first = priceOf(d);
        const auto second = priceOf(d);
        EXPECT_GT(first.first, 0.0);
        EXPECT_EQ(first.first, second.first);
        EXPECT_EQ(first.second, second.second);
        // The default seed 0 draws the paths drawn before the pricer read the
        // seed (the prices recorded then); other seeds draw other paths.
        EXPECT_EQ(first.first, threads == 1 ? 2.844796874886184 : 3.0396155389615123) << std::setprecision(17)
                                                                                      << first.first;
        std::vector<double> prices{first.first};
        for (const std::uint64_t seed : {1u, 2u, 777u}) {
            auto seeded = std::make_shared<MonteCarloPricingParameter>(*d->param);
            seeded->mcParam.rngSeed = seed;
            d->param = seeded;
            const auto price = priceOf(d);
            EXPECT_EQ(priceOf(d).first, price.first) << seed;
            for (double other : prices) EXPECT_NE(price.first, other) << seed;
            EXPECT_NEAR(price.first, first.first, 3.0 * std::hypot(price.second, first.second)) << seed;
            prices.push_back(price.first);
        }
    }
}

TEST(AsianRiskControlMonteCarloPricer, FxSurfaceWithoutModelIsPriced) {
    FlatMarket market;
    market.valDate = at("2024-01-15 10:00:00");
    const ptime expiry = at("2024-02-15 17:00:00");
    auto d = pricingData(market, product(strategy(0.1, {5}, 1.0, 0.0, false), expiry, 100.0, {expiry}), 2000,
                         1.0, 100.0);
    const auto plain = priceOf(d);
    d->fxVol = market.vol();
    d->qtoCorr = -0.5;
    // A negative correlation with the FX rate lifts the quanto forward and the call.
    const auto quanto = priceOf(d);
    EXPECT_GT(quanto.first, plain.first);
}

// ---- gathering the data through the managers ----

// Spot 100 for SPX; daily histories of SPX (alternating 100 and 102) and of
// the index RCI (day of the month + 100), on every calendar day at 17:00.
class HistorySpots : public SpotInterface {
public:
    double getReferenceSpot(const std::string& udl, const ptime&) const override { return udl == "SPX" ? 100.0 : -1.0; }
    void getTimeSeries(std::vector<ptime>& dates, std::vector<double>& values, const std::string& udl,
                       const ptime& from, const ptime& to) const override {
        dates.clear();
        values.clear();
        if (udl != "SPX" && udl != "RCI") return;
        for (ptime d(from.date(), boost::posix_time::hours(17)); !(d > to); d += boost::gregorian::days(1)) {
            if (d < from) continue;
            dates.push_back(d);
            values.push_back(udl == "SPX" ? (d.date().day() % 2 ? 102.0 : 100.0) : 100.0 + d.date().day());
        }
    }
};

struct GatheringMarket {
    ptime valDate = at("2024-01-15 10:00:00");
    std::shared_ptr<InMemoryInterface> mkt = std::make_shared<InMemoryInterface>(false);
    std::shared_ptr<InMemoryInterface> env = std::make_shared<InMemoryInterface>(false);
    GatheringMarket() {
        mkt->addObject(std::make_shared<DiscountCurve>("EUR-IR", valDate, 0.03, DayCounter::Act365Fixed));
        mkt->addObject(std::make_shared<DiscountCurve>("EUR-DSC", valDate, 0.02, DayCounter::Act365Fixed));
        auto placeholder = std::make_shared<FxForwardCurve>(valDate, 1.0, nullptr, nullptr, nullptr);
        mkt->addObject(
            std::make_shared<VolatilitySurface>("SPX-VOL", valDate, placeholder, DayCounter::Act365Fixed, 0.2));
        auto equity = std::make_shared<EquityUnderlying>("SPX");
        equity->setCurrency("EUR");
        equity->irKey = "EUR-IR";
        equity->volKey = "SPX-VOL";
        env->addObject(equity);
        env->addObject(std::make_shared<IssuerDiscountMapping>("ISS:EUR:SENIOR_UNSECURED", "EUR-DSC", ""));
        env->addObject(std::make_shared<ProductPricingInformationMapping>("MonteCarloPricingParameter_DEFAULT",
                                                                          "AsianRiskControlMonteCarloPricer",
                                                                          "ASIAN_RISK_CONTROL"));
    }
};

TEST(AsianRiskControlMonteCarloPricer, GathersItsDataFromTheManagers) {
    const GatheringMarket m;
    const MarketDataManager mdm(m.mkt, m.env, std::make_shared<HistorySpots>(), m.valDate, false);
    const ParameterManager pm(nullptr, m.env);
    CalibrationStorage storage;
    const ptime expiry = at("2024-03-15 17:00:00");
    const std::vector<ptime> dates = {at("2024-01-03 17:00:00"), at("2024-01-10 12:00:00"), expiry};
    // Windows of 4 and 2 returns; the target 0.1 with factor 252.
    const auto rule = strategy(0.1, {4, 2}, 1.5, 0.0, false);
    const auto request = std::make_shared<PricingRequest>();
    const auto spec = product(rule, expiry, 100.0, dates, OptionType::Call, {{"RISK_CONTROL_INDEX", "RCI"}});
    const auto data = std::dynamic_pointer_cast<AsianRiskControlPricingData>(
        Pricer().getPricingData(storage, m.valDate, spec, mdm, pm, request));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->spec, spec);
    EXPECT_EQ(data->pricingRequest, request);
    EXPECT_EQ(data->valDate, m.valDate);
    ASSERT_TRUE(data->vol && data->dsc && data->param);
    EXPECT_FALSE(data->fxVol || data->model);
    EXPECT_DOUBLE_EQ(data->vol->calcImpliedVol(m.valDate, expiry, 1.0), 0.2);
    EXPECT_NEAR(data->dsc->value(m.valDate, at("2025-01-14 10:00:00")), std::exp(-0.02 * 365.0 / 365.0), 1e-12);
    EXPECT_EQ(data->param->getObjectId(), "MonteCarloPricingParameter_DEFAULT");
    // The last five levels up to the valuation date (10th to 14th January).
    EXPECT_EQ(data->spotFixings, (std::vector<double>{100.0, 102.0, 100.0, 102.0, 100.0}));
    // Current level from the 14th; the 3rd and the 10th are past averaging dates.
    EXPECT_EQ(data->currentRCI, 114.0);
    EXPECT_EQ(data->indexFixings, (std::vector<double>{103.0, 110.0}));
    // Every squared return is ln(1.02)^2: sigma = sqrt(252) ln 1.02, and the
    // weight is the target over it (below the cap).
    EXPECT_NEAR(data->lastWeight, 0.1 / (std::sqrt(252.0) * std::log(1.02)), 1e-12);
    data->validate();
    PricingResults results;
    Pricer().priceImpl(results, data);
    EXPECT_GT(results.getPrice(), 0.0);

    // The whole road from the specification gives the same price.
    ParameterManager mapped(nullptr, m.env);
    mapped.setPricerType("ASIAN_RISK_CONTROL", "AsianRiskControlMonteCarloPricer");
    PricingResults road;
    BasePricer::price(road, storage, m.valDate, spec, mdm, mapped, request);
    EXPECT_EQ(road.getPrice(), results.getPrice());
    EXPECT_EQ(road.insId_, "ARC");

    // Without the index's name there is no level to start from.
    const auto unnamed = product(rule, expiry, 100.0, dates);
    EXPECT_RAISES(Pricer().getPricingData(storage, m.valDate, unnamed, mdm, pm, request),
                  "Exception AsianRiskControlMonteCarloPricer::getPricingData(): ARC names no risk-control index "
                  "(description field RISK_CONTROL_INDEX), so the index's level is unknown.");
    // An index without history.
    const auto unknownIndex = product(rule, expiry, 100.0, dates, OptionType::Call, {{"RISK_CONTROL_INDEX", "X"}});
    EXPECT_RAISES(Pricer().getPricingData(storage, m.valDate, unknownIndex, mdm, pm, request),
                  "Exception AsianRiskControlMonteCarloPricer::getPricingData(): no level of the risk-control index X "
                  "up to 2024-01-15T10:00:00.");
    // Another product class.
    const auto other = std::make_shared<AsianVanillaSpecification>(
        "AV", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR, "SPX", OptionType::Call, expiry, 100.0,
        dates, AsianVanillaSpecification::AsianingType::ARITHMETIC, 1.0, "", 0, 0, BaseSpecification::StringMap());
    EXPECT_RAISES(Pricer().getPricingData(storage, m.valDate, other, mdm, pm, request),
                  "Exception AsianRiskControlMonteCarloPricer::getPricingData(): AV is a AsianVanillaSpecification, "
                  "not an AsianRiskControlSpecification.");
}

}  // namespace AsianRiskControlMonteCarloPricerTestUnit
}  // namespace
