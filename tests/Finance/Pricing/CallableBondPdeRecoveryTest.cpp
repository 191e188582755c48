// The recovery of the callable-bond PDE: paid at the default time, against
// the closed-form integral of the recovery leg, and refused outside [0, 1]
// wherever the sweep reads the curve.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CallableBondPdeTestSupport.h"

namespace {
namespace CallableBondPdeRecoveryTestUnit {

using namespace CallableBondPdeTest;

// An upward log-linear curve: zero rates 1 % at one year rising to 4 % at 25 years.
std::shared_ptr<const F::DiscountCurve> upwardCurve() {
    Dates dates{kCbVal};
    Doubles factors{1.0};
    for (int y : {1, 2, 5, 10, 15, 20, 25}) {
        const ptime d = kCbVal + boost::gregorian::years(y);
        dates.push_back(d);
        factors.push_back(std::exp(-(0.01 + 0.03 * (y - 1) / 24.0) * cbYf(d)));
    }
    return std::make_shared<const F::DiscountCurve>("EUR-OIS", kCbVal, dates, factors, F::DayCounter::Act365Fixed,
                                                    Zureduzad::Numerics::Interpolation::LINEARLOG);
}

std::shared_ptr<const F::BaseDatedCurve> recoveryCurve(const Dates& dates, const Doubles& values) {
    return std::make_shared<const F::DatedCurve>(
        "EUR:SENIOR_UNSECURED:Financial", kCbVal, dates, values,
        std::make_shared<const F::DayCounter>(F::DayCounter::Act365Fixed), Zureduzad::Numerics::Interpolation::LINEAR,
        Zureduzad::Numerics::Extrapolation::NONE);
}

// Annual coupons over `years` years.
std::shared_ptr<const F::CallableBondSpecification> annualBond(int years, double coupon) {
    F::BondSpecification::FixedCoupons coupons;
    for (int y = 1; y <= years; ++y) coupons.emplace_back(kCbVal + boost::gregorian::years(y), coupon);
    return std::make_shared<const F::CallableBondSpecification>(
        "CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, coupons.back().first, kCbVal, 100.0,
        F::DayCounter::Act365Fixed, coupons, "", Dates(), Dates(), Doubles(), Doubles(), Doubles(), Doubles());
}

// With deterministic hazard independent of the rates, a straight bond is
// worth its cash flows weighted by survival and discount, plus the recovery
// leg: the integral of R(t) P(t) over the default density -dS(t), here by a
// fine midpoint Stieltjes sum (error of order 1e-10 per 100).
double closedForm(const F::CallableBondSpecification& bond, const F::DiscountCurve& curve,
                  const F::SurvivalCurve& survival, const F::BaseDatedCurve& recovery) {
    const auto act365 = std::make_shared<const F::DayCounter>(F::DayCounter::Act365Fixed);
    const auto S = [&](double t) { return survival.value(kCbVal, act365, t); };
    const auto P = [&](double t) { return curve.value(kCbVal, act365, t); };
    double value = 0.0;
    for (const auto& c : bond.getCouponSchedule()) {
        const double t = cbYf(c.getPaymentDate());
        value += c.getCashflowFixedCoupon() * S(t) * P(t);
    }
    const double T = cbYf(bond.getExpiry());
    value += S(T) * P(T);
    const int n = 200000;
    double previous = 1.0;
    for (int i = 1; i <= n; ++i) {
        const double t = T * i / n, mid = T * (i - 0.5) / n;
        const double s = S(t);
        value += (previous - s) * recovery.value(kCbVal, act365, mid) * P(mid);
        previous = s;
    }
    return 100.0 * value;
}

// Ratings that stay put or default, at a constant default intensity.
std::shared_ptr<const F::RatingTransition> constantIntensity(double hazard) {
    const std::size_t n = F::RatingTransitionBase::numberOfRatings();
    Zureduzad::Numerics::LinearAlgebra::Matrix toDefault = boost::numeric::ublas::identity_matrix<double>(n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        toDefault(i, i) = std::exp(-hazard);
        toDefault(i, n - 1) = 1.0 - std::exp(-hazard);
    }
    return std::make_shared<const F::RatingTransition>("T", kCbVal, toDefault);
}

// The recovery paid at the default time, against the closed form, for a
// 20-year bond on an upward curve under Hull-White (whose discount reprices
// the curve, so what is left is the time rule of the recovery). At the
// default grid the error is within 5e-4 per 100 and falls at second order
// with the time step. Before, the recovery of a step was paid at its start,
// undiscounted: +2.3e-3 (hazard 2 %), +4.8e-3 (5 %) and +7.2e-3 (10 %) at the
// default grid, halving with each refinement. The migration method, with
// default at a constant intensity as its only move, pays it the same way.
TEST(CallableBondPdeRecovery, RecoveryPaidAtDefaultConvergesAtSecondOrder) {
    const auto curve = upwardCurve();
    const auto model = hullWhite(curve, 0.05, 0.01);
    const auto bond = annualBond(20, 0.04);
    struct Case {
        std::string what;
        std::shared_ptr<const F::SurvivalCurve> survival;
        std::shared_ptr<const F::BaseDatedCurve> recovery;
        bool migration;
    };
    const Dates steps{cbAt(2029, 1, 15), cbAt(2034, 6, 1), cbAt(2090, 1, 1)};
    const std::vector<Case> cases{
        {"hazard 2 %", flatHazard(0.02), flatRecovery(0.4), false},
        {"hazard 5 %", flatHazard(0.05), flatRecovery(0.4), false},
        {"hazard 10 %", flatHazard(0.10), flatRecovery(0.4), false},
        // Hazard stepping 2 % -> 8 % -> 3 % off the coupon dates, recovery falling from 0.5 to 0.2.
        {"stepped hazard, falling recovery",
         std::make_shared<const F::SurvivalCurve>("Financial:GER:BBB", kCbVal, steps, Doubles{0.02, 0.08, 0.03}),
         recoveryCurve({kCbVal, cbAt(2044, 1, 15), cbAt(2080, 1, 1)}, {0.5, 0.2, 0.2}), false},
        {"migration, intensity 5 %", flatHazard(0.05), flatRecovery(0.4), true},
    };
    const auto transition = constantIntensity(0.05);
    for (const auto& c : cases) {
        const double exact = closedForm(*bond, *curve, *c.survival, *c.recovery);
        std::vector<double> errors;
        for (std::size_t level : {1u, 2u, 4u}) {
            F::PricingResults results;
            const auto param = cbParameter(60 * level, 200);
            if (c.migration)
                F::CallableBondPdePricer::price(results, kCbVal, bond, std::make_shared<const F::Rating>("R", kCbVal, "A"),
                                                curve, model, c.recovery, transition, F::PricingRequest(), param, 0.0);
            else
                F::CallableBondPdePricer::price(results, kCbVal, bond, curve, model, c.recovery, c.survival,
                                                F::PricingRequest(), param, 0.0);
            errors.push_back(results.getPrice() - exact);
        }
        // The trapezoid rule's error, of the order of dt^2 / 12 times the
        // recovery leg's curvature, is some 1e-6 per 100 here; paying the
        // recovery at either end of the step, or at the wrong end's recovery
        // where it falls, leaves 1e-3.
        EXPECT_LT(std::fabs(errors[0]), 2e-5) << c.what;
        // Second order quarters the error with each refinement (the first
        // order of before halved it), up to 5e-7: the hazard's jump between
        // nodes adds a second-order term that moves with its place in its step.
        for (std::size_t i = 0; i + 1 < errors.size(); ++i)
            EXPECT_LT(std::fabs(errors[i + 1]), std::fabs(errors[i]) / 3.5 + 5e-7)
                << c.what << ": " << errors[i] << " -> " << errors[i + 1];
    }
}

// Five annual 4 % coupons, the last paid `lag` days after the maturity.
struct LatePaidBond : F::CallableBondSpecification {
    explicit LatePaidBond(int lag)
        : F::CallableBondSpecification("CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR,
                                       kCbVal + boost::gregorian::years(5), kCbVal, 100.0, F::DayCounter::Act365Fixed,
                                       coupons(), "", Dates(), Dates(), Doubles(), Doubles(), Doubles(), Doubles()) {
        F::CouponSchedule late;
        for (int y = 1; y <= 5; ++y) {
            const ptime end = kCbVal + boost::gregorian::years(y);
            late.add(kCbVal + boost::gregorian::years(y - 1), end,
                     y == 5 ? end + boost::gregorian::days(lag) : end, F::DayCounter::Act365Fixed, 0.04, 1.0);
        }
        couponSchedule_ = late;
    }
    static FixedCoupons coupons() {
        FixedCoupons c;
        for (int y = 1; y <= 5; ++y) c.emplace_back(kCbVal + boost::gregorian::years(y), 0.04);
        return c;
    }
};

// A bond whose last coupon is paid 30 days after its maturity: default after
// the redemption recovers nothing, as only that coupon is still owed. Both
// methods against the closed form (recovery up to the maturity only).
// Before, the steps after the maturity paid 0.4 of the whole notional on
// default: 69.9534 against 69.7313 per 100 here.
TEST(CallableBondPdeRecovery, NoRecoveryAfterTheRedemption) {
    const auto curve = upwardCurve();
    const auto model = hullWhite(curve, 0.05, 0.01);
    const auto bond = std::make_shared<const LatePaidBond>(30);
    ASSERT_EQ(bond->getCouponSchedule().back().getPaymentDate(), bond->getExpiry() + boost::gregorian::days(30));
    const double hazard = 0.2;
    const double exact = closedForm(*bond, *curve, *flatHazard(hazard), *flatRecovery(0.4));
    const auto transition = constantIntensity(hazard);
    F::PricingResults survival, migration;
    F::CallableBondPdePricer::price(survival, kCbVal, bond, curve, model, flatRecovery(0.4), flatHazard(hazard),
                                    F::PricingRequest(), cbParameter(), 0.0);
    F::CallableBondPdePricer::price(migration, kCbVal, bond, std::make_shared<const F::Rating>("R", kCbVal, "A"), curve,
                                    model, flatRecovery(0.4), transition, F::PricingRequest(), cbParameter(), 0.0);
    EXPECT_NEAR(survival.getPrice(), exact, 2e-5);
    EXPECT_NEAR(migration.getPrice(), exact, 2e-5);
}

// A recovery outside [0, 1] anywhere the sweep reads the curve is refused
// with the curve, date and value, also on a node between coupon dates.
// Before, only finiteness was checked: a node of 5.0 (or -3.0) between two
// coupon dates priced 93.358 (88.912) instead of refusing; 0 and 1 are valid.
TEST(CallableBondPdeRecovery, RecoveryOutsideTheUnitIntervalIsRefusedOnEveryNode) {
    const auto curve = flatCurve(0.03);
    const auto bond = fixedBond(10, 0.04);
    const Dates dates{kCbVal, cbAt(2027, 3, 1), cbAt(2027, 4, 1), cbAt(2027, 5, 1), cbAt(2080, 1, 1)};
    for (const auto& model :
         std::vector<std::shared_ptr<const F::ShortRateModel1D> >{hullWhite(curve), cir(0.03, 0.04, 0.5, 0.05)}) {
        for (double node : {5.0, -3.0, 1.0 + 1e-9}) {
            const auto recovery = recoveryCurve(dates, {0.4, 0.4, node, 0.4, 0.4});
            F::PricingResults results;
            try {
                F::CallableBondPdePricer::price(results, kCbVal, bond, curve, model, recovery, flatHazard(0.05),
                                                F::PricingRequest(), cbParameter(), 0.0);
                ADD_FAILURE() << "a recovery node of " << node << " was priced: " << results.getPrice();
            } catch (const std::exception& e) {
                const std::string what = e.what();
                EXPECT_NE(what.find("CallableBondPdePricer: the recovery "), std::string::npos) << what;
                EXPECT_NE(what.find("of curve EUR:SENIOR_UNSECURED:Financial at 2027-"), std::string::npos) << what;
                EXPECT_NE(what.find("lies outside [0, 1]"), std::string::npos) << what;
            }
            F::PricingResults migration;
            EXPECT_THROW(F::CallableBondPdePricer::price(migration, kCbVal, bond,
                                                         std::make_shared<const F::Rating>("R", kCbVal, "A"), curve,
                                                         model, recovery, noMigration(), F::PricingRequest(),
                                                         cbParameter(), 0.0),
                         std::exception)
                << node;
        }
        // The ends of the interval price, between no recovery and full recovery.
        for (double node : {0.0, 1.0}) {
            F::PricingResults results;
            F::CallableBondPdePricer::price(results, kCbVal, bond, curve, model,
                                            recoveryCurve(dates, {0.4, 0.4, node, 0.4, 0.4}), flatHazard(0.05),
                                            F::PricingRequest(), cbParameter(), 0.0);
            EXPECT_GT(results.getPrice(), survivalPrice(bond, curve, model, 0.0, 0.05, cbParameter())) << node;
            EXPECT_LT(results.getPrice(), survivalPrice(bond, curve, model, 1.0, 0.05, cbParameter())) << node;
        }
    }
}

}  // namespace CallableBondPdeRecoveryTestUnit
}  // namespace
