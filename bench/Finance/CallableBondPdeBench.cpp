// The callable-bond PDE pricer on a 10-year bond with semi-annual coupons,
// callable on every coupon date after the first year: survival and
// migration methods at the default grids (60 steps a year, 200 short
// rates), random coupons and call prices, and a sweep over the grid size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/RatingTransition.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/Model/CIRModel.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/Pricing/CallableBondPdePricer.h"

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

const ptime kCbBenchVal = time_from_string("2024-01-15 00:00:00");

struct CallableBondBenchMarket {
    std::shared_ptr<const DiscountCurve> curve =
        std::make_shared<const DiscountCurve>("EUR-OIS", kCbBenchVal, 0.025, DayCounter::Act365Fixed);
    std::shared_ptr<const ShortRateModel1D> hullWhite = std::make_shared<const HullWhiteModel>(
        "HW", kCbBenchVal, 0.05, 0.01, curve, Zureduzad::Numerics::Interpolation::LINEAR);
    std::shared_ptr<const ShortRateModel1D> cir;
    std::shared_ptr<const BaseDatedCurve> recovery = std::make_shared<const DatedCurve>(
        "REC", kCbBenchVal, std::vector<ptime>{kCbBenchVal, time_from_string("2070-01-01 00:00:00")},
        std::vector<double>{0.4, 0.4}, std::make_shared<const DayCounter>(DayCounter::Act365Fixed),
        Zureduzad::Numerics::Interpolation::LINEAR, Zureduzad::Numerics::Extrapolation::NONE);
    std::shared_ptr<const SurvivalCurve> survival = std::make_shared<const SurvivalCurve>(
        "SC", kCbBenchVal, std::vector<ptime>{time_from_string("2060-01-01 00:00:00")}, std::vector<double>{0.02});
    std::shared_ptr<const Rating> rating = std::make_shared<const Rating>("R", kCbBenchVal, "BBB");
    std::shared_ptr<const RatingTransitionBase> transition;

    CallableBondBenchMarket() {
        auto p = std::make_shared<CIRParameters>();
        p->kappa_ = 0.5;
        p->theta_ = 0.04;
        p->sigma_ = 0.05;
        p->r0_ = 0.025;
        cir = std::make_shared<const CIRModel>("CIR", kCbBenchVal, p);
        const std::size_t n = RatingTransitionBase::numberOfRatings();
        Zureduzad::Numerics::LinearAlgebra::Matrix P = boost::numeric::ublas::identity_matrix<double>(n);
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // Up and down a grade at 2% each, default rising along the scale.
            P(i, n - 1) = 0.002 * static_cast<double>(i + 1);
            if (i > 0) P(i, i - 1) = 0.02;
            if (i + 2 < n) P(i, i + 1) = 0.02;
            P(i, i) = 1.0 - P(i, n - 1) - (i > 0 ? 0.02 : 0.0) - (i + 2 < n ? 0.02 : 0.0);
        }
        transition = std::make_shared<const RatingTransition>("T", kCbBenchVal, P);
    }
};

// Ten years of semi-annual coupons; callable on every coupon date after the first year.
std::shared_ptr<const CallableBondSpecification> tenYearCallable(double coupon, double callPrice) {
    BondSpecification::FixedCoupons coupons;
    std::vector<ptime> calls;
    for (int i = 1; i <= 20; ++i) {
        const ptime d = kCbBenchVal + boost::gregorian::months(6 * i);
        coupons.emplace_back(d, coupon);
        if (i > 2) calls.push_back(d);
    }
    return std::make_shared<const CallableBondSpecification>(
        "CB", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR, coupons.back().first, kCbBenchVal, 100.0,
        DayCounter::Act365Fixed, coupons, "", std::vector<ptime>(), calls, std::vector<double>(calls.size(), callPrice),
        std::vector<double>(), std::vector<double>(), std::vector<double>());
}

std::vector<std::shared_ptr<const CallableBondSpecification>> randomBonds() {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> coupon(0.0, 0.08), callPrice(0.98, 1.05);
    std::vector<std::shared_ptr<const CallableBondSpecification>> bonds;
    for (int i = 0; i < 16; ++i) bonds.push_back(tenYearCallable(coupon(rng), callPrice(rng)));
    return bonds;
}

void BM_CallableBondSurvivalRandom(benchmark::State& state) {
    const CallableBondBenchMarket m;
    const auto bonds = randomBonds();
    const std::shared_ptr<const ShortRateModel1D> model = state.range(0) == 0 ? m.hullWhite : m.cir;
    CallableBondPdePricingParameter param;
    std::size_t i = 0;
    for (auto _ : state) {
        PricingResults results;
        CallableBondPdePricer::price(results, kCbBenchVal, bonds[i++ % bonds.size()], m.curve, model, m.recovery,
                                     m.survival, PricingRequest(), param, 0.0);
        benchmark::DoNotOptimize(results.getPrice());
    }
    state.SetLabel(state.range(0) == 0 ? "Hull-White" : "CIR");
}
BENCHMARK(BM_CallableBondSurvivalRandom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CallableBondMigrationRandom(benchmark::State& state) {
    const CallableBondBenchMarket m;
    const auto bonds = randomBonds();
    CallableBondPdePricingParameter param;
    param.includeTransition = true;
    std::size_t i = 0;
    for (auto _ : state) {
        PricingResults results;
        CallableBondPdePricer::price(results, kCbBenchVal, bonds[i++ % bonds.size()], m.rating, m.curve, m.hullWhite,
                                     m.recovery, m.transition, PricingRequest(), param, 0.0);
        benchmark::DoNotOptimize(results.getPrice());
    }
}
BENCHMARK(BM_CallableBondMigrationRandom)->Unit(benchmark::kMillisecond);

// Time steps per year and short-rate nodes doubled together.
void BM_CallableBondSurvivalGridSweep(benchmark::State& state) {
    const CallableBondBenchMarket m;
    const auto bond = tenYearCallable(0.04, 1.0);
    CallableBondPdePricingParameter param;
    param.nTimeStepsPerYear = static_cast<std::size_t>(state.range(0));
    param.nSpotSteps = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        PricingResults results;
        CallableBondPdePricer::price(results, kCbBenchVal, bond, m.curve, m.hullWhite, m.recovery, m.survival,
                                     PricingRequest(), param, 0.0);
        benchmark::DoNotOptimize(results.getPrice());
    }
}
BENCHMARK(BM_CallableBondSurvivalGridSweep)
    ->Args({15, 50})
    ->Args({30, 100})
    ->Args({60, 200})
    ->Args({120, 400})
    ->Args({240, 800})
    ->Unit(benchmark::kMillisecond);

// Annual coupons over `years` years, callable at `callPrice` on the coupon
// dates from year `callFrom` to year `callTo` (none for callFrom 0).
std::shared_ptr<const CallableBondSpecification> annualBond(int years, double coupon, int callFrom = 0,
                                                            int callTo = 0, double callPrice = 1.0) {
    BondSpecification::FixedCoupons coupons;
    std::vector<ptime> calls;
    for (int y = 1; y <= years; ++y) {
        coupons.emplace_back(kCbBenchVal + boost::gregorian::years(y), coupon);
        if (callFrom > 0 && y >= callFrom && y <= callTo && y < years) calls.push_back(coupons.back().first);
    }
    return std::make_shared<const CallableBondSpecification>(
        "CB", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR, coupons.back().first, kCbBenchVal, 100.0,
        DayCounter::Act365Fixed, coupons, "", std::vector<ptime>(), calls, std::vector<double>(calls.size(), callPrice),
        std::vector<double>(), std::vector<double>(), std::vector<double>());
}

// A 30-year bond of annual 5 % coupons under CIR beyond the Feller bound
// (kappa 0.05, theta 6 %, sigma 10 %, r0 0.1 %), and a 20-year one under
// Hull-White with hazard 5 % and recovery 0.4, at the default grids (60
// steps a year, 200 short rates) times the argument.
void BM_CallableBondLongBondGrid(benchmark::State& state) {
    const CallableBondBenchMarket m;
    const bool cir = state.range(0) == 1;
    auto p = std::make_shared<CIRParameters>();
    p->kappa_ = 0.05;
    p->theta_ = 0.06;
    p->sigma_ = 0.10;
    p->r0_ = 0.001;
    const std::shared_ptr<const ShortRateModel1D> model =
        cir ? std::shared_ptr<const ShortRateModel1D>(std::make_shared<const CIRModel>("CIR", kCbBenchVal, p))
            : m.hullWhite;
    const auto survival = std::make_shared<const SurvivalCurve>(
        "SC", kCbBenchVal, std::vector<ptime>{time_from_string("2060-01-01 00:00:00")},
        std::vector<double>{cir ? 0.0 : 0.05});
    const auto bond = annualBond(cir ? 30 : 20, 0.05);
    CallableBondPdePricingParameter param;
    param.nTimeStepsPerYear = 60 * static_cast<std::size_t>(state.range(1));
    param.nSpotSteps = 200 * static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        PricingResults results;
        CallableBondPdePricer::price(results, kCbBenchVal, bond, m.curve, model, m.recovery, survival,
                                     PricingRequest(), param, 0.0);
        benchmark::DoNotOptimize(results.getPrice());
    }
    state.SetLabel(cir ? "CIR beyond Feller, 30y" : "Hull-White, hazard 5 %, 20y");
}
BENCHMARK(BM_CallableBondLongBondGrid)->ArgsProduct({{0, 1}, {1, 2, 4}})->Unit(benchmark::kMillisecond);

// The Hull-White model on the pricer's evenly spaced rate grid, for comparison.
class EvenGridHullWhite : public HullWhiteModel {
public:
    using HullWhiteModel::HullWhiteModel;
    void getPdeStateGrid(const std::shared_ptr<const DiscountCurve>&, const ptime&, double, double, std::size_t,
                         std::vector<double>& nodes) const override {
        nodes.clear();
    }
};

// Long callables under Hull-White at high variance, the survival method
// without default, against the exact-transition integrator's prices
// (bench/python/hull_white_callable_reference.py; counter "error" per 100):
// case 0 a 30-year 4 % bond callable at par every year from year 5 at (a,
// sigma) = (0.001, 2 %) on an inverted curve (forwards 5 % to 2.6 %), case 1
// the same on a negative-rate curve (forwards -0.6 % to 0.7 %), case 2 a
// 30-year zero callable at 0.48 in year 5 at a = 1e-8 on the inverted curve,
// case 3 a 40-year 3 % bond callable at par from year 3 at (0, 1.5 %) on the
// negative-rate curve. Arguments: time steps a year, short-rate nodes, the
// model's grid (0) or evenly spaced rates (1), the case.
struct HighVarianceCase {
    const double* forwards;
    int years;
    double coupon;
    int callFrom, callTo;
    double callPrice, meanReversion, volatility, reference;
};

const double kInvertedForwards[5] = {0.05, 0.042, 0.036, 0.030, 0.026};
const double kNegativeForwards[5] = {-0.006, -0.004, 0.0, 0.004, 0.007};
const HighVarianceCase kHighVarianceCases[4] = {
    {kInvertedForwards, 30, 0.04, 5, 29, 1.0, 0.001, 0.02, 72.765634},
    {kNegativeForwards, 30, 0.04, 5, 29, 1.0, 0.001, 0.02, 104.959762},
    {kInvertedForwards, 30, 0.0, 5, 5, 0.48, 1e-8, 0.02, 21.966146},
    {kNegativeForwards, 40, 0.03, 3, 39, 1.0, 0.0, 0.015, 93.693104}};

void BM_CallableBondHighVarianceGrid(benchmark::State& state) {
    const HighVarianceCase& c = kHighVarianceCases[state.range(3)];
    const int ends[5] = {2, 5, 10, 20, 40};
    std::vector<ptime> dates{kCbBenchVal};
    std::vector<double> factors{1.0};
    double integral = 0.0;
    for (int i = 0; i < 5; ++i) {
        dates.push_back(kCbBenchVal + boost::gregorian::years(ends[i]));
        integral += c.forwards[i] * DayCounter::yf_Act365Fixed(dates[dates.size() - 2], dates.back());
        factors.push_back(std::exp(-integral));
    }
    const auto curve = std::make_shared<const DiscountCurve>("EUR-OIS", kCbBenchVal, dates, factors,
                                                             DayCounter::Act365Fixed,
                                                             Zureduzad::Numerics::Interpolation::LINEARLOG);
    std::shared_ptr<const ShortRateModel1D> model;
    if (state.range(2) == 0)
        model = std::make_shared<const HullWhiteModel>("HW", kCbBenchVal, c.meanReversion, c.volatility, curve,
                                                       Zureduzad::Numerics::Interpolation::LINEAR);
    else
        model = std::make_shared<const EvenGridHullWhite>("HW", kCbBenchVal, c.meanReversion, c.volatility, curve,
                                                          Zureduzad::Numerics::Interpolation::LINEAR);
    const auto bond = annualBond(c.years, c.coupon, c.callFrom, c.callTo, c.callPrice);
    const CallableBondBenchMarket m;
    const auto noDefault = std::make_shared<const SurvivalCurve>(
        "SC0", kCbBenchVal, std::vector<ptime>{time_from_string("2070-01-01 00:00:00")}, std::vector<double>{0.0});
    CallableBondPdePricingParameter param;
    param.nTimeStepsPerYear = static_cast<std::size_t>(state.range(0));
    param.nSpotSteps = static_cast<std::size_t>(state.range(1));
    double price = 0.0;
    for (auto _ : state) {
        PricingResults results;
        CallableBondPdePricer::price(results, kCbBenchVal, bond, curve, model, m.recovery, noDefault,
                                     PricingRequest(), param, 0.0);
        price = results.getPrice();
        benchmark::DoNotOptimize(price);
    }
    state.counters["price"] = price;
    state.counters["error"] = price - c.reference;
    state.SetLabel(state.range(2) == 0 ? "model's grid" : "even grid");
}

// The default grid (60 steps a year, 200 rates), both doubled (2x, 4x), and the rate nodes alone doubled.
void highVarianceGrids(benchmark::internal::Benchmark* b) {
    for (int c = 0; c < 4; ++c)
        for (const auto& g : {std::pair<int, int>{60, 200}, {120, 400}, {240, 800}, {60, 400}, {60, 800}})
            b->Args({g.first, g.second, 0, c});
    for (const auto& g : {std::pair<int, int>{60, 200}, {120, 400}, {240, 800}}) b->Args({g.first, g.second, 1, 0});
}
BENCHMARK(BM_CallableBondHighVarianceGrid)->Apply(highVarianceGrids)->Unit(benchmark::kMillisecond);

}  // namespace
