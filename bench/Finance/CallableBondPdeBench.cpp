// The callable-bond PDE pricer on a 10-year bond with semi-annual coupons,
// callable on every coupon date after the first year: survival and
// migration methods at the default grids (60 steps a year, 200 short
// rates), random coupons and call prices, and a sweep over the grid size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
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
        "REC", kCbBenchVal, std::vector<ptime>{kCbBenchVal, time_from_string("2060-01-01 00:00:00")},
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

// A 30-year bond of annual 5 % coupons under CIR beyond the Feller bound
// (kappa 0.05, theta 6 %, sigma 10 %, r0 0.1 %), and a 20-year one under
// Hull-White with hazard 5 % and recovery 0.4, at the default grids (60
// steps a year, 200 short rates) times the argument.
std::shared_ptr<const CallableBondSpecification> annualBond(int years, double coupon) {
    BondSpecification::FixedCoupons coupons;
    for (int y = 1; y <= years; ++y) coupons.emplace_back(kCbBenchVal + boost::gregorian::years(y), coupon);
    return std::make_shared<const CallableBondSpecification>(
        "CB", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR, coupons.back().first, kCbBenchVal, 100.0,
        DayCounter::Act365Fixed, coupons, "", std::vector<ptime>(), std::vector<ptime>(), std::vector<double>(),
        std::vector<double>(), std::vector<double>(), std::vector<double>());
}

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
BENCHMARK(BM_CallableBondLongBondGrid)
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({0, 4})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond);

}  // namespace
