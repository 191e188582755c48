#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Configuration/DefaultCurrencyMapping.h"
#include "Finance/Configuration/IssuerDiscountMapping.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/BondPricer.h"
#include "Finance/Pricing/BondPricingData.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/InflationLinkedBondPricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

namespace {
namespace BondPricerTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

ptime at(const std::string& day) { return time_from_string(day + " 00:00:00"); }

const ptime kVal = at("2024-01-02");

// Act/365 Fixed year fraction, computed here from the calendar.
double years(const ptime& a, const ptime& b) { return (b - a).total_seconds() / (86400.0 * 365.0); }

// kVal moved on by whole years, and its Act/365 Fixed year fraction.
ptime yearsOn(int n) { return kVal + boost::gregorian::years(n); }
double yearsTo(int n) { return years(kVal, yearsOn(n)); }

std::shared_ptr<const DiscountCurve> flat(const std::string& id, double rate, const ptime& ref = kVal) {
    return std::make_shared<DiscountCurve>(id, ref, rate, DayCounter::Act365Fixed);
}

// Coupon k accrues from dates[k] to dates[k + 1] and is paid at its end;
// dates.front() is the issue date, dates.back() the expiry.
std::shared_ptr<const BondSpecification> fixedBond(double rate, const std::vector<ptime>& dates,
                                                   const std::vector<double>& factors = {}, double notional = 100.0,
                                                   const std::string& id = "BOND") {
    CouponSchedule s;
    for (std::size_t k = 1; k < dates.size(); ++k)
        s.add(dates[k - 1], dates[k], dates[k], DayCounter::Act365Fixed, rate, factors.empty() ? 1.0 : factors[k - 1]);
    return std::make_shared<BondSpecification>(id, "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR,
                                               dates.back(), dates.front(), notional, s.getCoupons(), 0, 0,
                                               BaseSpecification::StringMap(), "");
}

// Floating coupons on underlying udl fixed at the start of each period.
std::shared_ptr<const BondSpecification> floatingBond(const std::vector<ptime>& dates, double spread,
                                                      const std::vector<std::string>& udls) {
    CouponSchedule s;
    for (std::size_t k = 1; k < dates.size(); ++k)
        s.add(dates[k - 1], dates[k], dates[k], DayCounter::Act365Fixed, dates[k - 1], dates[k - 1], dates[k], spread,
              1e10, -1e10, udls[(k - 1) % udls.size()], 1.0);
    return std::make_shared<BondSpecification>("FRN", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR,
                                               dates.back(), dates.front(), 100.0, s.getCoupons(), 0, 0,
                                               BaseSpecification::StringMap(), udls.front());
}

const std::vector<ptime> kAnnual = {at("2023-07-01"), at("2024-07-01"), at("2025-07-01"), at("2026-07-01"),
                                    at("2027-07-01"), at("2028-07-01")};

PricingRequest everything() {
    PricingRequest r;
    r.setMacaulayDuration(true);
    r.setRho(true);
    r.setTheta(true);
    r.setYTM(true);
    r.setConvexity(true);
    return r;
}

// Flows of the 5% annual bond, derived here: 100 x 5% x accrual, redemption 100.
struct Flows {
    std::vector<double> t, c;
};
Flows textbookFlows(double rate) {
    Flows f;
    for (std::size_t k = 1; k < kAnnual.size(); ++k) {
        f.t.push_back(years(kVal, kAnnual[k]));
        f.c.push_back(100.0 * rate * years(kAnnual[k - 1], kAnnual[k]) + (k + 1 == kAnnual.size() ? 100.0 : 0.0));
    }
    return f;
}
double textbookPrice(const Flows& f, double y) {
    double p = 0.0;
    for (std::size_t i = 0; i < f.t.size(); ++i) p += f.c[i] * std::exp(-y * f.t[i]);
    return p;
}

TEST(BondPricerCashflows, FixedBulletAmortisingAndEdgeDates) {
    const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    std::vector<double> amounts, times;
    std::vector<ptime> dates;

    // Coupons first, then the redemption, both on the expiry for the last coupon.
    BondPricer::computeCashflows(amounts, times, dates, kVal, dc, fixedBond(0.05, kAnnual), nullptr, 0.0);
    ASSERT_EQ(amounts.size(), 6u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(dates[k], kAnnual[k + 1]);
        EXPECT_NEAR(amounts[k], 5.0 * years(kAnnual[k], kAnnual[k + 1]), 1e-12);
        EXPECT_NEAR(times[k], years(kVal, kAnnual[k + 1]), 1e-14);
    }
    EXPECT_EQ(dates[5], kAnnual.back());
    EXPECT_DOUBLE_EQ(amounts[5], 100.0);

    // A coupon paid on the valuation date is not a flow; one a second later is.
    BondPricer::computeCashflows(amounts, times, dates, at("2024-07-01"), dc, fixedBond(0.05, kAnnual), nullptr, 0.0);
    EXPECT_EQ(amounts.size(), 5u);
    BondPricer::computeCashflows(amounts, times, dates, at("2024-07-01") - boost::posix_time::seconds(1), dc,
                                 fixedBond(0.05, kAnnual), nullptr, 0.0);
    EXPECT_EQ(amounts.size(), 6u);

    // The factor steps from 1 to 0.5 after the second coupon.
    BondPricer::computeCashflows(amounts, times, dates, kVal, dc, fixedBond(0.04, kAnnual, {1, 1, 0.5, 0.5, 0.5}),
                                 nullptr, 0.0);
    ASSERT_EQ(amounts.size(), 7u);
    EXPECT_NEAR(amounts[2], 100 * 0.04 * 0.5 * years(kAnnual[2], kAnnual[3]), 1e-12);
    EXPECT_EQ(dates[5], kAnnual[2]);
    EXPECT_DOUBLE_EQ(amounts[5], 50.0);
    EXPECT_EQ(dates[6], kAnnual.back());
    EXPECT_DOUBLE_EQ(amounts[6], 50.0);
}

TEST(BondPricerCashflows, FloatingCouponsNeedTheirCurveAndPayThePastFixing) {
    const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    const auto frn = floatingBond(kAnnual, 0.002, {"EURIBOR"});
    std::vector<double> amounts, times;
    std::vector<ptime> dates;
    EXPECT_RAISES(BondPricer::computeCashflows(amounts, times, dates, kVal, dc, frn, nullptr, 0.0),
                  "Exception Bond has floating rate but no forward curve specified. Bond FRN pays coupons on EURIBOR: set "
                  "the fixingCurve of its pricing data to the DiscountCurve that forecasts EURIBOR (the pricing "
                  "framework takes the curve that the IrUnderlying 'EURIBOR' in the environment names)");
    const auto fwd = flat("FWD", 0.03);
    BondPricer::computeCashflows(amounts, times, dates, kVal, dc, frn, fwd, 0.025);
    ASSERT_EQ(amounts.size(), 6u);
    // Fixed on 2023-07-01, before the valuation date: past fixing plus spread.
    EXPECT_NEAR(amounts[0], 100 * (0.025 + 0.002) * years(kAnnual[0], kAnnual[1]), 1e-12);
    // Projected: simple forward rate of the curve over the period.
    const double tau = years(kAnnual[1], kAnnual[2]);
    const double fwdRate = (std::exp(0.03 * tau) - 1.0) / tau;
    EXPECT_NEAR(amounts[1], 100 * (fwdRate + 0.002) * tau, 1e-10);
}

TEST(BondPricerCashflows, EmptyFlowsPriceToZero) {
    PricingResults res;
    BondPricer::priceCashflows(res, {}, {}, {}, {}, kVal, flat("DSC", 0.03), PricingRequest(), 0.0);
    EXPECT_EQ(res.getPrice(), 0.0);
    EXPECT_RAISES_STARTING(BondPricer::priceCashflows(res, {1.0}, {}, {1.0}, {}, kVal, nullptr, PricingRequest(), 0.0),
                           "Exception BondPricer::priceCashflows: 1 amounts, 0 times");
}

// Price, yield, durations and convexity of a fixed-coupon bond on a flat
// curve against the textbook formulas of continuous compounding.
TEST(BondPricerSimpleModel, FixedCouponBondAgreesWithTextbookFormulas) {
    const double r = 0.03;
    const auto dsc = flat("DSC", r);
    PricingResults res;
    BondPricer::price(res, kVal, fixedBond(0.05, kAnnual), dsc, everything(), nullptr, 0.0);

    const Flows f = textbookFlows(0.05);
    const double P = textbookPrice(f, r);
    double sumT = 0.0, sumT2 = 0.0;
    for (std::size_t i = 0; i < f.t.size(); ++i) {
        sumT += f.t[i] * f.c[i] * std::exp(-r * f.t[i]);
        sumT2 += f.t[i] * f.t[i] * f.c[i] * std::exp(-r * f.t[i]);
    }
    EXPECT_NEAR(res.getPrice(), P, 1e-10);
    // Accrued since 2023-07-01 at 5%.
    EXPECT_NEAR(res.getCleanPrice(), P - 5.0 * years(kAnnual[0], kVal), 1e-10);
    // The curve's flat rate is the continuously compounded yield.
    EXPECT_NEAR(res.getYTM(), r, 1e-7);
    EXPECT_NEAR(res.getMacaulayDuration(), sumT / P, 1e-10);
    // Under continuous compounding modified duration equals Macaulay duration:
    // -dP/dy / P by central differences of the price in the yield.
    const double h = 1e-5;
    const double modified = (textbookPrice(f, r - h) - textbookPrice(f, r + h)) / (2 * h * P);
    EXPECT_NEAR(res.getMacaulayDuration(), modified, 1e-8);
    // The pricer's CONVEXITY is the second derivative in the yield, not divided by the price.
    const double secondDerivative = (textbookPrice(f, r - h) - 2 * P + textbookPrice(f, r + h)) / (h * h);
    EXPECT_NEAR(res.getConvexity(), sumT2, 1e-9);
    EXPECT_NEAR(res.getConvexity() / P, secondDerivative / P, 1e-3);
    // RHO: negative, in currency, under the curve's id; THETA: P - P / D(1 day).
    EXPECT_NEAR(res.getRho("DSC"), -sumT, 1e-10);
    EXPECT_NEAR(res.getTheta(), P - P / std::exp(-r / 365.0), 1e-10);
    EXPECT_LT(res.getTheta(), 0.0);
}

TEST(BondPricerSimpleModel, OneRemainingCouponYieldsTheCurveRate) {
    const std::vector<ptime> dates = {at("2023-03-01"), at("2024-03-01")};
    PricingResults res;
    BondPricer::price(res, kVal, fixedBond(0.04, dates, {}, 1000.0), flat("DSC", 0.021), everything(), nullptr, 0.0);
    EXPECT_NEAR(res.getYTM(), 0.021, 1e-7);
    EXPECT_NEAR(res.getMacaulayDuration(), years(kVal, dates[1]), 1e-12);
}

TEST(BondPricerSimpleModel, MissingInputsRaise) {
    PricingResults res;
    const auto bond = fixedBond(0.05, kAnnual);
    EXPECT_RAISES(BondPricer::price(res, kVal, nullptr, flat("DSC", 0.03), PricingRequest(), nullptr, 0.0),
                  "Exception BondPricer::price(): Null Pointer for BondSpecification - don't know what to calculate!");
    EXPECT_RAISES(BondPricer::price(res, kVal, bond, nullptr, PricingRequest(), nullptr, 0.0),
                  "Exception BondPricer::price(): Null Pointer for DiscountCurve - don't know how to calculate!");
    // Data set up by hand: an unset valuation date or a past fixing that is not a number.
    EXPECT_RAISES(BondPricer::price(res, ptime(), bond, flat("DSC", 0.03), PricingRequest(), nullptr, 0.0),
                  "Exception BondPricer::price(): the valuation date must be set.");
    EXPECT_RAISES_STARTING(BondPricer::price(res, kVal, bond, flat("DSC", 0.03), PricingRequest(), nullptr, std::nan("")),
                           "Exception BondPricer::price(): the past fixing must be finite");
}

TEST(BondPricerYield, OutOfBracketAndNonConvergenceRaiseInsteadOfReturningZero) {
    const Flows f = textbookFlows(0.05);
    const double P = textbookPrice(f, 0.03);
    EXPECT_NEAR(BondPricer::computeYTM(f.c, f.t, P, 1000), 0.03, 1e-7);
    EXPECT_RAISES_STARTING(BondPricer::computeYTM(f.c, f.t, 1e6, 1000),
                           "Exception Error: function values at interval boundaries must have different sign");
    // Two iterations do not reach the tolerance: an error, never a yield of 0.
    EXPECT_RAISES_STARTING(BondPricer::computeYTM(f.c, f.t, P, 2),
                           "Exception BondPricer: the yield to maturity search did not converge within 2 iterations");
    EXPECT_RAISES_STARTING(BondPricer::computeYTM(f.c, f.t, std::nan(""), 1000),
                           "Exception BondPricer: the target price of the yield to maturity must be finite");
}

TEST(BondPricerZSpread, ZeroSpreadReproducesTheCurvePriceAndShiftsAreFound) {
    const auto bond = fixedBond(0.05, kAnnual);
    const auto dsc = flat("DSC", 0.03);
    PricingResults res;
    BondPricer::price(res, kVal, bond, dsc, PricingRequest(), nullptr, 0.0);
    EXPECT_NEAR(BondPricer::computeZSpread(kVal, bond, dsc, res.getCleanPrice()), 0.0, 1e-7);
    EXPECT_NEAR(BondPricer::computeZSpread(kVal, bond, dsc, res.getPrice(), false), 0.0, 1e-7);
    // The price on a curve 150bp higher is matched by a z-spread of 150bp.
    const Flows f = textbookFlows(0.05);
    EXPECT_NEAR(BondPricer::computeZSpread(kVal, bond, dsc, textbookPrice(f, 0.045), false), 0.015, 1e-7);
    EXPECT_NEAR(priceFunction(0.015, kVal, bond, dsc, false), textbookPrice(f, 0.045), 1e-9);

    EXPECT_RAISES_STARTING(BondPricer::computeZSpread(kVal, bond, dsc, 1e6),
                           "Exception Error: function values at interval boundaries must have different sign");
    EXPECT_RAISES_STARTING(BondPricer::computeZSpread(kVal, bond, dsc, res.getPrice(), false, 2),
                           "Exception BondPricer: the z-spread search did not converge within 2 iterations");
    EXPECT_RAISES(BondPricer::computeZSpread(kVal, floatingBond(kAnnual, 0.0, {"EURIBOR"}), dsc, 100.0),
                  "Exception Bond has floating rate but no forward curve specified. Bond FRN pays coupons on EURIBOR: set "
                  "the fixingCurve of its pricing data to the DiscountCurve that forecasts EURIBOR (the pricing "
                  "framework takes the curve that the IrUnderlying 'EURIBOR' in the environment names)");
}

// -- JLT credit model --

std::shared_ptr<const SurvivalCurve> flatHazard(double lambda) {
    return std::make_shared<SurvivalCurve>("SC", kVal, std::vector<ptime>{kVal, at("2074-01-02")},
                                           std::vector<double>{lambda, lambda});
}
std::shared_ptr<const BaseDatedCurve> flatRecovery(double rate, const ptime& ref = kVal) {
    return std::make_shared<DatedCurve>("REC", ref, std::vector<ptime>{ref, at("2074-01-02")},
                                        std::vector<double>{rate, rate},
                                        std::make_shared<const DayCounter>(DayCounter::Act365Fixed),
                                        Zureduzad::Numerics::Interpolation::LINEAR,
                                        Zureduzad::Numerics::Extrapolation::CONSTANT);
}

TEST(BondPricerJlt, ZeroHazardReducesToDiscounting) {
    const auto bond = fixedBond(0.05, kAnnual, {1, 1, 0.5, 0.5, 0.5});
    const auto dsc = flat("RF", 0.03);
    PricingRequest req;
    req.setMacaulayDuration(true);
    req.setRho(true);
    PricingResults jlt, simple;
    BondPricer::price(jlt, kVal, bond, dsc, flatHazard(0.0), flatRecovery(0.4), req);
    BondPricer::price(simple, kVal, bond, dsc, req, nullptr, 0.0);
    EXPECT_NEAR(jlt.getPrice(), simple.getPrice(), 1e-10);
    EXPECT_NEAR(jlt.getCleanPrice(), simple.getCleanPrice(), 1e-10);
    EXPECT_NEAR(jlt.getMacaulayDuration(), simple.getMacaulayDuration(), 1e-12);
    // RHO of the JLT model: positive and per unit of notional; simple model: negative, in currency.
    EXPECT_GT(jlt.getRho("RF"), 0.0);
    EXPECT_NEAR(jlt.getRho("RF") * 100.0, -simple.getRho("RF"), 1e-9);
}

TEST(BondPricerJlt, HazardWithoutRecoveryIsDiscountingAtTheCreditAdjustedRate) {
    const auto bond = fixedBond(0.05, kAnnual);
    PricingResults jlt;
    BondPricer::price(jlt, kVal, bond, flat("RF", 0.03), flatHazard(0.02), flatRecovery(0.0), PricingRequest());
    EXPECT_NEAR(jlt.getPrice(), textbookPrice(textbookFlows(0.05), 0.05), 1e-10);
    // With recovery the price rises by a positive recovery leg.
    PricingResults withRecovery;
    BondPricer::price(withRecovery, kVal, bond, flat("RF", 0.03), flatHazard(0.02), flatRecovery(0.4),
                      PricingRequest());
    EXPECT_GT(withRecovery.getPrice(), jlt.getPrice());
    double W = 0.0;
    const double leg = BondPricer::computeDefaultPV(kVal, kAnnual.back(), flat("RF", 0.03), flatHazard(0.02),
                                                    flatRecovery(0.4), bond->getSchedule(), W);
    EXPECT_NEAR(withRecovery.getPrice() - jlt.getPrice(), 100.0 * leg, 1e-10);
    // Roughly R x (1 - S(T)) discounted to the middle of the life.
    const double T = years(kVal, kAnnual.back());
    EXPECT_NEAR(leg, 0.4 * (1 - std::exp(-0.02 * T)) * std::exp(-0.03 * T / 2), 2e-3);
}

TEST(BondPricerJlt, DefaultOnTheFirstMonthPaysTheFirstRecoveryTerm) {
    // Survival falls from 1 to (practically) 0 over the first grid month.
    const ptime g1 = at("2024-02-02");
    const double lambda = 50.0 / years(kVal, g1);
    const auto sc = std::make_shared<SurvivalCurve>("SC", kVal, std::vector<ptime>{kVal, at("2074-01-02")},
                                                    std::vector<double>{lambda, lambda});
    const auto dsc = flat("RF", 0.03);
    PricingResults res;
    BondPricer::price(res, kVal, fixedBond(0.05, kAnnual), dsc, sc, flatRecovery(0.4), PricingRequest());
    const double s1 = std::exp(-50.0);
    EXPECT_NEAR(res.getPrice(), 100 * 0.4 * (1 - s1) * 0.5 * (1 + dsc->value(kVal, g1)), 1e-9);
}

TEST(BondPricerJlt, MonthlyGridFromTheEndOfJanuaryKeepsMonthEnds) {
    // The recovery leg on a grid 31 Jan, 29 Feb, 31 Mar: survival 1 up to
    // 29 Feb is not testable from outside, so check through a curve whose
    // hazard is zero before the second grid date and the leg's value.
    const ptime v = at("2024-01-31");
    const ptime feb = at("2024-02-29"), mar = at("2024-03-31");
    const std::vector<ptime> dates = {at("2023-03-31"), mar};
    const auto bond = fixedBond(0.0, dates);
    const auto sc = std::make_shared<SurvivalCurve>("SC", v, std::vector<ptime>{v, feb, at("2030-01-01")},
                                                    std::vector<double>{0.0, 0.0, 1.0});
    const auto rec = flatRecovery(1.0, v);
    const auto dsc = flat("RF", 0.0, v);
    double W = 0.0;
    const double leg = BondPricer::computeDefaultPV(v, mar, dsc, sc, rec, bond->getSchedule(), W);
    // Only the step from 29 Feb to 31 Mar defaults: 1 - exp(-(31 days)/365).
    EXPECT_NEAR(leg, 1.0 - std::exp(-31.0 / 365.0), 1e-12);
}

// Annual 5 % coupons from kVal for `years` years on a flat 3 % curve, the
// hazard in steps (1 % to year 3, 3 % to year 8, 2 % after) and a recovery
// falling linearly from 50 % at kVal to 25 % at year 10, flat after. The
// closed form: coupons and redemption weighted with survival and discount,
// plus the integral of R(t) D(t) lambda(t) S(t) over the life, which on each
// piece of constant hazard and linear recovery a + b t is
// lambda S(u) exp(lambda u) [G(u) - G(v)], G(t) = exp(-k t) ((a + b t) / k + b / k^2), k = lambda + r.
double jltClosedForm(int years) {
    const double r = 0.03;
    const double t3 = yearsTo(3), t8 = yearsTo(8), t10 = yearsTo(10), T = yearsTo(years);
    const auto lambda = [&](double t) { return t < t3 ? 0.01 : (t < t8 ? 0.03 : 0.02); };
    const auto hazard = [&](double t) {  // cumulative
        return 0.01 * std::min(t, t3) + 0.03 * std::max(0.0, std::min(t, t8) - t3) + 0.02 * std::max(0.0, t - t8);
    };
    const auto S = [&](double t) { return std::exp(-hazard(t)); };
    const auto D = [&](double t) { return std::exp(-r * t); };
    double value = S(T) * D(T);
    for (int k = 1; k <= years; ++k) value += 0.05 * (yearsTo(k) - yearsTo(k - 1)) * S(yearsTo(k)) * D(yearsTo(k));
    std::vector<double> knots{0.0};
    for (double t : {t3, t8, t10})
        if (t < T) knots.push_back(t);
    knots.push_back(T);
    for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
        const double u = knots[i], v = knots[i + 1], l = lambda(u), k = l + r;
        const double b = u < t10 ? -0.25 / t10 : 0.0, a = u < t10 ? 0.5 : 0.25;
        const auto G = [&](double t) { return std::exp(-k * t) * ((a + b * t) / k + b / (k * k)); };
        value += l * S(u) * std::exp(l * u) * (G(u) - G(v));
    }
    return value;
}

TEST(BondPricerJlt, RecoveryChangingInTimeIsBookedToSecondOrder) {
    const auto sc = std::make_shared<SurvivalCurve>("SC", kVal,
                                                    std::vector<ptime>{kVal, yearsOn(3), yearsOn(8), yearsOn(60)},
                                                    std::vector<double>{0.01, 0.01, 0.03, 0.02});
    const auto recovery = std::make_shared<DatedCurve>(
        "REC", kVal, std::vector<ptime>{kVal, yearsOn(10)}, std::vector<double>{0.5, 0.25},
        std::make_shared<const DayCounter>(DayCounter::Act365Fixed), Zureduzad::Numerics::Interpolation::LINEAR,
        Zureduzad::Numerics::Extrapolation::CONSTANT);
    for (int years : {12, 30}) {
        SCOPED_TRACE(years);
        std::vector<ptime> dates;
        for (int k = 0; k <= years; ++k) dates.push_back(yearsOn(k));
        PricingResults res;
        BondPricer::price(res, kVal, fixedBond(0.05, dates), flat("RF", 0.03), sc, recovery, PricingRequest());
        EXPECT_NEAR(res.getPrice(), 100.0 * jltClosedForm(years), 1e-4);
    }
}

TEST(BondPricerJlt, Errors) {
    const auto bond = fixedBond(0.05, kAnnual);
    PricingResults res;
    const auto twoUdls = floatingBond(kAnnual, 0.0, {"EURIBOR", "ESTR"});
    EXPECT_RAISES(BondPricer::price(res, kVal, twoUdls, flat("RF", 0.03), flat("FWD", 0.03), 0.0, flatHazard(0.0),
                                    flatRecovery(0.4), PricingRequest()),
                  "Exception Up to now only implemented for maximal 1 fixing underlying.");
    // A floating coupon still to be fixed needs the fixing curve.
    EXPECT_RAISES(BondPricer::price(res, kVal, floatingBond(kAnnual, 0.0, {"EURIBOR"}), flat("RF", 0.03),
                                    flatHazard(0.0), flatRecovery(0.4), PricingRequest()),
                  "Exception No forward curve for underlying EURIBOR given");
    EXPECT_RAISES(BondPricer::price(res, kVal, bond, flat("RF", 0.03), nullptr, flatRecovery(0.4), PricingRequest()),
                  "Exception BondPricer::price(): Null Pointer for SurvivalCurve - the JLT model needs one.");
}

TEST(BondPricerJlt, FloatingBondMatchesTheSimpleModelWithoutCreditRisk) {
    const auto frn = floatingBond(kAnnual, 0.001, {"EURIBOR"});
    PricingResults jlt, simple;
    BondPricer::price(jlt, kVal, frn, flat("RF", 0.03), flat("FWD", 0.035), 0.031, flatHazard(0.0),
                      flatRecovery(0.4), PricingRequest());
    BondPricer::price(simple, kVal, frn, flat("RF", 0.03), PricingRequest(), flat("FWD", 0.035), 0.031);
    EXPECT_NEAR(jlt.getPrice(), simple.getPrice(), 1e-10);
    EXPECT_NEAR(jlt.getCleanPrice(), simple.getCleanPrice(), 1e-10);
}

// -- pricing data and the framework --

std::shared_ptr<BondPricingData> completeData(bool jlt) {
    auto d = std::make_shared<BondPricingData>();
    d->valDate = kVal;
    d->pricer = "BondPricer";
    d->pricingRequest = std::make_shared<PricingRequest>(everything());
    d->spec = fixedBond(0.05, kAnnual);
    d->discountCurve = flat("DSC", 0.03);
    auto param = std::make_shared<BondPricingParameter>();
    param->useJLT = jlt;
    d->param = param;
    if (jlt) {
        d->sc = flatHazard(0.0);
        d->recoveryCurve = flatRecovery(0.4);
    }
    return d;
}

// The note of a JLT pricing asked for every bond figure: the model computes
// no theta, yield or convexity.
std::string jltGivesNoTheta(const std::string& id) {
    return "BondPricer computes no theta, yield or convexity for " + id +
           ", though the request asks for them; docs/limitations.md lists the greeks each pricer leaves out.";
}

// A flow on the valuation date counts as paid, in both models alike: on a
// coupon date the coupon is no longer in the price and nothing accrues; on
// the maturity date nothing is left, and the bond is worth 0 with a message
// that names it. Values from the flows after the valuation date, discounted
// at the curve's rate plus the hazard rate (recovery 0).
TEST(BondPricerValuationDay, FlowsOnTheValuationDateArePaidInBothModels) {
    const double r = 0.03, lambda = 0.02;
    struct Case {
        const char* name;
        ptime val;
        double accrued;  // per 100 of notional, at 5%
    };
    const Case cases[] = {
        {"the day before the maturity", at("2028-06-30"), 5.0 * years(kAnnual[4], at("2028-06-30"))},
        {"the maturity date", kAnnual.back(), 0.0},
        {"a coupon date in the middle of the life", kAnnual[3], 0.0},
        {"the day before that coupon date", at("2026-06-30"), 5.0 * years(kAnnual[2], at("2026-06-30"))},
    };
    for (const auto& c : cases) {
        for (const bool jlt : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (jlt ? ", JLT" : ", simple"));
            const double y = jlt ? r + lambda : r;
            double expected = 0.0;
            for (std::size_t k = 1; k < kAnnual.size(); ++k) {
                if (!(kAnnual[k] > c.val)) continue;
                const double flow = 5.0 * years(kAnnual[k - 1], kAnnual[k]) + (k + 1 == kAnnual.size() ? 100.0 : 0.0);
                expected += flow * std::exp(-y * years(c.val, kAnnual[k]));
            }
            auto d = completeData(jlt);
            d->valDate = c.val;
            d->discountCurve = flat("DSC", r, c.val);
            if (jlt) {
                d->sc = std::make_shared<SurvivalCurve>("SC", c.val, std::vector<ptime>{c.val, at("2074-01-02")},
                                                        std::vector<double>{lambda, lambda});
                d->recoveryCurve = flatRecovery(0.0, c.val);
            }
            PricingResults res;
            BasePricer::price(res, d);
            EXPECT_NEAR(res.getPrice(), expected, 1e-10);
            EXPECT_NEAR(res.getCleanPrice(), expected - c.accrued, 1e-10);
            // The request asks for everything: the JLT model gives no theta, yield or convexity, and says so.
            const std::string noTheta = jlt ? jltGivesNoTheta("BOND") : std::string();
            if (c.val == kAnnual.back()) {
                EXPECT_EQ(res.getPrice(), 0.0);
                EXPECT_EQ(res.message_,
                          "BOND matures on the valuation date 2028-Jul-01 00:00:00: its redemption and the coupons "
                          "due that day count as paid, and nothing is left to pay after it; priced at 0." +
                              (jlt ? " " + noTheta : std::string()));
                EXPECT_EQ(res.getRho("DSC"), 0.0);
            } else {
                EXPECT_GT(res.getPrice(), 90.0);
                EXPECT_EQ(res.message_, noTheta);
            }
        }
    }
}

// A coupon paid after the maturity is owed until its payment date: valued
// the day after the maturity, a plain bond is worth that coupon discounted
// over the 8 days left (at the curve's rate plus the hazard rate, recovery 0),
// in both models; the day after its payment it is over.
TEST(BondPricerValuationDay, ACouponPaidAfterTheMaturityIsOwedUntilItIsPaid) {
    const double r = 0.03, lambda = 0.02;
    CouponSchedule s;
    for (std::size_t k = 1; k < kAnnual.size(); ++k)
        s.add(kAnnual[k - 1], kAnnual[k], kAnnual[k] + boost::gregorian::days(k + 1 == kAnnual.size() ? 9 : 0),
              DayCounter::Act365Fixed, 0.05, 1.0);
    const auto late = std::make_shared<const BondSpecification>(
        "LATE", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR, kAnnual.back(), kAnnual.front(), 100.0,
        s.getCoupons(), 0, 0, BaseSpecification::StringMap(), "");
    EXPECT_EQ(late->getLastPaymentDate(), at("2028-07-10"));
    const double lastCoupon = 5.0 * years(kAnnual[4], kAnnual[5]);
    for (const bool jlt : {false, true}) {
        for (const ptime& val : {at("2028-07-02"), at("2028-07-11")}) {
            SCOPED_TRACE(std::string(jlt ? "JLT, " : "simple, ") + boost::posix_time::to_simple_string(val));
            const bool owed = val < at("2028-07-10");
            auto d = completeData(jlt);
            d->spec = late;
            d->valDate = val;
            d->discountCurve = flat("DSC", r, val);
            if (jlt) {
                d->sc = std::make_shared<SurvivalCurve>("SC", val, std::vector<ptime>{val, at("2074-01-02")},
                                                        std::vector<double>{lambda, lambda});
                d->recoveryCurve = flatRecovery(0.0, val);
            }
            PricingResults res;
            BasePricer::price(res, d);
            const double expected = owed ? lastCoupon * std::exp(-(jlt ? r + lambda : r) * 8.0 / 365.0) : 0.0;
            EXPECT_NEAR(res.getPrice(), expected, 1e-12);
            if (owed)
                EXPECT_EQ(res.message_, jlt ? jltGivesNoTheta("LATE") : "");
            else
                EXPECT_EQ(res.message_.rfind("Valuation Date after the instrument expiry! LATE", 0), 0u)
                    << res.message_;
        }
    }
}

TEST(BondPricingData, ValidationNamesTheFirstMissingMember) {
    struct Case {
        const char* what;
        void (*edit)(BondPricingData&);
        bool jlt;
        const char* message;
    };
    const Case cases[] = {
        {"spec", [](BondPricingData& d) { d.spec.reset(); }, false, "Assertion failed spec must not be null!"},
        {"curve", [](BondPricingData& d) { d.discountCurve.reset(); }, false,
         "Assertion failed discountCurve must not be null!"},
        {"param", [](BondPricingData& d) { d.param.reset(); }, false, "Assertion failed param must not be null!"},
        {"sc", [](BondPricingData& d) { d.sc.reset(); }, true, "Assertion failed sc must not be null!"},
        {"recovery", [](BondPricingData& d) { d.recoveryCurve.reset(); }, true,
         "Assertion failed recoveryCurve must not be null!"},
        {"fixing", [](BondPricingData& d) { d.spec = floatingBond(kAnnual, 0.0, {"EURIBOR"}); }, true,
         "Assertion failed fixing  must not be null!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = completeData(c.jlt);
        c.edit(*d);
        EXPECT_RAISES(d->validate(), c.message);
    }
    // The simple model checks neither credit curves nor the fixing curve.
    auto frn = completeData(false);
    frn->spec = floatingBond(kAnnual, 0.0, {"EURIBOR"});
    EXPECT_NO_THROW(frn->validate());
    EXPECT_EQ(BondPricingData().pricer, "");
    EXPECT_EQ(BondPricingData().getClassName(), "BondPricingData");
}

TEST(BondPricingData, PricesThroughTheFrameworkInBothModels) {
    for (const bool jlt : {false, true}) {
        SCOPED_TRACE(jlt ? "JLT" : "simple");
        PricingResults res;
        BasePricer::price(res, completeData(jlt));
        EXPECT_NEAR(res.getPrice(), textbookPrice(textbookFlows(0.05), 0.03), 1e-10);
    }
    PricingResults res;
    EXPECT_RAISES(BondPricer().priceImpl(res, nullptr),
                  "Exception Cannot cast prcing data to bond specific pricign data.");
}

// A floater valued on the day its second coupon fixes (2024-07-01): the
// fixing of that day, at any time of it, is used when the data holds it and
// the curve forecasts the coupon when not, in both models. Valued the day
// after, the coupon reads the data's fixing of it, else the past fixing.
TEST(BondPricingData, FloaterReadsTheFixingOfTheValuationDayWhenGiven) {
    const double spread = 0.002, r = 0.03, fwd = 0.035;
    const auto frn = floatingBond(kAnnual, spread, {"EURIBOR"});
    // The flows after the valuation day 2024-07-01, the second coupon at `rate`, the others forecast.
    const auto byHand = [&](const ptime& val, double rate) {
        double value = 100.0 * std::exp(-r * years(val, kAnnual.back()));
        for (std::size_t k = 2; k < kAnnual.size(); ++k) {
            const double tau = years(kAnnual[k - 1], kAnnual[k]);
            const double coupon = k == 2 ? rate : (std::exp(fwd * tau) - 1.0) / tau;
            value += 100.0 * (coupon + spread) * tau * std::exp(-r * years(val, kAnnual[k]));
        }
        return value;
    };
    const double tau = years(kAnnual[1], kAnnual[2]);
    const double forecast = (std::exp(fwd * tau) - 1.0) / tau;
    const ptime noon = kAnnual[1] + boost::posix_time::hours(12);
    const double left = years(noon, kAnnual[2]);
    const double forecastFromNoon = (std::exp(fwd * left) - 1.0) / left;
    FixingMap::Table given;
    given["EURIBOR"] = {{kAnnual[1]}, {0.05}};
    struct Case {
        const char* name;
        ptime val;
        bool withFixing;
        double rate;
    };
    const Case cases[] = {{"at the reset, fixing given", kAnnual[1], true, 0.05},
                          {"at the reset, none given", kAnnual[1], false, forecast},
                          {"at noon of the reset day, fixing given", kAnnual[1] + boost::posix_time::hours(12), true,
                           0.05},
                          // The period started at 00:00: forecast over what is left of it from noon.
                          {"at noon of the reset day, none given", noon, false, forecastFromNoon},
                          {"the day after, fixing given", kAnnual[1] + boost::posix_time::hours(24), true, 0.05},
                          {"the day after, none given: the past fixing", kAnnual[1] + boost::posix_time::hours(24),
                           false, 0.01}};
    for (const bool jlt : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(jlt ? "JLT, " : "simple, ") + c.name);
            auto d = completeData(jlt);
            d->valDate = c.val;
            d->spec = frn;
            // Curves of the valuation day, from its start.
            d->discountCurve = flat("DSC", r, kAnnual[1]);
            d->fixingCurve = flat("FWD", fwd, kAnnual[1]);
            d->pastFixing = 0.01;
            if (jlt) {
                d->sc = std::make_shared<SurvivalCurve>("SC", c.val, std::vector<ptime>{at("2074-01-02")},
                                                        std::vector<double>{0.0});
                d->recoveryCurve = flatRecovery(0.4, c.val);
            }
            if (c.withFixing) d->fixingMap_ = std::make_shared<FixingMap>(given);
            PricingResults res;
            BasePricer::price(res, d);
            EXPECT_NEAR(res.getPrice(), byHand(c.val, c.rate), 1e-9);
        }
    }
}

// Inflation-linked data run by the bond pricer gave the nominal price: the
// pricer takes bond data of exactly its own class and names the one it got.
TEST(BondPricingData, DataOfADerivedClassIsRefused) {
    auto linker = std::make_shared<InflationLinkedBondPricingData>();
    static_cast<BondPricingData&>(*linker) = *completeData(false);
    linker->pricer = "InflationLinkedBondPricer";
    PricingResults res;
    EXPECT_RAISES(BondPricer().priceImpl(res, linker),
                  "Exception BondPricer: pricing data of class InflationLinkedBondPricingData carries inputs that "
                  "BondPricer does not read; it takes BondPricingData only (the data names the pricer "
                  "InflationLinkedBondPricer)");
    EXPECT_TRUE(res.getResults().empty());
    linker->pricer = "BondPricer";  // named for this pricer, still refused
    EXPECT_RAISES(BasePricer::price(res, linker),
                  "Exception BondPricer: pricing data of class InflationLinkedBondPricingData carries inputs that "
                  "BondPricer does not read; it takes BondPricingData only");
}

TEST(BondPricingData, PastFixingIsKeptInJsonAndBinaryArchives) {
    auto d = completeData(false);
    d->spec = floatingBond(kAnnual, 0.001, {"EURIBOR"});
    d->fixingCurve = flat("FWD", 0.035);
    d->pastFixing = 0.0275;
    const std::shared_ptr<const BasePricingData> base = d;
    const auto fromJson = std::dynamic_pointer_cast<const BondPricingData>(
        TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData>>(TessrinTest::jsonText(base)));
    const auto fromBinary = std::dynamic_pointer_cast<const BondPricingData>(TessrinTest::binaryRoundTrip(base));
    for (const auto& back : {fromJson, fromBinary}) {
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pastFixing, 0.0275);
        ASSERT_TRUE(back->fixingCurve && back->param && back->spec);
        EXPECT_FALSE(back->sc);
        PricingResults original, replayed;
        BasePricer::price(original, d);
        BasePricer::price(replayed, back);
        EXPECT_DOUBLE_EQ(replayed.getPrice(), original.getPrice());
    }
    const std::string text = TessrinTest::jsonText(base);
    EXPECT_NE(text.find("\"pastFixing\""), std::string::npos);
    EXPECT_NE(text.find("\"polymorphic_name\": \"Finance::BondPricingData\""), std::string::npos) << text;
}

// The running coupon of a floater fixed on 2023-07-01, before the valuation
// date: without a fixing of it (no row of its day, a row of another index,
// a row that is not a number) and without pastFixing it is refused, naming
// the coupon, its fixing date, the index and how to give it, in both models;
// it was priced at 0 % before. A pastFixing set by hand, 0 included, and a
// row of the fixing day at any time of it price as the direct pricer does
// with that fixing.
TEST(BondPricingData, AFloaterWithoutItsPastFixingIsRefused) {
    const auto frn = floatingBond(kAnnual, 0.001, {"EURIBOR"});
    const ptime fixed = kAnnual[0];
    const auto floater = [&](bool jlt, const FixingMap::Table& rows) {
        auto d = completeData(jlt);
        d->spec = frn;
        d->fixingCurve = flat("FWD", 0.035);
        d->fixingMap_ = std::make_shared<FixingMap>(rows);
        return d;
    };
    const auto priced = [](const std::shared_ptr<BondPricingData>& d) {
        PricingResults res;
        BasePricer::price(res, d);
        return res.getPrice();
    };
    const std::string text =
        "Exception BondPricingData of FRN: the floating coupon paid on 2024-Jul-01 00:00:00 fixed on 2023-Jul-01 "
        "00:00:00, before the valuation date 2024-Jan-02 00:00:00, but no fixing of EURIBOR is given for it; give it "
        "with setFixings(table) (a row of EURIBOR on 2023-07-01) or set pastFixing, then price the data";
    FixingMap::Table none, otherIndex, notANumber;
    otherIndex["ESTR"] = {{fixed}, {0.02}};
    notANumber["EURIBOR"] = {{fixed}, {std::nan("")}};
    for (const bool jlt : {false, true}) {
        SCOPED_TRACE(jlt ? "JLT" : "simple");
        for (const auto& rows : {none, otherIndex, notANumber}) EXPECT_RAISES(priced(floater(jlt, rows)), text);
        for (const double given : {0.0, 0.0275}) {
            SCOPED_TRACE(given);
            auto byHand = floater(jlt, none);
            byHand->pastFixing = given;
            PricingResults direct;
            if (jlt)
                BondPricer::price(direct, kVal, frn, byHand->discountCurve, byHand->fixingCurve, given, byHand->sc,
                                  byHand->recoveryCurve, *byHand->pricingRequest);
            else
                BondPricer::price(direct, kVal, frn, byHand->discountCurve, *byHand->pricingRequest,
                                  byHand->fixingCurve, given);
            EXPECT_EQ(priced(byHand), direct.getPrice());
            FixingMap::Table closing;
            closing["EURIBOR"] = {{fixed + boost::posix_time::hours(17)}, {given}};
            EXPECT_EQ(priced(floater(jlt, closing)), direct.getPrice());
        }
    }
}

// A floater fixing two days before each period: valued on 2024-06-30, the
// coupon paid on 2024-07-01 (fixed 2023-06-29) and the next one (fixed
// 2024-06-29) are both owed and fixed on earlier days. In both models each
// is paid at its own fixing: rows of both days price as the row of the
// second with pastFixing standing for the first, and differ from one rate for
// both; a first coupon without a fixing of its own is refused by name (it
// took the next coupon's rate without a word before).
TEST(BondPricingData, CouponsFixedOnEarlierDaysAreNotPaidAtAnotherCouponsRate) {
    const ptime valDate = at("2024-06-30");
    const boost::posix_time::time_duration lag = boost::posix_time::hours(48);
    CouponSchedule s;
    for (std::size_t k = 1; k < 4; ++k)
        s.add(kAnnual[k - 1], kAnnual[k], kAnnual[k], DayCounter::Act365Fixed, kAnnual[k - 1] - lag, kAnnual[k - 1],
              kAnnual[k], 0.001, 1e10, -1e10, "EURIBOR", 1.0);
    const auto frn = std::make_shared<const BondSpecification>("FRN", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                               Currency::EUR, kAnnual[3], kAnnual[0], 100.0,
                                                               s.getCoupons(), 0, 0, BaseSpecification::StringMap(),
                                                               "EURIBOR");
    const ptime first = kAnnual[0] - lag, second = kAnnual[1] - lag;
    for (const bool jlt : {false, true}) {
        SCOPED_TRACE(jlt ? "JLT" : "simple");
        const auto priced = [&](const std::vector<ptime>& days, const std::vector<double>& rates, double pastFixing) {
            auto d = completeData(jlt);
            d->valDate = valDate;
            d->spec = frn;
            d->discountCurve = flat("DSC", 0.03, valDate);
            d->fixingCurve = flat("FWD", 0.035, valDate);
            FixingMap::Table rows;
            rows["EURIBOR"] = {days, rates};
            d->fixingMap_ = std::make_shared<FixingMap>(rows);
            d->pastFixing = pastFixing;
            if (jlt) d->recoveryCurve = flatRecovery(0.4, valDate);
            PricingResults res;
            BasePricer::price(res, d);
            return res.getPrice();
        };
        const auto direct = [&](double pastFixing) {
            const auto d = completeData(jlt);
            PricingResults res;
            if (jlt)
                BondPricer::price(res, valDate, frn, flat("DSC", 0.03, valDate), flat("FWD", 0.035, valDate), pastFixing,
                                  d->sc, flatRecovery(0.4, valDate), *d->pricingRequest);
            else
                BondPricer::price(res, valDate, frn, flat("DSC", 0.03, valDate), *d->pricingRequest,
                                  flat("FWD", 0.035, valDate), pastFixing);
            return res.getPrice();
        };
        const double own = priced({first, second}, {0.0275, 0.031}, std::nan(""));
        EXPECT_EQ(priced({second}, {0.031}, 0.0275), own);
        // The first coupon paid at 2.75 % instead of 3.1 %: 366 days of 0.35 % on 100, discounted a day.
        EXPECT_NEAR(direct(0.031) - own, 100.0 * 0.0035 * 366.0 / 365.0 * std::exp(-0.03 / 365.0), 1e-12);
        EXPECT_RAISES_STARTING(priced({second}, {0.031}, std::nan("")),
                               "Exception BondPricingData of FRN: the floating coupon paid on 2024-Jul-01 00:00:00 "
                               "fixed on 2023-Jun-29 00:00:00, before the valuation date 2024-Jun-30 00:00:00, but no "
                               "fixing of EURIBOR is given for it");
        EXPECT_EQ(priced({first, second}, {0.031, 0.031}, std::nan("")), direct(0.031));
        EXPECT_EQ(priced({second}, {0.031}, 0.031), direct(0.031));
    }
}

// Files written before a missing past fixing was told from one of 0 %: a
// version-1 file holds its pastFixing, 0 included, and prices with it as
// before; NaN in a file is not given. A version-0 file never held one: a
// bond that needs none prices as before, a floater that needs one is refused.
TEST(BondPricingData, StoredFilesOfEveryVersionLoad) {
    auto d = completeData(false);
    d->spec = floatingBond(kAnnual, 0.001, {"EURIBOR"});
    d->fixingCurve = flat("FWD", 0.035);
    d->pastFixing = 0.0275;
    const std::string written = TessrinTest::jsonText(std::shared_ptr<const BasePricingData>(d));
    const std::string member = "\"pastFixing\": 0.0275";
    const std::size_t at = written.find(member);
    ASSERT_NE(at, std::string::npos) << written;
    const auto withPastFixing = [&](const std::string& value) {
        return std::string(written).replace(at, member.size(), "\"pastFixing\": " + value);
    };
    // Version 0: no pastFixing member and the class version 0.
    std::string version0 = written;
    const std::size_t comma = version0.rfind(',', at);
    version0.erase(comma, at + member.size() - comma);
    const std::size_t version = version0.find("\"cereal_class_version\": 1", version0.find("Finance::BondPricingData"));
    ASSERT_NE(version, std::string::npos);
    version0.replace(version, 25, "\"cereal_class_version\": 0");
    const auto load = [](const std::string& text) {
        return std::dynamic_pointer_cast<const BondPricingData>(
            TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData>>(text));
    };
    const auto price = [](const std::shared_ptr<const BondPricingData>& data) {
        PricingResults res;
        BasePricer::price(res, data);
        return res.getPrice();
    };
    PricingResults atZero;
    BondPricer::price(atZero, kVal, d->spec, d->discountCurve, *d->pricingRequest, d->fixingCurve, 0.0);
    EXPECT_EQ(price(load(withPastFixing("0.0"))), atZero.getPrice());
    const std::string missing = "Exception BondPricingData of FRN: the floating coupon paid on 2024-Jul-01 00:00:00";
    EXPECT_RAISES_STARTING(price(load(withPastFixing("NaN"))), missing);
    const auto old = load(version0);
    ASSERT_TRUE(old);
    EXPECT_TRUE(std::isnan(old->pastFixing));
    EXPECT_RAISES_STARTING(price(old), missing);
    auto fixedRate = std::const_pointer_cast<BondPricingData>(old);
    fixedRate->spec = fixedBond(0.05, kAnnual);
    fixedRate->fixingCurve.reset();
    EXPECT_NEAR(price(fixedRate), textbookPrice(textbookFlows(0.05), 0.03), 1e-10);
}

TEST(BondPricingParameter, DefaultsAndJson) {
    const BondPricingParameter p;
    EXPECT_EQ(p.getObjectId(), "BondPricingParameter_DEFAULT");
    EXPECT_FALSE(p.useJLT);
    auto jlt = std::make_shared<BondPricingParameter>("P");
    jlt->useJLT = true;
    const std::shared_ptr<const PricingParameter> base = jlt;
    const auto back = std::dynamic_pointer_cast<const BondPricingParameter>(
        TessrinTest::fromJsonText<std::shared_ptr<const PricingParameter>>(TessrinTest::jsonText(base)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->useJLT);
}

class NoBondSpots : public SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return -1.0; }
    void getTimeSeries(std::vector<ptime>&, std::vector<double>&, const std::string&, const ptime&,
                       const ptime&) const override {}
};

class BondPricerGathering : public ::testing::Test {
protected:
    std::shared_ptr<InMemoryInterface> mkt = std::make_shared<InMemoryInterface>(false);
    std::shared_ptr<InMemoryInterface> env = std::make_shared<InMemoryInterface>(false);
    void SetUp() override {
        mkt->addObject(std::make_shared<DiscountCurve>("EUR-OIS", kVal, 0.02, DayCounter::Act365Fixed));
        mkt->addObject(std::make_shared<DiscountCurve>("ISS-CURVE", kVal, 0.03, DayCounter::Act365Fixed));
        mkt->addObject(std::make_shared<DiscountCurve>("EURIBOR-CURVE", kVal, 0.035, DayCounter::Act365Fixed));
        env->addObject(std::make_shared<IssuerDiscountMapping>("ISS:EUR:SENIOR_UNSECURED", "ISS-CURVE", ""));
        env->addObject(std::make_shared<IrUnderlying>("EURIBOR", "EURIBOR-CURVE", "A", "Act360", "ModifiedFollowing"));
        env->addObject(std::make_shared<IrUnderlying>("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"));
        env->addObject(std::make_shared<DefaultCurrencyMapping>(
            "DefaultDiscountMapping_DEFAULT", std::map<std::string, std::string>{{"EUR", "EUR-OIS"}}));
    }
    // Issuer curves, not the currency's default curve.
    MarketDataManager manager() const {
        return MarketDataManager(mkt, env, std::make_shared<NoBondSpots>(), kVal, false);
    }
};

TEST_F(BondPricerGathering, SimpleModelOnTheIssuerCurveWithTheFixingCurve) {
    const auto mdm = manager();
    const ParameterManager pm;
    CalibrationStorage storage;
    const auto req = std::make_shared<const PricingRequest>();
    // A floater whose first rate fixes on the valuation day.
    const std::vector<ptime> fromToday = {kVal, yearsOn(1), yearsOn(2)};
    const auto data = std::dynamic_pointer_cast<BondPricingData>(
        BondPricer().getPricingData(storage, kVal, floatingBond(fromToday, 0.0, {"EURIBOR"}), mdm, pm, req));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->discountCurve->getObjectId(), "ISS-CURVE");
    EXPECT_EQ(data->fixingCurve->getObjectId(), "EURIBOR-CURVE");
    EXPECT_EQ(data->param->getObjectId(), "BondPricingParameter_DEFAULT");
    EXPECT_FALSE(data->sc);
    EXPECT_FALSE(data->recoveryCurve);
    EXPECT_TRUE(std::isnan(data->pastFixing));  // none needed, none given
    EXPECT_EQ(data->pricingRequest, req);

    const auto fixed = std::dynamic_pointer_cast<BondPricingData>(
        BondPricer().getPricingData(storage, kVal, fixedBond(0.05, kAnnual), mdm, pm, req));
    EXPECT_FALSE(fixed->fixingCurve);

    // The whole road from the specification: the issuer curve at 3%.
    PricingResults res;
    BasePricer::price(res, storage, kVal, fixedBond(0.05, kAnnual), mdm, pm, req);
    EXPECT_NEAR(res.getPrice(), textbookPrice(textbookFlows(0.05), 0.03), 1e-10);

    const auto option = std::make_shared<EuropeanVanillaSpecification>(
        "OPT", "ISS", SecuritizationLevel::NONE, Currency::EUR, "UDL", OptionType::Call, kAnnual.back(), 1.0, 1.0, "", 0,
        0, BaseSpecification::StringMap(), "EUROPEAN_PV");
    EXPECT_RAISES(BondPricer().getPricingData(storage, kVal, option, mdm, pm, req),
                  "Exception Cannot cast the specification to BondSpecification.");
}

TEST_F(BondPricerGathering, RefusesARunningCouponFixedOnAnEarlierDay) {
    // The framework gathers no rate fixings for bonds: the coupon fixed on 2023-07-01 would pay 0 % + spread.
    const auto mdm = manager();
    const ParameterManager pm;
    CalibrationStorage storage;
    const auto req = std::make_shared<const PricingRequest>();
    const std::string text =
        "Exception BondPricer: the floating coupon of FRN paid on 2024-Jul-01 00:00:00 fixed on 2023-Jul-01 "
        "00:00:00, before the valuation date 2024-Jan-02 00:00:00, and the pricing framework gathers no fixings of "
        "EURIBOR for bonds; build the BondPricingData yourself, give that fixing with setFixings(table) (a row of "
        "EURIBOR on 2023-Jul-01 00:00:00) or pastFixing, then price the data";
    EXPECT_RAISES(BondPricer().getPricingData(storage, kVal, floatingBond(kAnnual, 0.0, {"EURIBOR"}), mdm, pm, req),
                  text);
    PricingResults res;
    EXPECT_RAISES(BasePricer::price(res, storage, kVal, floatingBond(kAnnual, 0.0, {"EURIBOR"}), mdm, pm, req), text);
    // Its coupons paid, the next reset still ahead: nothing to refuse.
    const ptime paid = at("2024-07-01");
    EXPECT_TRUE(BondPricer().getPricingData(storage, paid, floatingBond({kAnnual[0], paid, kAnnual[2]}, 0.0,
                                                                        {"EURIBOR"}), mdm, pm, req));
}

}  // namespace BondPricerTestUnit
}  // namespace
