#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "Finance/Model/HullWhiteParametersPwConstCoeff.h"
#include "Finance/PathGeneration/DiscretizedHullWhiteProcess.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

namespace {
namespace HullWhiteModelTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

ptime at(const std::string& d) { return time_from_string(d + " 00:00:00"); }
const ptime kRef = at("2024-01-15");
const double kA = 0.05, kS = 0.012;

// Zero rates rising from 2 % to 4 %, to 60 years.
std::shared_ptr<const DiscountCurve> curve() {
    const std::vector<ptime> dates = {kRef, at("2025-01-15"), at("2026-07-15"), at("2029-01-15"),
                                      at("2034-01-15"), at("2044-01-15"), at("2084-01-15")};
    const std::vector<double> zeros = {0.02, 0.02, 0.025, 0.03, 0.035, 0.04, 0.04};
    std::vector<double> dfs;
    for (std::size_t i = 0; i < dates.size(); ++i)
        dfs.push_back(std::exp(-zeros[i] * DayCounter::yf_Act365Fixed(kRef, dates[i])));
    return std::make_shared<DiscountCurve>("EUR", kRef, dates, dfs, DayCounter::Act365Fixed);
}

// The same discount factors at the same dates under another day counter.
std::shared_ptr<const DiscountCurve> curveCountedBy(DayCounter::Type type) {
    const auto base = curve();
    return std::make_shared<const DiscountCurve>("EUR", kRef, base->getNodeDates(), base->getNodeValues(), type);
}

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Closed forms of the constant-coefficient Hull-White model as the textbooks
// give them (Brigo-Mercurio, ch. 3.3), from the curve P(0, .) and its
// instantaneous forward f(0, .).
struct Textbook {
    std::shared_ptr<const DiscountCurve> dsc;
    double a, s;
    double P(double T) const { return dsc->value(kRef, dsc->getDayCounter(), T); }
    double f(double t) const { return dsc->forwardShortRate(kRef, dsc->getDayCounter()->date(kRef, t)); }
    double B(double t, double T) const { return (1.0 - std::exp(-a * (T - t))) / a; }
    double A(double t, double T) const {
        return P(T) / P(t) * std::exp(B(t, T) * f(t) - s * s / (4.0 * a) * (1.0 - std::exp(-2.0 * a * t)) * B(t, T) * B(t, T));
    }
    double zeroBond(double t, double T, double r) const { return A(t, T) * std::exp(-B(t, T) * r); }
    double zbo(bool call, double T, double S, double K) const {
        const double sp = s * std::sqrt((1.0 - std::exp(-2.0 * a * T)) / (2.0 * a)) * B(T, S);
        const double h = std::log(P(S) / (P(T) * K)) / sp + sp / 2.0;
        return call ? P(S) * normalCdf(h) - K * P(T) * normalCdf(h - sp)
                    : K * P(T) * normalCdf(-h + sp) - P(S) * normalCdf(-h);
    }
    // Option at 0 on the stream paid at times after T: under the T-forward
    // measure r(T) is normal with mean f(0, T) and variance s^2 (1 - e^{-2aT}) / (2a).
    double streamOption(bool call, double T, const std::vector<double>& times, const std::vector<double>& amounts) const {
        const double mean = f(T), sd = s * std::sqrt((1.0 - std::exp(-2.0 * a * T)) / (2.0 * a));
        const int n = 40000;  // Simpson's rule; the payoff's kink limits it to O(h^2)
        const double lo = mean - 10 * sd, h = 20 * sd / n;
        std::vector<double> As, Bs;
        for (double t : times) {
            As.push_back(A(T, t));
            Bs.push_back(B(T, t));
        }
        double sum = 0.0;
        for (int i = 0; i <= n; ++i) {
            const double r = lo + i * h;
            double v = 0.0;
            for (std::size_t k = 0; k < times.size(); ++k) v += amounts[k] * As[k] * std::exp(-Bs[k] * r);
            const double payoff = std::max(call ? v : -v, 0.0);
            const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
            sum += w * payoff * std::exp(-0.5 * (r - mean) * (r - mean) / (sd * sd));
        }
        return P(T) * sum * h / 3.0 / (sd * std::sqrt(2.0 * M_PI));
    }
};

std::shared_ptr<HullWhiteParametersConstCoeff> constParams() {
    return HullWhiteParametersConstCoeff::createFromMarketData(kA, kS, curve(), Zureduzad::Numerics::Interpolation::LINEAR,
                                                               0.0);
}

// The same closed forms in long double for any a >= 0, written so that no
// power of a divides (expm1 of the exponents): at a = 0 they are Ho-Lee's,
// P(t, T) = P(T) / P(t) exp((T - t) f(t) - s^2 t (T - t)^2 / 2 - (T - t) r).
// Options on streams by Jamshidian with the critical rate by bisection.
struct ExactReference {
    typedef long double Real;
    std::shared_ptr<const DiscountCurve> dsc;
    Real a, s;
    Real P(double T) const { return dsc->value(kRef, dsc->getDayCounter(), T); }
    Real f(double t) const { return dsc->forwardShortRate(kRef, dsc->getDayCounter()->date(kRef, t)); }
    // (1 - e^{-a tau}) / a and the variance factor (1 - e^{-2 a t}) / (2 a)
    Real B(double t, double T) const { return a == 0 ? Real(T - t) : -std::expm1(-a * (T - t)) / a; }
    Real w(double t) const { return a == 0 ? Real(t) : -std::expm1(-2 * a * t) / (2 * a); }
    Real A(double t, double T) const {
        const Real b = B(t, T);
        return P(T) / P(t) * std::exp(b * f(t) - s * s / 2 * w(t) * b * b);
    }
    Real zeroBond(double t, double T, Real r) const { return A(t, T) * std::exp(-B(t, T) * r); }
    static Real N(Real x) { return std::erfc(-x / std::sqrt(Real(2))) / 2; }
    Real zbo(bool call, double T, double S, Real K) const {
        const Real sp = s * std::sqrt(w(T)) * B(T, S);
        if (sp == 0) return std::max(call ? P(S) - K * P(T) : K * P(T) - P(S), Real(0));
        const Real h = std::log(P(S) / (P(T) * K)) / sp + sp / 2;
        return call ? P(S) * N(h) - K * P(T) * N(h - sp) : K * P(T) * N(-h + sp) - P(S) * N(-h);
    }
    Real streamOption(bool call, double T, const std::vector<double>& times, const std::vector<double>& amounts) const {
        const auto value = [&](Real r) {
            Real v = 0;
            for (std::size_t i = 0; i < times.size(); ++i) v += amounts[i] * A(T, times[i]) * std::exp(-B(T, times[i]) * r);
            return v;
        };
        Real lo = -1, hi = 1;
        const bool rising = value(hi) > value(lo);
        for (int i = 0; i < 200; ++i) {
            const Real mid = (lo + hi) / 2;
            ((value(mid) > 0) == rising ? hi : lo) = mid;
        }
        const Real rStar = (lo + hi) / 2;
        Real price = 0;
        for (std::size_t i = 0; i < times.size(); ++i)
            price += amounts[i] * zbo(call, T, times[i], A(T, times[i]) * std::exp(-B(T, times[i]) * rStar));
        return price;
    }
};

// Small mean reversion and none (Ho-Lee): the closed forms stay exact where
// the textbook forms divide by powers of a. Before, a zero bond from a state
// was 3.5e-3 off at a = 1e-6 and a = 0 did not build.
TEST(HullWhiteModel, SmallAndZeroMeanReversionAreExact) {
    const auto dsc = curve();
    for (double a : {0.0, 1e-7, 1e-6, 1e-5, 1e-3, kA}) {
        SCOPED_TRACE(a);
        const auto p = HullWhiteParametersConstCoeff::createFromMarketData(a, kS, dsc,
                                                                           Zureduzad::Numerics::Interpolation::LINEAR, 0.0);
        const HullWhiteModel model("hw", kRef, p);
        const ExactReference ref{dsc, a, kS};
        for (const auto& tT : std::vector<std::pair<double, double>>{{0.5, 3.0}, {2.0, 10.0}, {5.0, 30.0}})
            for (double r : {-0.01, 0.03}) {
                const double exact = static_cast<double>(ref.zeroBond(tT.first, tT.second, r));
                EXPECT_NEAR(model.calcZeroBond(tT.second, tT.first, &r), exact, 1e-12 * exact) << tT.first;
            }
        for (bool call : {true, false}) {
            const double exact = static_cast<double>(ref.zbo(call, 2.0, 7.0, 0.88));
            EXPECT_NEAR(model.calcZeroBondOption(2.0, 7.0, 0.88, call, 0.0, nullptr), exact, 1e-11 * exact);
        }
        // A 2y x 5y swaption on the discount curve: a receiver swap as a bond
        // (-1 at its start, the annual 3 % coupons and +1 at its end).
        std::map<ptime, double> fixed;
        std::map<ptime, ptime> floating;
        std::vector<double> times{DayCounter::yf_Act365Fixed(kRef, at("2026-01-15"))}, amounts{-1.0};
        for (int y = 2027; y <= 2031; ++y) {
            const ptime start = at(std::to_string(y - 1) + "-01-15"), end = at(std::to_string(y) + "-01-15");
            floating[start] = end;
            fixed[end] = 0.03 * DayCounter::yf_Act365Fixed(start, end);
            times.push_back(DayCounter::yf_Act365Fixed(kRef, end));
            amounts.push_back(fixed[end] + (y == 2031 ? 1.0 : 0.0));
        }
        for (bool payer : {true, false}) {
            const double exact = static_cast<double>(ref.streamOption(!payer, times[0], times, amounts));
            EXPECT_NEAR(model.calcEuropeanSwaption(at("2026-01-15"), payer, fixed, floating, dsc), exact, 1e-9 * exact)
                << payer;
        }
    }
}

TEST(HullWhiteModel, ZeroBondsReproduceTheFittedCurve) {
    const auto dsc = curve();
    const std::vector<std::shared_ptr<HullWhiteParameters>> sets = {
        constParams(), std::make_shared<HullWhiteParametersPwConstCoeff>(
                           dsc, Grid1D(std::vector<double>{0.0, 1.0, 5.0}), std::vector<double>{0.3, 0.0, 0.05},
                           std::vector<double>{0.01, 0.015, 0.008})};
    for (const auto& p : sets) {
        HullWhiteModel model("hw", kRef, p);
        // Between the nodes as well as on them, the zero bonds are the curve's
        // to rounding; the closed form A(0, T) exp(-B r0) from the state r0
        // agrees to rounding too (its exponent V/2 - mu vanishes).
        for (double T : {0.001, 0.25, 1.0, 1.0027397, 1.3141, 2.5, 4.999, 7.0, 19.5, 40.0, 59.77}) {
            const double onCurve = dsc->value(kRef, dsc->getDayCounter(), T);
            EXPECT_NEAR(model.calcZeroBond(T, 0.0, nullptr), onCurve, 1e-14 * onCurve) << T;
            const double r0 = p->r0_;
            EXPECT_NEAR(model.calcZeroBond(T, 0.0, &r0), onCurve, 1e-13 * onCurve) << T;
        }
        const ptime d = at("2031-05-20");
        EXPECT_NEAR(model.calcZeroBond(d, kRef, nullptr), dsc->value(kRef, d), 1e-12);
        EXPECT_NEAR(model.calcZeroBond(3.0, 3.0, nullptr), 1.0, 1e-15);
    }
}

TEST(HullWhiteModel, ClosedFormsOfTheLiterature) {
    const Textbook book{curve(), kA, kS};
    HullWhiteModel model("hw", kRef, constParams());
    // zero bonds in the future for a given short rate
    for (double r : {-0.01, 0.03, 0.08}) EXPECT_NEAR(model.calcZeroBond(7.0, 2.0, &r), book.zeroBond(2.0, 7.0, r), 1e-9);
    // zero-bond options
    struct Case {
        double T, S, K;
    };
    for (const auto& c : std::vector<Case>{{1.0, 5.0, 0.9}, {2.0, 3.0, 0.97}, {5.0, 15.0, 0.7}, {0.5, 1.0, 0.99}})
        for (bool call : {true, false}) {
            const double price = model.calcZeroBondOption(c.T, c.S, c.K, call, 0.0, nullptr);
            EXPECT_NEAR(price, book.zbo(call, c.T, c.S, c.K), 2e-9) << c.T << " " << c.S << " " << call;
        }
    // put-call parity
    const double call = model.calcZeroBondOption(2.0, 6.0, 0.9, true, 0.0, nullptr);
    const double put = model.calcZeroBondOption(2.0, 6.0, 0.9, false, 0.0, nullptr);
    EXPECT_NEAR(call - put, book.P(6.0) - 0.9 * book.P(2.0), 1e-12);
}

TEST(HullWhiteModel, JamshidianAgreesWithIntegrationOverTheShortRate) {
    const Textbook book{curve(), kA, kS};
    HullWhiteModel model("hw", kRef, constParams());
    // A 5-year annual 3.5 % bond, option expiring in 1 year at strike 1.0.
    const std::vector<double> couponTimes = {2.0, 3.0, 4.0, 5.0, 6.0};
    const std::vector<double> coupons(5, 0.035);
    for (bool call : {true, false}) {
        const double price = model.calcCouponBondOption(1.0, 6.0, 1.0, couponTimes, coupons, call, 0.0, nullptr);
        std::vector<double> times = {1.0}, amounts = {-1.0};
        times.insert(times.end(), couponTimes.begin(), couponTimes.end());
        amounts.insert(amounts.end(), coupons.begin(), coupons.end());
        times.push_back(6.0);
        amounts.push_back(1.0);
        EXPECT_NEAR(price, book.streamOption(call, 1.0, times, amounts), 1e-8) << call;
        EXPECT_GT(price, 1e-3);
    }
}

TEST(HullWhiteModel, EuropeanSwaptions) {
    const auto dsc = curve();
    const Textbook book{dsc, kA, kS};
    HullWhiteModel model("hw", kRef, constParams());
    // 2y into 3y, annual fixed 3.2 % (Act365 accruals), annual floating.
    const ptime expiry = at("2026-01-15");
    const std::vector<ptime> dates = {at("2026-01-15"), at("2027-01-15"), at("2028-01-15"), at("2029-01-15")};
    std::map<ptime, double> fixed;
    std::map<ptime, ptime> floating;
    for (std::size_t i = 1; i < dates.size(); ++i) {
        fixed[dates[i]] = 0.032 * DayCounter::yf_Act365Fixed(dates[i - 1], dates[i]);
        floating[dates[i - 1]] = dates[i];
    }
    const double payer = model.calcEuropeanSwaption(expiry, true, fixed, floating, dsc);
    const double receiver = model.calcEuropeanSwaption(expiry, false, fixed, floating, dsc);
    // With the forward curve equal to the discount curve the stream is -1 at the
    // start, the fixed amounts and +1 at the end.
    std::vector<double> times, amounts;
    times.push_back(DayCounter::yf_Act365Fixed(kRef, dates[0]));
    amounts.push_back(-1.0);
    for (std::size_t i = 1; i < dates.size(); ++i) {
        times.push_back(DayCounter::yf_Act365Fixed(kRef, dates[i]));
        amounts.push_back(fixed[dates[i]] + (i + 1 == dates.size() ? 1.0 : 0.0));
    }
    const double T = times[0];
    EXPECT_NEAR(payer, book.streamOption(false, T, times, amounts), 1e-8);
    EXPECT_NEAR(receiver, book.streamOption(true, T, times, amounts), 1e-8);
    // parity: payer - receiver = the payer swap
    double swap = book.P(times[0]) - book.P(times.back());
    for (std::size_t i = 1; i < times.size(); ++i) swap -= fixed[dates[i]] * book.P(times[i]);
    EXPECT_NEAR(payer - receiver, swap, 1e-12);
    EXPECT_GT(payer, 1e-3);

    // A forward curve above the discount curve makes the payer dearer.
    auto higher = std::make_shared<DiscountCurve>("FWD", kRef, dsc->getNodeDates(),
                                                  [&] {
                                                      std::vector<double> v = dsc->getNodeValues();
                                                      for (std::size_t i = 0; i < v.size(); ++i)
                                                          v[i] *= std::exp(-0.002 * DayCounter::yf_Act365Fixed(
                                                                                        kRef, dsc->getNodeDates()[i]));
                                                      return v;
                                                  }(),
                                                  DayCounter::Act365Fixed);
    EXPECT_GT(model.calcEuropeanSwaption(expiry, true, fixed, floating, higher), payer);
}

TEST(HullWhiteModel, EdgeCasesOfTheOptions) {
    HullWhiteModel model("hw", kRef, constParams());
    // zero variance: intrinsic value
    const double PT = model.calcZeroBond(2.0, 0.0, nullptr);
    EXPECT_NEAR(model.calcZeroBondOption(2.0, 2.0, 0.95, true, 0.0, nullptr), PT * 0.05, 1e-15);
    EXPECT_EQ(model.calcZeroBondOption(2.0, 2.0, 1.0, false, 0.0, nullptr), 0.0);
    EXPECT_EQ(model.calcZeroBondOption(2.0, 2.0, 0.95, false, 0.0, nullptr), 0.0);
    EXPECT_RAISES(model.calcZeroBondOption(2.0, 3.0, 0.95, true, 0.5, nullptr),
                  "Exception No valid state vector given for t > 0 0.5");
    const double r = 0.03;
    EXPECT_GT(model.calcZeroBondOption(2.0, 3.0, 0.95, true, 0.5, &r), 0.0);

    const std::string noRate = "Exception Cannot determine short rate in HullWhiteModel::calcCashflowOption";
    EXPECT_RAISES(model.calcCashflowOption(1.0, {2.0}, {0.5}, true, 0.0, nullptr), noRate);
    EXPECT_RAISES(model.calcCouponBondOption(1.0, 3.0, -0.1, {2.0}, {0.05}, true, 0.0, nullptr), noRate);
    // a coupon before the expiry has a negative B and the same sign as the principal
    EXPECT_RAISES(model.calcCouponBondOption(1.0, 3.0, 0.9, {0.5, 2.0}, {0.05, 0.05}, true, 0.0, nullptr), noRate);
    // strike 0: f keeps one sign and Brent's method raises its own error
    EXPECT_RAISES_STARTING(model.calcCouponBondOption(1.0, 3.0, 0.0, {2.0}, {0.05}, true, 0.0, nullptr), "");
    EXPECT_RAISES_STARTING(model.calcCashflowOption(1.0, {}, {}, true, 0.0, nullptr),
                           "Exception HullWhiteModel::calcCashflowOption: cash-flow times and amounts");
    EXPECT_RAISES_STARTING(model.calcCashflowOption(1.0, {1.0, 2.0}, {-1.0}, true, 0.0, nullptr),
                           "Exception HullWhiteModel::calcCashflowOption: cash-flow times and amounts");
    EXPECT_EQ(HullWhiteModel::computeError(0.1, {}, {}, {}, {}), 0.0);
}

TEST(HullWhiteModel, SharesItsParametersWithTheCaller) {
    auto p = constParams();
    HullWhiteModel one("a", kRef, p), two("b", kRef, p);
    EXPECT_EQ(one.getParameters(), p);
    one.setFromSimulatedValues({0.05, 1.0}, ptime());
    EXPECT_EQ(p->r0_, 0.05);
    EXPECT_EQ(two.getParameters()->r0_, 0.05);
    const double r = 0.05;
    EXPECT_EQ(two.calcZeroBond(3.0, 0.0, nullptr), two.calcZeroBond(3.0, 0.0, &r));
    EXPECT_RAISES(one.setFromSimulatedValues({}, ptime()), "Exception HullWhiteModel: no simulated value given");

    auto process = std::dynamic_pointer_cast<PathGeneration::DiscretizedHullWhiteProcess>(one.getDiscretizedProcess());
    ASSERT_TRUE(process);
    process->setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(process->alphas()[1], p->alpha(1.0));

    EXPECT_EQ(one.getModelType(), ModelType::HULL_WHITE);
    EXPECT_EQ(one.getClassName(), "BaseModel");
    HullWhiteModel fitted("f", kRef, kA, kS, curve(), Zureduzad::Numerics::Interpolation::LINEAR);
    EXPECT_NEAR(fitted.calcZeroBond(5.0, 0.0, nullptr), curve()->value(kRef, curve()->getDayCounter(), 5.0), 1e-12);
    EXPECT_EQ(fitted.getDayCounterName(), "Act365Fixed");
    EXPECT_RAISES(HullWhiteModel("x", kRef, nullptr), "Exception HullWhiteModel: parameters must not be nullptr");
}

// The model's PDE runs in y = x + y0 (y0 the one-day zero rate the pricers
// read the solution at) with no curve in any coefficient: the curve's
// discount and the convexity's, P(t) exp(-V(t0, t) / 2), are given apart and
// applied exactly per step, whatever the forward does between the points.
// The grid counts Act365Fixed years; an Act360 curve's model runs 365/360
// of its years per grid year.
TEST(HullWhiteModel, PdeHoldsTheStateAloneAndItsDiscountApart) {
    const Grid1D x(std::vector<double>{-0.02, 0.0, 0.03, 0.07});
    const Grid1D t(std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0});
    for (DayCounter::Type type : {DayCounter::Act365Fixed, DayCounter::Act360}) {
        const auto dsc = curveCountedBy(type);
        const auto p = HullWhiteParametersConstCoeff::createFromMarketData(
            kA, kS, dsc, Zureduzad::Numerics::Interpolation::LINEAR, 0.0);
        HullWhiteModel model("hw", kRef, p);
        EXPECT_EQ(model.getDayCounterName(), DayCounter::toString(type));
        const double c = type == DayCounter::Act360 ? 365.0 / 360.0 : 1.0;
        Matrix reaction, convection, diffusion;
        model.getPdeCoefficients(dsc, reaction, convection, diffusion, kRef, x, t);
        const double y0 = model.getInitialValue(dsc, kRef);
        ASSERT_EQ(reaction.size1(), 5u);
        ASSERT_EQ(reaction.size2(), 4u);
        for (std::size_t i = 0; i < 5; ++i)
            for (std::size_t j = 0; j < 4; ++j) {
                EXPECT_NEAR(reaction(i, j), -c * (x[j] - y0), 1e-15);
                EXPECT_NEAR(convection(i, j), -c * kA * (x[j] - y0), 1e-15);
                EXPECT_NEAR(diffusion(i, j), c * kS * kS / 2.0, 1e-18);
            }
        std::vector<double> factors;
        model.getPdeDiscountFactors(dsc, kRef, t, factors);
        ASSERT_EQ(factors.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            const ptime date = DayCounter::fromYf_Act365Fixed(kRef, t[i]);
            EXPECT_NEAR(factors[i], dsc->value(kRef, date) * std::exp(-0.5 * p->V(0.0, c * t[i])), 1e-15) << i;
        }
        Zureduzad::Numerics::FiniteDifference::BoundaryConditionType::Type lo, up;
        std::vector<double> lv, uv;
        model.getPdeBoundaryConditions(dsc, lo, lv, up, uv, kRef, x, t);
        EXPECT_EQ(lo, Zureduzad::Numerics::FiniteDifference::BoundaryConditionType::SecondDerivative);
        EXPECT_EQ(uv.size(), 5u);
        EXPECT_RAISES(model.getPdeCoefficients(dsc, reaction, convection, diffusion, kRef, x,
                                               Grid1D(std::vector<double>{0.0})),
                      "Exception HullWhiteParameters: the short-rate PDE needs at least two time points");
    }
}

TEST(HullWhiteModel, CalibratedModelSavesAndLoads) {
    const auto dsc = curve();
    const std::vector<std::shared_ptr<HullWhiteParameters>> sets = {
        constParams(), std::make_shared<HullWhiteParametersPwConstCoeff>(dsc, Grid1D(std::vector<double>{0.0, 2.0}),
                                                                         std::vector<double>{0.1, 0.02},
                                                                         std::vector<double>{0.01, 0.012})};
    for (const auto& p : sets) {
        const std::shared_ptr<BaseModel> model = std::make_shared<HullWhiteModel>("hw", kRef, p);
        const std::string text = TessrinTest::jsonText(model);
        EXPECT_NE(text.find("\"polymorphic_name\": \"Finance::HullWhiteModel\""), std::string::npos);
        EXPECT_NE(text.find("\"modelT_\": \"HULL_WHITE\""), std::string::npos);
        for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<BaseModel>>(text),
                                 TessrinTest::binaryRoundTrip(model)}) {
            auto hw = std::dynamic_pointer_cast<HullWhiteModel>(back);
            ASSERT_TRUE(hw);
            EXPECT_EQ(hw->getObjectId(), "hw");
            EXPECT_EQ(hw->getUID(), model->getUID());
            EXPECT_EQ(hw->getReferenceDate(), kRef);
            for (double T : {0.5, 3.0, 12.0}) {
                EXPECT_NEAR(hw->calcZeroBond(T, 0.0, nullptr), p->A(0.0, T) * std::exp(-p->B(0.0, T) * p->r0_), 1e-15);
                const double r = 0.031;
                EXPECT_EQ(hw->calcZeroBond(T, 0.5, &r), HullWhiteModel("x", kRef, p).calcZeroBond(T, 0.5, &r));
            }
            EXPECT_NEAR(hw->calcZeroBondOption(1.0, 4.0, 0.9, true, 0.0, nullptr),
                        HullWhiteModel("x", kRef, p).calcZeroBondOption(1.0, 4.0, 0.9, true, 0.0, nullptr), 1e-15);
        }
    }
}

// The model's parameters are given in its curve's years, so the model counts
// time as its curve does. A file keeps the day counter it stores when it is
// the curve's; one that stores another is refused, naming both, rather than
// read on a clock the file does not say.
TEST(HullWhiteModel, LoadedModelKeepsItsCurvesDayCounterOrIsRefused) {
    for (DayCounter::Type type : {DayCounter::Act365Fixed, DayCounter::Act360}) {
        const auto p = HullWhiteParametersConstCoeff::createFromMarketData(
            kA, kS, curveCountedBy(type), Zureduzad::Numerics::Interpolation::LINEAR, 0.0);
        const std::shared_ptr<BaseModel> model = std::make_shared<HullWhiteModel>("hw", kRef, p);
        const std::string text = TessrinTest::jsonText(model);
        const std::string own = DayCounter::toString(type);
        const auto back = TessrinTest::fromJsonText<std::shared_ptr<BaseModel>>(text);
        EXPECT_EQ(back->getDayCounterName(), own);
        const std::string other = type == DayCounter::Act360 ? "Act365Fixed" : "Act360";
        std::string edited = text;
        const std::string stored = "\"dayCounter_\": \"" + own + "\"";
        ASSERT_NE(edited.find(stored), std::string::npos);
        edited.replace(edited.find(stored), stored.size(), "\"dayCounter_\": \"" + other + "\"");
        EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<BaseModel>>(edited),
                      "Exception HullWhiteModel hw: the stored day counter " + other + " is not that of its curve, " +
                          own + ": the model's parameters count time in the curve's years");
    }
}

}  // namespace HullWhiteModelTestUnit
}  // namespace
