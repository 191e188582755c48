#include <gtest/gtest.h>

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
// read the solution at): no curve in the convection, the curve's forward
// and the convexity s^2 (1 - e^{-at})^2 / (2 a^2) in the reaction. The
// forward per time point is its average over the point's half cells, so
// that the trapezoidal sum of the reactions integrates the forward to
// -ln P exactly, across the node at one year where it jumps.
TEST(HullWhiteModel, PdeRunsInTheShiftedStateWithTheCurveInTheReaction) {
    auto p = constParams();
    HullWhiteModel model("hw", kRef, p);
    const Textbook tb{p->dsc_, kA, kS};
    const Grid1D x(std::vector<double>{-0.02, 0.0, 0.03, 0.07});
    const Grid1D t(std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0});
    Matrix reaction, convection, diffusion;
    model.getPdeCoefficients(p->dsc_, reaction, convection, diffusion, kRef, x, t);
    const double y0 = model.getInitialValue(p->dsc_, kRef);
    EXPECT_NEAR(y0, 0.02, 1e-9);
    ASSERT_EQ(reaction.size1(), 5u);
    ASSERT_EQ(reaction.size2(), 4u);
    double integral = 0.0;
    for (std::size_t i = 0; i < 5; ++i) {
        const double e = 1.0 - std::exp(-kA * t[i]);
        const double forward = -(reaction(i, 1) + (x[1] - y0)) - kS * kS / (2.0 * kA * kA) * e * e;
        const double weight = 0.5 * ((i > 0 ? t[i] - t[i - 1] : 0.0) + (i < 4 ? t[i + 1] - t[i] : 0.0));
        integral += weight * forward;
        for (std::size_t j = 0; j < 4; ++j) {
            EXPECT_NEAR(reaction(i, j) - reaction(i, 1), -(x[j] - x[1]), 1e-15);
            EXPECT_NEAR(convection(i, j), -kA * (x[j] - y0), 1e-15);
            EXPECT_EQ(diffusion(i, j), kS * kS / 2.0);
        }
    }
    // inside the first interval the forward is the instantaneous one, 2 %
    EXPECT_NEAR(-(reaction(1, 1) + (x[1] - y0)) - kS * kS / (2.0 * kA * kA) * std::pow(1.0 - std::exp(-kA * 0.5), 2),
                tb.f(0.5), 1e-12);
    EXPECT_NEAR(integral, -std::log(tb.P(2.0)), 1e-14);
    Zureduzad::Numerics::FiniteDifference::BoundaryConditionType::Type lo, up;
    std::vector<double> lv, uv;
    model.getPdeBoundaryConditions(p->dsc_, lo, lv, up, uv, kRef, x, t);
    EXPECT_EQ(lo, Zureduzad::Numerics::FiniteDifference::BoundaryConditionType::SecondDerivative);
    EXPECT_EQ(uv.size(), 5u);
    EXPECT_RAISES(model.getPdeCoefficients(p->dsc_, reaction, convection, diffusion, kRef, x,
                                           Grid1D(std::vector<double>{0.0})),
                  "Exception HullWhiteParameters: the short-rate PDE needs at least two time points");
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

}  // namespace HullWhiteModelTestUnit
}  // namespace
