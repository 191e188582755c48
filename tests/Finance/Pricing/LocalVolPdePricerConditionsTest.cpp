// Conditions at dates inside the local-volatility PDE's grid: barriers
// observed on one date (against two-date Black-Scholes integrals), knock-ins
// across dividends, and exercise windows in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Pricing/LocalVolPdePricer.h"
#include "Finance/Specification/BarrierPayoff.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/ConvertibleBondSpecification.h"
#include "Numerics/FiniteDifference/PdeTimeNodes.h"
#include "support/ThetaStepWithRights.h"

namespace {
namespace LocalVolPdePricerConditionsTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

const ptime kVal = time_from_string("2024-01-02 00:00:00");
const ptime kOneYear = kVal + boost::gregorian::days(365);
const ptime kObserved = kVal + boost::gregorian::days(182);

double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double normPdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }

// P(X <= a, Y <= b) for standard normals of correlation rho, by Simpson's
// rule over y of phi(y) N((a - rho y) / sqrt(1 - rho^2)).
double binormCdf(double a, double b, double rho) {
    const double lo = -10.0, hi = std::min(b, 10.0);
    if (!(hi > lo)) return 0.0;
    const int n = 4000;
    const double h = (hi - lo) / n, s = std::sqrt(1.0 - rho * rho);
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double y = lo + i * h;
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        sum += w * normPdf(y) * normCdf((a - rho * y) / s);
    }
    return sum * h / 3.0;
}

struct Flat {
    double spot = 100.0, r = 0.03, q = 0.0, vol = 0.25;
};

struct Curves {
    std::shared_ptr<EquityForwardCurve> fwd;
    std::shared_ptr<VolatilitySurface> vol;
    std::shared_ptr<DiscountCurve> dsc;
};

Curves market(const Flat& m, const std::shared_ptr<DividendTable>& div = nullptr) {
    Curves c;
    auto ir = std::make_shared<DiscountCurve>("IR", kVal, m.r, DayCounter::Act365Fixed);
    auto bc = std::make_shared<DiscountCurve>("BC", kVal, m.q, DayCounter::Act365Fixed);
    c.fwd = std::make_shared<EquityForwardCurve>(kVal, m.spot, ir, bc, div, nullptr, false);
    c.vol = std::make_shared<VolatilitySurface>("VOL", kVal, c.fwd, DayCounter::Act365Fixed, m.vol);
    c.dsc = std::make_shared<DiscountCurve>("DSC", kVal, m.r, DayCounter::Act365Fixed);
    return c;
}

std::shared_ptr<const BarrierSpecification> product(const std::shared_ptr<PayoffStructure>& payoff,
                                                    const std::shared_ptr<BarrierSchedule>& barriers,
                                                    const std::shared_ptr<ExerciseSchedule>& exercise = nullptr,
                                                    const ptime& expiry = kOneYear) {
    return std::make_shared<BarrierSpecification>("PDE", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                  Currency("EUR"), "UDL", expiry, barriers, payoff, 1.0, exercise, "",
                                                  0, 0, BarrierSpecification::StringMap(), "BARRIER_OTHER");
}

// A barrier observed on one date, paying `into` (a rebate, or a product).
std::shared_ptr<BarrierSchedule> observedOnce(double level, bool down, const std::shared_ptr<PayoffStructure>& into,
                                              const ptime& day = kObserved) {
    auto bp = std::make_shared<BarrierPayoff>("AT", boost::posix_time::not_a_date_time, nullptr, into);
    auto barrier = std::make_shared<BarrierDefinition>(day, day, bp, level, true);
    return down ? std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{}, BarrierSchedule::Barriers{barrier})
                : std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{barrier}, BarrierSchedule::Barriers{});
}

PdePricingParameter grid(std::size_t nTime, std::size_t nSpot) {
    PdePricingParameter p;
    p.nTimeStepsPerYear = nTime;
    p.nSpotSteps = nSpot;
    return p;
}

double pdePrice(const Curves& c, const std::shared_ptr<const BarrierSpecification>& spec,
                const PdePricingParameter& param = PdePricingParameter()) {
    PricingResults results;
    LocalVolPdePricer::price(results, kVal, spec, c.vol, c.dsc, PricingRequest(), param, nullptr, 0.0);
    return results.getPrice();
}

double yf(const ptime& d) { return DayCounter(DayCounter::Act365Fixed).yf(kVal, d); }

// d2 of a log-normal spot from S to level K over t.
double d2(const Flat& m, double K, double t) {
    return (std::log(m.spot / K) + (m.r - m.q - 0.5 * m.vol * m.vol) * t) / (m.vol * std::sqrt(t));
}

// 1 paid at t1 when S(t1) >= K.
double digitalAtTheObservation(const Flat& m, double K) {
    const double t1 = yf(kObserved);
    return std::exp(-m.r * t1) * normCdf(d2(m, K, t1));
}

// A call at K paid at T unless S(t1) <= H: the two-date integral.
double callOutIfBelowOnce(const Flat& m, double K, double H) {
    const double t1 = yf(kObserved), T = yf(kOneYear), rho = std::sqrt(t1 / T);
    const double a2 = d2(m, K, T), b2 = d2(m, H, t1);
    const double a1 = a2 + m.vol * std::sqrt(T), b1 = b2 + m.vol * std::sqrt(t1);
    return m.spot * std::exp(-m.q * T) * binormCdf(a1, b1, rho) - K * std::exp(-m.r * T) * binormCdf(a2, b2, rho);
}

// ---- Barriers observed on one date ----

TEST(LocalVolPdePricerConditions, SingleObservationsAgreeWithTheTwoDateClosedForms) {
    const Flat m;
    const Curves c = market(m);
    const auto zero = std::make_shared<PayoffStructure>(0.0);
    const auto one = std::make_shared<PayoffStructure>(1.0);
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    // The reference integrals themselves: a barrier far below is the call.
    EXPECT_NEAR(callOutIfBelowOnce(m, 100.0, 1e-6),
                100.0 * normCdf(d2(m, 100.0, 1.0) + 0.25) - 100.0 * std::exp(-0.03) * normCdf(d2(m, 100.0, 1.0)),
                1e-9);
    for (double H : {100.0, 90.0, 110.0}) {
        const double digital = pdePrice(c, product(zero, observedOnce(H, false, one)));
        EXPECT_NEAR(digital, digitalAtTheObservation(m, H), 2e-3) << H;
        const double out = pdePrice(c, product(call, observedOnce(H, true, zero)));
        EXPECT_NEAR(out, callOutIfBelowOnce(m, 100.0, H), 2e-3) << H;  // 1.5e-3 at 100, 9e-4 and 6e-4
        // What the barrier delivers when it is hit: the call, knocked in.
        const double in = pdePrice(c, product(zero, observedOnce(H, true, call)));
        EXPECT_NEAR(in + out, pdePrice(c, product(call, nullptr)), 2e-3) << H;
    }
    // At the level 100 the digital is 0.4911888 against 0.4911886.
    EXPECT_NEAR(pdePrice(c, product(zero, observedOnce(100.0, false, one))), digitalAtTheObservation(m, 100.0), 1e-6);
}

// Applied inside a step, an observation is half a step off and its error
// falls with the square root of the step (a hundredth at 60 steps a year);
// as a jump at its own node it is exact in time but for the damping steps.
TEST(LocalVolPdePricerConditions, SingleObservationsHaveNoErrorOfTheTimeStep) {
    const Flat m;
    const Curves c = market(m);
    const auto digital = product(std::make_shared<PayoffStructure>(0.0),
                                 observedOnce(100.0, false, std::make_shared<PayoffStructure>(1.0)));
    const double fine = pdePrice(c, digital, grid(480, 200));
    for (std::size_t n : {15, 30, 60, 120}) EXPECT_NEAR(pdePrice(c, digital, grid(n, 200)), fine, 1e-5) << n;
}

// ---- Knock-ins whose barrier a dividend can cross ----

std::shared_ptr<DividendTable> dividendOn(int days, double cash, double proportional) {
    const ptime ex = kVal + boost::gregorian::days(days);
    return std::make_shared<DividendTable>("DIV", kVal, std::vector<ptime>{ex}, std::vector<double>{proportional},
                                           std::vector<double>{cash}, std::vector<double>{1.0},
                                           std::vector<ptime>{ex});
}

std::shared_ptr<BarrierSchedule> downOverTheLife(double level, const std::shared_ptr<PayoffStructure>& into) {
    auto bp = std::make_shared<BarrierPayoff>("IN", boost::posix_time::not_a_date_time, nullptr, into);
    auto barrier = std::make_shared<BarrierDefinition>(kVal, kOneYear, bp, level, true);
    return std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{}, BarrierSchedule::Barriers{barrier});
}

TEST(LocalVolPdePricerConditions, KnockInPlusKnockOutIsTheVanillaAcrossDividends) {
    Flat m;
    m.vol = 0.22;
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    const auto zero = std::make_shared<PayoffStructure>(0.0);
    struct Case {
        const char* name;
        double cash, proportional;
    };
    for (const Case& d : {Case{"cash 4", 4.0, 0.0}, Case{"proportional 3 %", 0.0, 0.03}}) {
        const Curves c = market(m, dividendOn(40, d.cash, d.proportional));
        const PdePricingParameter fine = grid(240, 800);
        const double in = pdePrice(c, product(zero, downOverTheLife(85.0, call)), fine);
        const double out = pdePrice(c, product(call, downOverTheLife(85.0, zero)), fine);
        const double vanilla = pdePrice(c, product(call, nullptr), fine);
        EXPECT_NEAR(in + out - vanilla, 0.0, 1e-3) << d.name << ": in " << in << " out " << out;
        EXPECT_GT(in, 0.5) << d.name;
    }
}

// ---- Exercise windows in any order ----

std::shared_ptr<ExerciseSchedule> windows(const std::vector<std::pair<ptime, ptime> >& spans,
                                          const std::vector<std::shared_ptr<PayoffStructure> >& payoffs) {
    std::vector<ptime> starts, ends;
    for (const auto& s : spans) {
        starts.push_back(s.first);
        ends.push_back(s.second);
    }
    return std::make_shared<ExerciseSchedule>(starts, ends, payoffs);
}

// Bermudan puts exercisable after 182 days and at the expiry, listed either
// way, against QuantLib 1.29 (FdBlackScholesVanillaEngine, 1600 x 1600,
// Douglas; the same market): 8.516454 at 100, 14.318037 at 110.
TEST(LocalVolPdePricerConditions, BermudanDatesApplyInEitherOrder) {
    const Flat m;
    const Curves c = market(m);
    const ptime d1 = kVal + boost::gregorian::days(182);
    for (const auto& ref : {std::make_pair(100.0, 8.516454), std::make_pair(110.0, 14.318037)}) {
        const auto put = std::make_shared<PayoffStructure>(OptionType::Put, ref.first);
        const double inOrder =
            pdePrice(c, product(put, nullptr, windows({{d1, d1}, {kOneYear, kOneYear}}, {put, put})));
        const double expiryFirst =
            pdePrice(c, product(put, nullptr, windows({{kOneYear, kOneYear}, {d1, d1}}, {put, put})));
        EXPECT_EQ(inOrder, expiryFirst) << ref.first;
        EXPECT_NEAR(expiryFirst, ref.second, 2e-3) << ref.first;  // 7.7e-4 and 1.6e-3
    }
}

// The Black-Scholes put on the flat market.
double europeanPut(const Flat& m, double K, double T) {
    const double sd = m.vol * std::sqrt(T);
    const double d = (std::log(m.spot / K) + (m.r - m.q - 0.5 * m.vol * m.vol) * T) / sd;
    return K * std::exp(-m.r * T) * normCdf(-d) - m.spot * std::exp(-m.q * T) * normCdf(-d - sd);
}

// A right on the valuation date is exercised on the value at the spot: a
// put (K 100, one year) with rights today and at the expiry is worth
// max(K - S, the European put), exactly, on both sides of the exercise
// boundary (where K - S meets the put, found here by bisection: 80.7176).
// At the default grid it is max(K - S, the PDE's European) at the spot's
// node, and so no further from the exact value than the PDE's European is
// from Black-Scholes. The node's cell mean over the kink of the exercise
// read the price 4.1e-3 high at the boundary, 2.1e-3 at 80.70 and 2.0e-3
// at 80.74 (1.5e-3 from the exact value, where the European is 4.8e-4
// low).
TEST(LocalVolPdePricerConditions, ARightOnTheValuationDateIsTheLargerOfExerciseAndContinuation) {
    const double T = yf(kOneYear);
    double lo = 70.0, hi = 90.0;
    for (int i = 0; i < 100; ++i) {
        Flat m;
        m.spot = 0.5 * (lo + hi);
        (100.0 - m.spot > europeanPut(m, 100.0, T) ? lo : hi) = m.spot;
    }
    const double boundary = 0.5 * (lo + hi);
    EXPECT_NEAR(boundary, 80.7176, 1e-4);
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    const auto today = product(put, nullptr, windows({{kVal, kVal}, {kOneYear, kOneYear}}, {put, put}));
    for (double spot : {75.0, 80.5, 80.70, boundary, 80.74, 81.0, 85.0, 100.0}) {
        Flat m;
        m.spot = spot;
        const Curves c = market(m);
        const double bermudan = pdePrice(c, today), european = pdePrice(c, product(put, nullptr));
        const double exact = std::max(100.0 - spot, europeanPut(m, 100.0, T));
        EXPECT_NEAR(bermudan, std::max(100.0 - spot, european), 1e-9) << spot;
        EXPECT_LE(std::fabs(bermudan - exact), std::fabs(european - europeanPut(m, 100.0, T)) + 1e-9) << spot;
    }
}

// A delivered product's barrier watched until after the expiry is watched
// up to it: the same price as one ending at the expiry. Its end has no time
// node, and the barrier was dropped: the knock-in delivered the call.
TEST(LocalVolPdePricerConditions, ADeliveredWindowBeyondTheExpiryIsWatchedUpToIt) {
    const Curves c = market(Flat());
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    const auto zero = std::make_shared<PayoffStructure>(0.0);
    auto upAndInto = [&](const std::shared_ptr<BarrierSchedule>& delivered) {
        auto bp = std::make_shared<BarrierPayoff>("IN", boost::posix_time::not_a_date_time, delivered, call);
        auto barrier = std::make_shared<BarrierDefinition>(kVal, kOneYear, bp, 110.0, true);
        return product(zero, std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{barrier},
                                                               BarrierSchedule::Barriers{}));
    };
    auto downAndOutTo = [&](const ptime& end) {
        auto bp = std::make_shared<BarrierPayoff>("OUT", boost::posix_time::not_a_date_time, nullptr, zero);
        auto barrier = std::make_shared<BarrierDefinition>(kVal, end, bp, 90.0, true);
        return std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{}, BarrierSchedule::Barriers{barrier});
    };
    const double toExpiry = pdePrice(c, upAndInto(downAndOutTo(kOneYear)));
    EXPECT_EQ(pdePrice(c, upAndInto(downAndOutTo(kOneYear + boost::gregorian::days(30)))), toExpiry);
    EXPECT_LT(toExpiry, pdePrice(c, upAndInto(nullptr)) - 0.05);
}

// A barrier date a second after another keeps a node of its own: a
// down-and-out at 80 to the half-year and at 90 from a second later prices
// as with the second window an hour later. The grid's generator kept
// one of the two dates, and the barrier whose end lost its node was
// dropped: the price was that of the barrier at 90 alone.
TEST(LocalVolPdePricerConditions, ABarrierDateASecondFromAnotherKeepsItsNode) {
    const Curves c = market(Flat());
    const auto zero = std::make_shared<PayoffStructure>(0.0);
    const ptime half = kVal + boost::gregorian::days(182);
    auto downAndOut = [&](const std::vector<std::tuple<ptime, ptime, double> >& spans) {
        BarrierSchedule::Barriers down;
        for (const auto& w : spans) {
            auto bp = std::make_shared<BarrierPayoff>("OUT", boost::posix_time::not_a_date_time, nullptr, zero);
            down.push_back(
                std::make_shared<BarrierDefinition>(std::get<0>(w), std::get<1>(w), bp, std::get<2>(w), true));
        }
        return product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0),
                       std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{}, down));
    };
    auto apart = [&](const boost::posix_time::time_duration& gap) {
        return pdePrice(c, downAndOut({{half + gap, kOneYear, 90.0}, {kVal, half, 80.0}}));
    };
    const double second = apart(boost::posix_time::seconds(1));
    EXPECT_NEAR(second, apart(boost::posix_time::hours(1)), 1e-3);  // 3.3e-4, the hour unwatched
    EXPECT_LT(second, pdePrice(c, downAndOut({{half + boost::posix_time::seconds(1), kOneYear, 90.0}})) - 0.05);
}

// A barrier observed on an ex-date is read with the dividend's jump as one
// change also where the holder has a right of exercise (here one that never
// binds: a rebate of 0): the error of the digital keeps falling fourfold per
// doubling of the grid. The holder's exercise just before the jump hid the
// jump from that reading, and the error fell as 2.7e-4, 2.4e-4, 1.2e-4.
TEST(LocalVolPdePricerConditions, AnObservationOnAnExDateKeepsSecondOrderUnderAnExerciseRight) {
    const Curves c = market(Flat(), dividendOn(182, 4.0, 0.0));
    const double f = c.fwd->value(kVal, kObserved), t = yf(kObserved), vol = Flat().vol;
    const double exact =
        std::exp(-Flat().r * t) * normCdf((std::log(f / 100.0) - 0.5 * vol * vol * t) / (vol * std::sqrt(t)));
    const auto never = windows({{kVal, kOneYear}}, {std::make_shared<PayoffStructure>(OptionType::Rebate, 0.0)});
    const auto digital = product(std::make_shared<PayoffStructure>(0.0),
                                 observedOnce(100.0, false, std::make_shared<PayoffStructure>(1.0)), never);
    std::vector<double> errors;
    for (std::size_t scale : {1, 2, 4, 8}) errors.push_back(pdePrice(c, digital, grid(60 * scale, 200 * scale)) - exact);
    EXPECT_LT(std::fabs(errors[0]), 1e-4);
    for (std::size_t i = 0; i + 1 < errors.size(); ++i)
        EXPECT_GT(std::fabs(errors[i]), 3.0 * std::fabs(errors[i + 1])) << errors[i] << " then " << errors[i + 1];
}

// A right to exercise on one date is a condition at its date's node like
// any other: the projection there, then the implicit steps that damp the
// kink it leaves. Taken in the step's solve, the Bermudan put above lost its
// order in time (the changes from 60 to 120, 240 and 480 steps a year at 800
// spot steps were 2.1e-4, 4.1e-4 and 2.8e-4; at 3200 spot steps 60 steps a
// year were 1.2e-3 off the limit in time, now 7e-5); now each change is about
// a quarter of the one before.
TEST(LocalVolPdePricerConditions, ABermudanDateIsOfSecondOrderInTime) {
    const Curves c = market(Flat());
    const ptime d1 = kVal + boost::gregorian::days(182);
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    const auto spec = product(put, nullptr, windows({{d1, d1}, {kOneYear, kOneYear}}, {put, put}));
    std::vector<double> prices;
    for (std::size_t n : {60, 120, 240, 480}) prices.push_back(pdePrice(c, spec, grid(n, 800)));
    for (std::size_t i = 0; i + 2 < prices.size(); ++i) {
        const double coarse = prices[i + 1] - prices[i], fine = prices[i + 2] - prices[i + 1];
        EXPECT_GT(std::fabs(coarse), 3.0 * std::fabs(fine)) << i;
    }
}

// A right on one date costs its node, the nodes of its damping steps and
// those of the steps growing from theirs to the grid's node before: the
// one-year Bermudan put above (a date at 182 days) on a grid of 89 time
// nodes at 60 steps a year, the European on 80, the right as a window from
// that date to the expiry on 89 as well (a window's start is a change of the
// exercise, with its own node and damping steps). The date's node is there, with the three damping steps
// before it minEulerDomainAfterSingularity / 3 apart, then steps growing by
// about 1.5 up to the grid's node before.
TEST(LocalVolPdePricerConditions, ARightOnOneDateCostsItsNodes) {
    const Curves c = market(Flat());
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    const double damping = PdePricingParameter().minEulerDomainAfterSingularity;
    auto timeGrid = [&](const std::shared_ptr<ExerciseSchedule>& exercise) {
        LocalVolPdePricer::Grid1D grid;
        LocalVolPdePricer::computeTimeGrid(grid, kVal, kOneYear, nullptr, c.vol, 60, exercise, 3, damping);
        return grid;
    };
    EXPECT_EQ(timeGrid(nullptr).size(), 80u);
    EXPECT_EQ(timeGrid(windows({{kObserved, kOneYear}}, {put})).size(), 89u);
    const auto bermudan = timeGrid(windows({{kObserved, kObserved}, {kOneYear, kOneYear}}, {put, put}));
    EXPECT_EQ(bermudan.size(), 89u);
    using Zureduzad::Numerics::FiniteDifference::PdeTimeNodes;
    const double t1 = yf(kObserved);
    const std::size_t date = PdeTimeNodes::nodeOf(bermudan, t1);
    ASSERT_NE(date, PdeTimeNodes::kNoNode);
    for (std::size_t j = 1; j <= 3; ++j) EXPECT_NEAR(bermudan[date - j], t1 - damping * j / 3.0, 1e-12) << j;
    // Before them a step as long as theirs together, then six growing by one
    // factor, 1 + 30 times the grid's step before them (6.28 days): 1.52;
    // the last step reaches the grid's node.
    auto stepBefore = [&](std::size_t k) { return bermudan[k] - bermudan[k - 1]; };
    EXPECT_NEAR(stepBefore(date - 3), damping, 1e-12);
    const double growth = 1.0 + 30.0 * stepBefore(date - 11);
    EXPECT_NEAR(growth, 1.516, 1e-3);
    for (std::size_t k = date - 4; k > date - 10; --k)
        EXPECT_NEAR(stepBefore(k) / stepBefore(k + 1), growth, 1e-9) << k;
}

// A delivered product's rights on one date are nodes of the grid it shares:
// an up-and-in barrier below the spot delivers the Bermudan put at once, at
// its own price (within 2.6e-4: the knock-in's spot grid holds the
// barrier level as a node, the Bermudan's own does not). Its date was no node, its right
// never in force, and the knock-in delivered the European put (8.391
// against 8.515).
TEST(LocalVolPdePricerConditions, ADeliveredProductsRightsOnOneDateAreTaken) {
    const Curves c = market(Flat());
    const ptime d1 = kVal + boost::gregorian::days(182);
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    const auto rights = windows({{d1, d1}, {kOneYear, kOneYear}}, {put, put});
    auto bp = std::make_shared<BarrierPayoff>("IN", boost::posix_time::not_a_date_time, nullptr, put, rights);
    auto in = std::make_shared<BarrierDefinition>(kVal, kOneYear, bp, 50.0, true);
    const auto knockIn = product(std::make_shared<PayoffStructure>(0.0),
                                 std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{in},
                                                                   BarrierSchedule::Barriers{}));
    EXPECT_NEAR(pdePrice(c, knockIn), pdePrice(c, product(put, nullptr, rights)), 1e-3);
}

// A delivered product's observation on one date is a condition with its
// damping steps like the product's own: an up-and-in barrier below the spot
// delivers the digital observed at 182 days at once, at the digital's own
// price on a fine grid from 15 steps a year on (within 2e-6).
TEST(LocalVolPdePricerConditions, ADeliveredProductsObservationIsDampedAsItsOwn) {
    const Flat m;
    const Curves c = market(m);
    const auto zero = std::make_shared<PayoffStructure>(0.0);
    const auto digital = observedOnce(100.0, false, std::make_shared<PayoffStructure>(1.0));
    auto bp = std::make_shared<BarrierPayoff>("IN", boost::posix_time::not_a_date_time, digital, zero);
    auto in = std::make_shared<BarrierDefinition>(kVal, kOneYear, bp, 50.0, true);
    const auto knockIn =
        product(zero, std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{in}, BarrierSchedule::Barriers{}));
    const double fine = pdePrice(c, product(zero, digital), grid(480, 200));
    for (std::size_t n : {15, 30, 60, 120}) EXPECT_NEAR(pdePrice(c, knockIn, grid(n, 200)), fine, 1e-5) << n;
}

// A convertible without coupons on a CRR tree of ten steps a day, so that
// every date is a step: conversion into one share throughout, the holder's
// put on day 91, the issuer's call at 110 from day 182; at each date
// V = max(conversion, put, min(V, call)): the holder converts or puts, the
// issuer calls, and a called holder may still convert.
struct ConvertibleRights {
    int putDay = 91, callFrom = 182, couponDay = -1;
    double put = 102.0, call = 110.0, redemption = 100.0, coupon = 0.0;
};

double convertibleOnATree(const Flat& m, const ConvertibleRights& x) {
    const int perDay = 10, n = 365 * perDay;
    const double dt = 1.0 / (365.0 * perDay), up = std::exp(m.vol * std::sqrt(dt));
    const double p = (std::exp((m.r - m.q) * dt) - 1.0 / up) / (up - 1.0 / up), disc = std::exp(-m.r * dt);
    std::vector<double> v(n + 1);
    auto rights = [&](int step, double S, double value) {
        if (step >= x.callFrom * perDay) value = std::min(value, x.call);
        if (step == x.putDay * perDay) value = std::max(value, x.put);
        return std::max(value, S);
    };
    for (int j = 0; j <= n; ++j) v[j] = rights(n, m.spot * std::pow(up, 2 * j - n), x.redemption);
    for (int step = n - 1; step >= 0; --step) {
        double S = m.spot * std::pow(up, -step);
        // The coupon of a date goes to whoever holds the bond then: after
        // the rights of the date, whether one is taken or not.
        const double paid = step == x.couponDay * perDay ? x.coupon : 0.0;
        for (int j = 0; j <= step; ++j, S *= up * up)
            v[j] = rights(step, S, disc * (p * v[j + 1] + (1.0 - p) * v[j])) + paid;
    }
    return v[0];
}

// A payment of `amount` on one date, whatever the spot.
std::shared_ptr<BarrierSchedule> paidOn(const ptime& day, double amount) {
    auto bp = std::make_shared<BarrierPayoff>("PAID", boost::posix_time::not_a_date_time, nullptr,
                                              std::make_shared<PayoffStructure>(amount));
    auto barrier = std::make_shared<BarrierDefinition>(day, day, bp, 0.0, false);
    return std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{barrier}, BarrierSchedule::Barriers{});
}

TEST(LocalVolPdePricerConditions, ConvertibleRightsMeetByOneRule) {
    const Flat m;
    const Curves c = market(m);
    const auto day = [](int d) { return kVal + boost::gregorian::days(d); };
    const auto share = std::make_shared<PayoffStructure>(OptionType::LongStock, 1.0);
    struct Case {
        const char* name;
        bool call, put;
    };
    double full = 0.0;
    for (const Case& k : {Case{"call and put", true, true}, Case{"no call", false, true}, Case{"no put", true, false}}) {
        ConvertibleRights x;
        x.put = k.put ? 102.0 : 0.0;
        x.call = k.call ? 110.0 : 1e9;
        // Conversions first, then calls and puts, as a convertible lists them.
        std::vector<std::pair<ptime, ptime> > spans{{kVal, kOneYear}};
        std::vector<std::shared_ptr<PayoffStructure> > payoffs{share};
        if (k.call) {
            spans.emplace_back(day(x.callFrom), kOneYear);
            payoffs.push_back(std::make_shared<PayoffStructure>(OptionType::ShortRebate, x.call));
        }
        if (k.put) {
            spans.emplace_back(day(x.putDay), day(x.putDay));
            payoffs.push_back(std::make_shared<PayoffStructure>(OptionType::Rebate, x.put));
        }
        const auto spec = product(std::make_shared<PayoffStructure>(x.redemption), nullptr, windows(spans, payoffs));
        const double tree = convertibleOnATree(m, x);
        EXPECT_NEAR(pdePrice(c, spec), tree, 0.01) << k.name;  // 6.8e-3, 1.8e-3 and 9.1e-3 per 100
        if (k.call && k.put) full = tree;
        // Each right moves the price, so that one dropped shows.
        if (!(k.call && k.put)) {
            EXPECT_GT(std::fabs(tree - full), 0.1) << k.name;
        }
    }
}

// A coupon goes to whoever holds the bond on its date, whichever right is
// taken there: a holder who puts on the coupon date is paid the put price
// and the coupon, whether or not the issuer's call is in force too, as on a
// tree that pays the coupon after the date's rights (within 2.9e-3 and
// 2.4e-3 per 100 on days 150 and 250). Where the call was in force, the
// holder's rights came after the coupon and a put there took it away:
// 0.74 per 100 below the tree on day 250.
TEST(LocalVolPdePricerConditions, ACouponIsPaidWhateverTheRightsOfItsDate) {
    const Flat m;
    const Curves c = market(m);
    const auto day = [](int d) { return kVal + boost::gregorian::days(d); };
    const auto share = std::make_shared<PayoffStructure>(OptionType::LongStock, 1.0);
    for (int couponDay : {150, 250}) {
        ConvertibleRights x;
        x.couponDay = x.putDay = couponDay;
        x.coupon = 5.0;
        const auto rights = windows({{kVal, kOneYear}, {day(x.callFrom), kOneYear}, {day(x.putDay), day(x.putDay)}},
                                    {share, std::make_shared<PayoffStructure>(OptionType::ShortRebate, x.call),
                                     std::make_shared<PayoffStructure>(OptionType::Rebate, x.put)});
        const auto spec = product(std::make_shared<PayoffStructure>(x.redemption), paidOn(day(couponDay), x.coupon),
                                  rights);
        const double tree = convertibleOnATree(m, x);
        EXPECT_NEAR(pdePrice(c, spec), tree, 0.01) << "coupon on day " << couponDay;
    }
}

// Just before a dividend goes ex the holder converts to get it, whether or
// not the issuer's call is in force then: a call that never binds (at 1e6)
// cannot change the price. When the call's window skipped all exercise
// before the jump, it lowered this convertible by 2.2e-4 (the gap stayed
// under grid refinement); the residual 3.4e-6 is the step solve's other
// obstacle form.
TEST(LocalVolPdePricerConditions, CallThatNeverBindsLeavesConversionBeforeTheDividend) {
    const Curves c = market(Flat(), dividendOn(200, 5.0, 0.0));
    const auto share = std::make_shared<PayoffStructure>(OptionType::LongStock, 1.0);
    const auto never = std::make_shared<PayoffStructure>(OptionType::ShortRebate, 1e6);
    const auto redemption = std::make_shared<PayoffStructure>(100.0);
    const double converts = pdePrice(c, product(redemption, nullptr, windows({{kVal, kOneYear}}, {share})));
    const double called = pdePrice(
        c, product(redemption, nullptr,
                   windows({{kVal, kOneYear}, {kVal + boost::gregorian::days(100), kOneYear}}, {share, never})));
    EXPECT_NEAR(called, converts, 2e-5);
}

// A bond of 100 without coupons, issued on the valuation date.
std::shared_ptr<const BondSpecification> bondWithoutCoupons(const ptime& maturity) {
    return std::make_shared<const BondSpecification>("ZCB", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                     Currency("EUR"), maturity, kVal, 100.0,
                                                     std::vector<CouponDescription>(), 0, 0,
                                                     BaseSpecification::StringMap(), "");
}

// The convertible of the gamma tests below on a grid of its own: uniform in
// S (0 to 400, steps of 0.1), four steps a day, the cash dividend a jump of
// the slice, the local volatility of the spot less the dividends ahead,
// sigma (S - D) / S; the first steps after the maturity, the put, the
// dividend and the call window's opening implicit, Crank-Nicolson elsewhere.
// The conversion and the call, rights at any time, bind inside each step's
// solve (V = max(S, min(V, call)) during the back substitution from the top,
// where both bind); the put on its day is a projection of the slice. The
// value on a day is read at S by the cubic through the nodes on S's side of
// the call price (a node: the value bends there when the call is in force),
// with that day's rights then taken at S. A call projected after each step
// instead is a call four times a day: below 106 it left a band where the
// value was 106 (105.5 to 106 on day 200), and the value falls to the
// limit at half order in the step (105.551, 105.482, 105.448 at 4, 16, 64
// steps a day at spot 104, against 105.414).
struct ReferenceConvertible {
    double sigma = 0.30, r = 0.03, cash = 2.0, call = 106.0, put = 101.0, dS = 0.1;
    int callFrom = 50, callTo = 500, putDay = 365, exDay = 250, maturity = 730, perDay = 4;

    bool callable(double day) const { return day >= callFrom - 1e-9 && day <= callTo + 1e-9; }
    double exercised(double v, double S, double day, bool putToday) const {
        if (callable(day)) v = std::min(v, call);
        if (putToday) v = std::max(v, put);
        return std::max(v, S);
    }
    void project(std::vector<double>& V, double day, bool putToday) const {
        for (std::size_t j = 0; j < V.size(); ++j) V[j] = exercised(V[j], dS * static_cast<double>(j), day, putToday);
    }
    // One theta step of L V = a V'' + b V' - r V (V'' = 0 at both ends) to
    // `day`, the rights in force then taken node by node as the back
    // substitution reaches them.
    void step(std::vector<double>& V, double D, double theta, double dt, double day) const {
        auto row = [&](std::size_t j, double& down, double& centre, double& up) {
            const double S = dS * static_cast<double>(j), x = std::max(S - D, 0.0);
            const double a = 0.5 * sigma * sigma * x * x / (dS * dS), b = r * S / (2.0 * dS);
            down = a - b;
            centre = -(2.0 * a + r);
            up = a + b;
        };
        auto solved = [&](std::size_t j, double v) { return exercised(v, dS * static_cast<double>(j), day, false); };
        stepper(V, theta, dt, true, row, solved);
    }
    mutable TessrinTest::ThetaStepWithRights stepper;
    // The slice on day `valDay`.
    std::vector<double> solve(int valDay) const {
        std::vector<double> V(4001, 100.0);
        project(V, maturity, false);
        const double dt = 1.0 / (365.0 * perDay);
        int implicitSteps = 4;
        for (int k = maturity * perDay; k > valDay * perDay; --k) {
            const double day = static_cast<double>(k - 1) / perDay;
            const double D = day < exDay ? cash * std::exp(-r * (exDay - day) / 365.0) : 0.0;
            step(V, D, implicitSteps-- > 0 ? 1.0 : 0.5, dt, day);
            const bool onDay = (k - 1) % perDay == 0;
            const int d = (k - 1) / perDay;
            if (onDay && d == putDay) project(V, day, true);
            if (onDay && d == exDay) {
                const std::vector<double> after(V);
                for (std::size_t j = 0; j < V.size(); ++j) {
                    const double u = std::max(dS * static_cast<double>(j) - cash, 0.0) / dS;
                    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(u), V.size() - 2);
                    V[j] = after[i] + (u - static_cast<double>(i)) * (after[i + 1] - after[i]);
                }
                project(V, day, false);
            }
            if (onDay && (d == exDay || d == putDay || d == callFrom)) implicitSteps = 4;
        }
        return V;
    }
    // The value on day `valDay` at S off its slice V.
    double at(const std::vector<double>& V, double S, int valDay) const {
        const double u = S / dS;
        const std::size_t kink = static_cast<std::size_t>(std::lround(call / dS));
        std::size_t i = static_cast<std::size_t>(u);
        if (i < kink && i + 2 > kink) i = kink - 2;
        if (i >= kink && i < kink + 1) i = kink + 1;
        const double w = u - static_cast<double>(i), p0 = V[i - 1], p1 = V[i], p2 = V[i + 1], p3 = V[i + 2];
        const double cubic =
            p1 + 0.5 * w * (p2 - p0 + w * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + w * (3.0 * (p1 - p2) + p3 - p0)));
        return exercised(cubic, S, valDay, valDay == putDay);
    }
};

// The results of a product valued on `val` at spot S, with delta and gamma
// when asked: 3 %, a cash dividend of 2 going ex on day 250, flat 30 % or,
// on a smile, SSVI (30 % at the money, rho -0.6, eta 1, gamma 0.5).
PricingResults convertibleResults(const std::shared_ptr<const BarrierSpecification>& spec, const ptime& val,
                                  double S, bool smile = false, bool delta = true,
                                  const PdePricingParameter& param = PdePricingParameter()) {
    const ptime ex = kVal + boost::gregorian::days(250);
    auto ir = std::make_shared<DiscountCurve>("IR", val, 0.03, DayCounter::Act365Fixed);
    auto bc = std::make_shared<DiscountCurve>("BC", val, 0.0, DayCounter::Act365Fixed);
    auto div = std::make_shared<DividendTable>("DIV", val, std::vector<ptime>{ex}, std::vector<double>{0.0},
                                               std::vector<double>{2.0}, std::vector<double>{1.0},
                                               std::vector<ptime>{ex});
    auto fwd = std::make_shared<EquityForwardCurve>(val, S, ir, bc, div, nullptr, false);
    std::vector<ptime> expiries;
    for (int years : {1, 2, 5, 10}) expiries.push_back(kVal + boost::gregorian::days(365 * years));
    auto vol = smile ? std::make_shared<VolatilitySurface>("SSVI", val, fwd, DayCounter::Act365Fixed, expiries,
                                                           std::vector<double>(expiries.size(), 0.30), -0.6, 1.0, 0.5)
                     : std::make_shared<VolatilitySurface>("VOL", val, fwd, DayCounter::Act365Fixed, 0.30);
    auto dsc = std::make_shared<DiscountCurve>("DSC", val, 0.03, DayCounter::Act365Fixed);
    PricingRequest request;
    request.delta_ = delta;
    PricingResults results;
    LocalVolPdePricer::price(results, val, spec, vol, dsc, request, param, nullptr, 0.0);
    return results;
}

double convertibleGamma(const std::shared_ptr<const BarrierSpecification>& spec, const ptime& val, double S,
                        bool smile = false) {
    return convertibleResults(spec, val, S, smile)
        .getResults()
        .at(PricingResults::makeKey(PricingResults::GAMMA, "UDL", "UDL"))
        .first;
}

double convertiblePrice(const std::shared_ptr<const BarrierSpecification>& spec, const ptime& val, double S,
                        bool smile = false, const PdePricingParameter& param = PdePricingParameter()) {
    return convertibleResults(spec, val, S, smile, false, param).getPrice();
}

// The convertible of the tests below: a two-year convertible into one share
// (redemption 100, the issuer's call at 106 on days 50 to 500, the holder's
// put at 101 on day 365).
std::shared_ptr<const BarrierSpecification> convertibleCalledAt106() {
    const ptime maturity = kVal + boost::gregorian::days(730);
    auto day = [](int d) { return kVal + boost::gregorian::days(d); };
    using CB = ConvertibleBondSpecification;
    const CB cb("CB", "UDL", bondWithoutCoupons(maturity), {CB::Conversion(false, 1.0, kVal, maturity)},
                {CB::CallPut(true, 106.0, day(50), day(500)), CB::CallPut(false, 101.0, day(365), day(365))});
    return cb.restateAsBarrierSpecification({100.0}, {maturity});
}

// The convertible (a cash dividend of 2 going ex on day 250, flat 30 %, 3 %):
// gamma at the default grid within 3 % of the reference's, by the same
// bumps (0.5 % of the spot), at spots 100 to 112 on day 0 (0.21 % at the
// most) and, with the call in force, on day 200 (0.15 % at the most), where
// the value bends at the call price from below 106 to the share: at the
// spots whose bumps stay above it gamma is the share's, 0, to rounding
// (1e-9), and those whose bumps straddle it (105.5 to 106.5) take the bend
// as the reference does (0.07 % at the most). The call's window opened
// between nodes of Crank-Nicolson steps, which carried the kink its
// obstacle left there undamped to the valuation date: gamma was 24.6 % low
// at 106 and 5 to 7 % high at 104.5 to 107.5. On day 200 the bumped prices
// were read by cubics across the node at 106: gamma was -0.0214 at 105.25
// (0.00487), -0.018 at 106.75 (0), 22 % low at 105.5 and 23 % at 106.5.
TEST(LocalVolPdePricerConditions, ConvertibleGammaAgreesWithAReferenceAroundItsCallPrice) {
    auto day = [](int d) { return kVal + boost::gregorian::days(d); };
    const auto spec = convertibleCalledAt106();
    const ReferenceConvertible reference;
    struct Case {
        int valDay;
        std::vector<double> spots;
    };
    for (const Case& k :
         {Case{0, {100.0, 102.0, 104.0, 104.5, 105.25, 106.0, 106.75, 107.5, 109.0, 112.0}},
          Case{200, {100.0, 102.0, 104.0, 104.5, 105.0, 105.25, 105.5, 105.75, 106.0, 106.25, 106.5, 106.75, 107.0,
                     107.75, 110.0, 112.0}}}) {
        const std::vector<double> V = reference.solve(k.valDay);
        for (double S : k.spots) {
            const double h = 0.005 * S;
            const double exact = (reference.at(V, S + h, k.valDay) - 2.0 * reference.at(V, S, k.valDay) +
                                  reference.at(V, S - h, k.valDay)) /
                                 (h * h);
            const double gamma = convertibleGamma(spec, day(k.valDay), S);
            EXPECT_NEAR(gamma, exact, std::max(0.03 * std::fabs(exact), 1e-9)) << "day " << k.valDay << ", " << S;
        }
    }
}

// The convertible on day 200, the call in force: worth the share from the
// call price up, and below it less than 106, within 2e-3 of the reference at
// the default grid (9e-4 at the most, at 104), with no band below 106 where
// it is 106 (the value just after the call of any moment of the window,
// V = max(S, min(V, 106)), the share where the issuer calls).
TEST(LocalVolPdePricerConditions, ConvertibleCalledTodayIsTheShareFromItsCallPriceOn) {
    const ptime val = kVal + boost::gregorian::days(200);
    const auto spec = convertibleCalledAt106();
    const ReferenceConvertible reference;
    const std::vector<double> V = reference.solve(200);
    for (double S : {104.0, 105.5, 105.9, 105.99, 106.0, 106.1, 106.5, 108.0}) {
        const double price = convertiblePrice(spec, val, S);
        if (S >= 106.0) {
            EXPECT_NEAR(price, S, 1e-9) << S;
        } else {
            EXPECT_LT(price, 106.0 - 0.2 * (106.0 - S)) << S;
            EXPECT_NEAR(price, reference.at(V, S, 200), 2e-3) << S;
        }
    }
}


// The convertible on the smile: gamma at the default grid (bumped solves on
// the base grid moved with the spot) within 3 % of the second difference of
// three pricings at four times the grid, each on a grid of its own around
// its spot, on day 0 and, with the call in force, on day 200 (0.9 and 1.3 %
// at the most as measured); above 106 on day 200 the share's, 0. The moved
// grids took the node at 106, where the conversion meets the call, with the
// spot: gamma was 0.32 at 100 on day 200 (-0.0075) and 0.25 on day 0
// (0.040), still 0.09 and 0.10 at twice the grid.
TEST(LocalVolPdePricerConditions, ConvertibleGammaOnASmileAgreesWithPricingsOnAFinerGrid) {
    const auto spec = convertibleCalledAt106();
    for (int valDay : {0, 200}) {
        const ptime val = kVal + boost::gregorian::days(valDay);
        for (double S : {100.0, 104.0, 105.25, 106.75}) {
            const double h = 0.005 * S;
            const PdePricingParameter fine = grid(240, 800);
            const double exact = (convertiblePrice(spec, val, S + h, true, fine) -
                                  2.0 * convertiblePrice(spec, val, S, true, fine) +
                                  convertiblePrice(spec, val, S - h, true, fine)) /
                                 (h * h);
            EXPECT_NEAR(convertibleGamma(spec, val, S, true), exact, std::max(0.03 * std::fabs(exact), 1e-9))
                << "day " << valDay << ", " << S;
        }
    }
}

// A two-year convertible (4 % annual coupons, one share throughout, calls at
// 115 on days 100 to 300 and at 108 on days 400 to 700, puts at 104 on days
// 400 to 450, 101 on day 500 and 102 on days 540 to 560; spot 100, rate 3 %,
// flat 30 %), with and without a cash dividend of 3 on day 200. Reference:
// the solve's limit, Richardson-extrapolated in time (60 and 960 steps a
// year) and in spot steps (200 and 1600), both errors of second order (they
// fall 4.4 and 4.0 times per halving); with the dividend it is within 5e-4
// of 111.8094, an own solve with the rights inside each step, extrapolated.
// At the default grid the price is within 0.015 per 100 of it: the rights'
// kinks (the share against the call and put prices) fell between nodes and
// it was 0.057 (with the dividend) and 0.031 (without) too high, its error
// changing with where the prices fell among the nodes (111.810 at 400 spot
// steps, 111.816 at 800, 111.811 at 1600).
TEST(LocalVolPdePricerConditions, ConvertibleWithCallsAndPutsAgreesWithItsLimit) {
    const ptime maturity = kVal + boost::gregorian::days(730);
    auto day = [](int d) { return kVal + boost::gregorian::days(d); };
    const auto bond = bondWithoutCoupons(maturity);
    using CB = ConvertibleBondSpecification;
    const CB cb("CB", "UDL", bond, {CB::Conversion(false, 1.0, kVal, maturity)},
                {CB::CallPut(true, 115.0, day(100), day(300)), CB::CallPut(true, 108.0, day(400), day(700)),
                 CB::CallPut(false, 104.0, day(400), day(450)), CB::CallPut(false, 101.0, day(500), day(500)),
                 CB::CallPut(false, 102.0, day(540), day(560))});
    const auto spec = cb.restateAsBarrierSpecification({4.0, 104.0}, {day(365), maturity});
    Flat m;
    m.vol = 0.30;
    for (bool dividend : {true, false}) {
        const Curves c = market(m, dividend ? dividendOn(200, 3.0, 0.0) : nullptr);
        const double base = pdePrice(c, spec);
        const double limit = base + (pdePrice(c, spec, grid(960, 200)) - base) * 256.0 / 255.0 +
                             (pdePrice(c, spec, grid(60, 1600)) - base) * 64.0 / 63.0;
        if (dividend) {
            EXPECT_NEAR(limit, 111.8094, 5e-4);
        }
        EXPECT_NEAR(base, limit, 0.015) << (dividend ? "with" : "without") << " the dividend";
    }
}

// ---- Knock-ins delivering a product with events of its own on an ex-date ----

// A put at 100 over the year's rest from day 182 on, Black-Scholes.
double putOverTheRest(const Flat& m, double S) {
    const double tau = yf(kOneYear) - yf(kObserved), sd = m.vol * std::sqrt(tau);
    const double d1 = (std::log(S / 100.0) + (m.r + 0.5 * m.vol * m.vol) * tau) / sd;
    return 100.0 * std::exp(-m.r * tau) * normCdf(-(d1 - sd)) - S * normCdf(-d1);
}

// The American put at 100 over the same rest, on a CRR lattice of 4000
// steps whose nodes S = 100 u^j cover every spot a band around them needs
// (the band's ends, wrong, move in by a node a step), read between nodes
// linearly in ln S.
struct AmericanPutLattice {
    double lnU = 0.0;
    int lowest = 0;
    std::vector<double> values;

    explicit AmericanPutLattice(const Flat& m) {
        const int n = 4000, below = 700, above = 100;
        const double dt = (yf(kOneYear) - yf(kObserved)) / n, up = std::exp(m.vol * std::sqrt(dt));
        const double p = (std::exp(m.r * dt) - 1.0 / up) / (up - 1.0 / up), disc = std::exp(-m.r * dt);
        lnU = std::log(up);
        lowest = -below - n;
        std::vector<double> v(below + above + 2 * n + 1), next(v.size());
        auto exercise = [&](std::size_t i) { return std::max(100.0 - 100.0 * std::exp(lnU * (lowest + int(i))), 0.0); };
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = exercise(i);
        for (int step = 0; step < n; ++step) {
            next = v;
            for (std::size_t i = 1; i + 1 < v.size(); ++i)
                next[i] = std::max(exercise(i), disc * (p * v[i + 1] + (1.0 - p) * v[i - 1]));
            v.swap(next);
        }
        values = v;
    }
    double operator()(double S) const {
        const double at = std::log(S / 100.0) / lnU - lowest;
        const std::size_t i = static_cast<std::size_t>(at);
        return values[i] + (at - i) * (values[i + 1] - values[i]);
    }
};

// A down-and-in at 90 observed on day 182 delivering a product worth
// `delivered` there: after the last dividend the spot is log-normal around
// its forward F(182), at 25 % over the 182 days (Simpson's rule in the
// normal variable over the spots below the level).
template <class Delivered>
double knockInOnDay182(const Flat& m, double forward, const Delivered& delivered) {
    const double t1 = yf(kObserved), sd = m.vol * std::sqrt(t1);
    const double lo = -9.0, hi = (std::log(90.0 / forward) + 0.5 * sd * sd) / sd;
    const int n = 4000;
    const double h = (hi - lo) / n;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double z = lo + i * h, w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        sum += w * normPdf(z) * delivered(forward * std::exp(-0.5 * sd * sd + sd * z));
    }
    return std::exp(-m.r * t1) * sum * h / 3.0;
}

// A knock-in observed on an ex-date delivers the product as it is just after
// the dividend, its own right, exercise window or cash flow of that date
// still ahead: a down-and-in at 90 observed on day 182 delivering a
// Bermudan put (rights on day 182 and at the expiry), an American put, or a
// put plus 5 paid on day 182, with a cash dividend going ex on day 182 or a
// day before (the same trades: the observation sees the spot after the
// dividend either way), against the two-date integrals of each delivered
// value on day 182. The knock-in read the delivered product's slice from
// before its whole change at the ex-date: with a dividend of 1e-6 on day 182
// the Bermudan was 5.146679 (5.270102 a day before, its day-182 right lost)
// and the put plus 5 was 5.146514 (6.508501, the cash flow lost).
TEST(LocalVolPdePricerConditions, AKnockInOnAnExDateTakesTheDeliveredProductsEventsOfTheDate) {
    const Flat m;
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    const auto zero = std::make_shared<PayoffStructure>(0.0);
    const AmericanPutLattice american(m);
    struct Delivered {
        const char* name;
        std::shared_ptr<BarrierSchedule> barriers;
        std::shared_ptr<ExerciseSchedule> exercise;
        std::function<double(double)> value;
        bool closedForm;  // the value on day 182 in closed form, not off the lattice
    };
    const std::vector<Delivered> delivered{
        {"Bermudan", nullptr, windows({{kObserved, kObserved}, {kOneYear, kOneYear}}, {put, put}),
         [&](double S) { return std::max(100.0 - S, putOverTheRest(m, S)); }, true},
        {"American", nullptr, windows({{kVal, kOneYear}}, {put}), [&](double S) { return american(S); }, false},
        {"put plus 5", paidOn(kObserved, 5.0), nullptr, [&](double S) { return putOverTheRest(m, S) + 5.0; }, true}};
    auto knockIn = [&](const Delivered& d) {
        auto bp = std::make_shared<BarrierPayoff>("IN", boost::posix_time::not_a_date_time, d.barriers, put, d.exercise);
        auto barrier = std::make_shared<BarrierDefinition>(kObserved, kObserved, bp, 90.0, true);
        return product(zero, std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{}, BarrierSchedule::Barriers{barrier}));
    };
    // The reference itself: the Bermudan's right binds, the lattice is the
    // American's (above the put, at most its exercise value far below).
    EXPECT_GT(knockInOnDay182(m, 100.0, delivered[0].value), knockInOnDay182(m, 100.0, [&](double S) {
                  return putOverTheRest(m, S);
              }) + 0.1);
    EXPECT_NEAR(american(50.0), 50.0, 1e-4);  // read linearly in ln S between nodes
    EXPECT_GT(american(85.0), delivered[0].value(85.0));
    for (const Delivered& d : delivered)
        for (double cash : {1e-6, 1.0, 4.0}) {
            double onTheDay = 0.0;
            for (int exDay : {182, 181}) {
                const Curves c = market(m, dividendOn(exDay, cash, 0.0));
                const double ref = knockInOnDay182(m, c.fwd->value(kVal, kObserved), d.value);
                const double pde = pdePrice(c, knockIn(d));
                EXPECT_NEAR(pde, ref, 2e-3) << d.name << ", dividend " << cash << " on day " << exDay;
                if (exDay == 182) onTheDay = pde - ref;
                else EXPECT_NEAR(onTheDay, pde - ref, 1e-3) << d.name << ", dividend " << cash;
            }
        }
    // Second order on the ex-date, both grids refined: the errors against the
    // integrals of the closed forms fall about fourfold per doubling (the
    // Bermudan's 3.0e-4, 9.5e-5, 2.4e-5); the American's changes do, its
    // lattice being coarser than those errors.
    const Curves c = market(m, dividendOn(182, 4.0, 0.0));
    const double forward = c.fwd->value(kVal, kObserved);
    for (const Delivered& d : delivered) {
        std::vector<double> errors;
        double before = 0.0;
        for (std::size_t scale : {1, 2, 4}) {
            const double price = pdePrice(c, knockIn(d), grid(60 * scale, 200 * scale));
            if (d.closedForm) errors.push_back(price - knockInOnDay182(m, forward, d.value));
            else if (scale > 1) errors.push_back(price - before);
            before = price;
        }
        for (std::size_t i = 0; i + 1 < errors.size(); ++i)
            EXPECT_GT(std::fabs(errors[i]), 3.0 * std::fabs(errors[i + 1]))
                << d.name << ": " << errors[i] << " then " << errors[i + 1];
    }
}

// ---- Dividends of one instant of the grid's time, and at the expiry ----

// Black-76 call on the forward F, undiscounted.
double blackCall(double F, double K, double T, double vol) {
    const double sd = vol * std::sqrt(T), d1 = std::log(F / K) / sd + 0.5 * sd;
    return F * normCdf(d1) - K * normCdf(d1 - sd);
}

// Rows of cash dividends going ex at `first` plus each gap (pay date the
// ex-date, tax factor 1).
std::shared_ptr<DividendTable> cashDividends(const ptime& first,
                                             const std::vector<boost::posix_time::time_duration>& gaps, double cash) {
    std::vector<ptime> ex;
    for (const auto& gap : gaps) ex.push_back(first + gap);
    const std::size_t n = ex.size();
    return std::make_shared<DividendTable>("DIV", kVal, ex, std::vector<double>(n, 0.0), std::vector<double>(n, cash),
                                           std::vector<double>(n, 1.0), ex);
}

// Flat 25 % (3 %, no borrow) or an SSVI smile (25 % at the money, rho -0.6,
// eta 1, gamma 0.5) over the dividends given.
Curves dividendMarket(const std::shared_ptr<DividendTable>& div, bool smile) {
    Curves c = market(Flat(), div);
    if (!smile) return c;
    std::vector<ptime> expiries;
    for (int years : {1, 2, 5}) expiries.push_back(kVal + boost::gregorian::days(365 * years));
    c.vol = std::make_shared<VolatilitySurface>("SSVI", kVal, c.fwd, DayCounter::Act365Fixed, expiries,
                                                std::vector<double>(expiries.size(), 0.25), -0.6, 1.0, 0.5);
    return c;
}

// Two cash dividends of 2 going ex a second or ten apart keep a node each: a
// call and an American call price as the pair a minute apart (within 6e-8
// at the default grid) and, on four times the grid, as one dividend of 4
// (within 3.2e-6; two jumps interpolate the slice twice, 1.8e-4 apart at
// the default grid, where the single dividend's own error is 1.3e-3). The
// later ex-date's node took the place of the earlier one's, and the pricing
// was refused as if the table held two dividends of one ex-date.
TEST(LocalVolPdePricerConditions, ExDatesSecondsApartKeepANodeEach) {
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    auto dividends = [](const std::vector<boost::posix_time::time_duration>& after, double cash) {
        return cashDividends(kObserved, after, cash);
    };
    using boost::posix_time::seconds;
    const std::vector<std::pair<const char*, std::shared_ptr<const BarrierSpecification> > > trades{
        {"call", product(call, nullptr)}, {"American call", product(call, nullptr, windows({{kVal, kOneYear}}, {call}))}};
    const PdePricingParameter fine = grid(240, 800);
    for (const auto& trade : trades) {
        const double one = pdePrice(market(Flat(), dividends({seconds(0)}, 4.0)), trade.second, fine);
        const double minute = pdePrice(market(Flat(), dividends({seconds(0), seconds(60)}, 2.0)), trade.second);
        for (int gap : {1, 10}) {
            const auto pair = market(Flat(), dividends({seconds(0), seconds(gap)}, 2.0));
            EXPECT_NEAR(pdePrice(pair, trade.second), minute, 1e-6) << trade.first << ", " << gap << " s apart";
            EXPECT_NEAR(pdePrice(pair, trade.second, fine), one, 2e-5) << trade.first << ", " << gap << " s apart";
        }
    }
}

// Two cash dividends of 2 going ex 1 ms, 250 ms or 700 ms apart, which the
// day counter's whole seconds give one year fraction, go ex as one dividend
// of 4 at that time, and so does one of 4 going ex within the second: a call
// at 100 and an American call, flat and on a smile, with the dividends on
// days 3, 120 and 300, within 1e-6 of one dividend of 4 going ex at the
// second's start at the default grid (5e-8 at the most). The forward curve,
// read on the time grid, handed their ex-dates to the discount curve's
// vector form and the pricing was refused ("gridpoints are not
// monotonically increasing"); the forward at their node had seen only the
// first one (1.5e-4 off on a smile).
TEST(LocalVolPdePricerConditions, ExDatesUnderASecondApartGoExAsOne) {
    using boost::posix_time::milliseconds;
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    const std::vector<std::pair<const char*, std::shared_ptr<const BarrierSpecification> > > trades{
        {"call", product(call, nullptr)},
        {"American call", product(call, nullptr, windows({{kVal, kOneYear}}, {call}))}};
    for (int day : {3, 120, 300}) {
        const ptime first = kVal + boost::gregorian::days(day) + boost::posix_time::hours(12);
        for (bool smile : {false, true})
            for (const auto& trade : trades) {
                const double one = pdePrice(dividendMarket(cashDividends(first, {milliseconds(0)}, 4.0), smile),
                                            trade.second);
                for (int gap : {1, 250, 700}) {
                    const auto pair = dividendMarket(cashDividends(first, {milliseconds(0), milliseconds(gap)}, 2.0),
                                                     smile);
                    const auto within = dividendMarket(cashDividends(first, {milliseconds(gap)}, 4.0), smile);
                    const std::string what = std::string(trade.first) + (smile ? " on a smile" : " flat") + ", day " +
                                             std::to_string(day) + ", " + std::to_string(gap) + " ms";
                    EXPECT_NEAR(pdePrice(pair, trade.second), one, 1e-6) << what << " apart";
                    EXPECT_NEAR(pdePrice(within, trade.second), one, 1e-6) << what << " into the second";
                }
            }
    }
}

// A cash dividend of 2 and a proportional one of 3 % going ex 700 ms apart
// take one jump that composes them in their ex order, each on the spot the
// other left, as the forward curve composes them: a call at 100 is within
// 2e-4 of the pair a minute apart (two jumps; 8.4e-5 at the most) at the
// default grid and of Black-Scholes on that forward at four times the grid
// (6.7e-5), where the two orders are 0.031 apart. The one jump took every
// proportional dividend of its node before the cash ones.
TEST(LocalVolPdePricerConditions, CashAndProportionalDividendsOfOneInstantComposeInExOrder) {
    const ptime first = kObserved + boost::posix_time::hours(12);
    const auto call = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), nullptr);
    const Flat m;
    const double t1 = yf(first), T = yf(kOneYear), D = 2.0, q = 0.03;
    for (bool cashFirst : {true, false}) {
        auto table = [&](const boost::posix_time::time_duration& gap) {
            const std::vector<ptime> ex{first, first + gap};
            const std::vector<double> cash = cashFirst ? std::vector<double>{D, 0.0} : std::vector<double>{0.0, D};
            const std::vector<double> yield = cashFirst ? std::vector<double>{0.0, q} : std::vector<double>{q, 0.0};
            return std::make_shared<DividendTable>("DIV", kVal, ex, yield, cash, std::vector<double>{1.0, 1.0}, ex);
        };
        // F = e^(rT) (S (1 - q) - D e^(-r t1)) with the proportional
        // dividend first, e^(rT) (1 - q) (S - D e^(-r t1)) after the cash.
        const double F = std::exp(m.r * T) * (cashFirst ? (1.0 - q) * (m.spot - D * std::exp(-m.r * t1))
                                                        : (1.0 - q) * m.spot - D * std::exp(-m.r * t1));
        const double black = std::exp(-m.r * T) * blackCall(F, 100.0, T, m.vol);
        const Curves instant = market(m, table(boost::posix_time::milliseconds(700)));
        EXPECT_NEAR(instant.fwd->value(kVal, kOneYear), F, 1e-9) << cashFirst;
        const double minuteApart = pdePrice(market(m, table(boost::posix_time::seconds(60))), call);
        EXPECT_NEAR(pdePrice(instant, call), minuteApart, 2e-4) << cashFirst;
        EXPECT_NEAR(pdePrice(instant, call, grid(240, 800)), black, 2e-4) << cashFirst;
    }
}

// A cash dividend of 5 going ex at the expiry instant of a one-year call
// (flat 25 %, 3 %): a right in force up to the expiry is exercised just
// before it, on the spot before the dividend, so that the American call is
// the call on that spot, e^(-rT) Black(F, K - D) on the forward F after the
// dividend (16.558003 at K 90, 10.869417 at K 100); a European call sees
// the spot after the dividend, e^(-rT) Black(F, K). Both within 2e-3 at the
// default grid (the American 7.8e-4 and 1.6e-3 off), the American converging
// at second order (errors from 30 to 240 steps a year, 2.1e-3 to 3.4e-5 at
// K 90). The American call was exercised a step before the dividend instead:
// 16.550762 and 10.861203, an error that halved with the grid.
TEST(LocalVolPdePricerConditions, ACallWithADividendAtItsExpiryIsExercisedJustBeforeIt) {
    const Flat m;
    const double D = 5.0, F = m.spot * std::exp(m.r) - D, df = std::exp(-m.r);
    const Curves c = market(m, cashDividends(kOneYear, {boost::posix_time::seconds(0)}, D));
    for (double K : {90.0, 100.0}) {
        const auto payoff = std::make_shared<PayoffStructure>(OptionType::Call, K);
        const auto american = product(payoff, nullptr, windows({{kVal, kOneYear}}, {payoff}));
        const double exact = df * blackCall(F, K - D, 1.0, m.vol);
        EXPECT_NEAR(pdePrice(c, american), exact, 2e-3) << K;
        EXPECT_NEAR(pdePrice(c, product(payoff, nullptr)), df * blackCall(F, K, 1.0, m.vol), 2e-3) << K;
        std::vector<double> errors;
        for (std::size_t n : {30, 60, 120, 240})
            errors.push_back(std::fabs(pdePrice(c, american, grid(n, 4 * n)) - exact));
        for (std::size_t k = 1; k < errors.size(); ++k)
            EXPECT_GT(std::log2(errors[k - 1] / errors[k]), 1.4)
                << K << ": errors " << errors[k - 1] << " " << errors[k];
        EXPECT_GT(std::log2(errors.front() / errors.back()) / 3.0, 1.8) << K;
    }
}

// With the dividend at the expiry instant or a second before it, where the
// grid has a node of its own, American calls and puts at 90, 100 and 110
// price alike within 1e-3 at the default grid (4.5e-4 at the most): the
// exercise just before the dividend is the same right at either node, and
// a put, which waits for the dividend, keeps the value it had. The call at
// 100 was 7.1e-3 apart.
TEST(LocalVolPdePricerConditions, ADividendAtTheExpiryActsAsOneASecondBefore) {
    for (OptionType::Type type : {OptionType::Call, OptionType::Put})
        for (double K : {90.0, 100.0, 110.0}) {
            const auto payoff = std::make_shared<PayoffStructure>(type, K);
            const auto american = product(payoff, nullptr, windows({{kVal, kOneYear}}, {payoff}));
            auto priceWithTheDividendAt = [&](const ptime& ex) {
                return pdePrice(market(Flat(), cashDividends(ex, {boost::posix_time::seconds(0)}, 5.0)), american);
            };
            EXPECT_NEAR(priceWithTheDividendAt(kOneYear),
                        priceWithTheDividendAt(kOneYear - boost::posix_time::seconds(1)), 1e-3)
                << OptionType::toString(type) << " " << K;
        }
}

}  // namespace LocalVolPdePricerConditionsTestUnit
}  // namespace
