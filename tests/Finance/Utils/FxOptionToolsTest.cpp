// FX delta conventions: at-the-money points, strikes of deltas and deltas of
// strikes, checked against reference figures, hand formulas and round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "Finance/Utils/FxOptionTools.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace FxOptionToolsTestUnit {

namespace Fx = Zureduzad::Finance::FxOptionTools;
using Zureduzad::Finance::OptionType;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double F = 1.2, T = 1.0, vol = 0.1;

double N(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// The premium-adjusted call delta (K/F) N(d2), written out.
double paCallDelta(double k, double f, double s) { return k / f * N((std::log(f / k) - 0.5 * s * s) / s); }

// The largest premium-adjusted call delta, by a fine scan in log-moneyness.
double largestPaCallDelta(double s) {
    double best = 0.0;
    for (double y = -3.0 * s - 1.0; y < 3.0 * s + 1.0; y += 1e-3) best = std::max(best, paCallDelta(std::exp(y), 1.0, s));
    return best;
}

}  // namespace

TEST(FxOptionTools, AtTheMoney) {
    EXPECT_NEAR(Fx::calcATMStrike(F, T, vol, false), 1.206015, 5e-7);
    EXPECT_NEAR(Fx::calcATMStrike(F, T, vol, true), 1.194015, 5e-7);
    EXPECT_DOUBLE_EQ(Fx::calcATMDelta(0.98, T, vol, false, false), 0.5);
    EXPECT_DOUBLE_EQ(Fx::calcATMDelta(0.98, T, vol, false, true), 0.49);
    EXPECT_NEAR(Fx::calcATMDelta(0.98, T, vol, true, false), 0.497506, 5e-7);
    EXPECT_NEAR(Fx::calcATMDelta(0.98, T, vol, true, true), 0.98 * 0.5 * std::exp(-0.005), 1e-15);
    // The at-the-money delta is the call delta at the at-the-money strike.
    for (bool pa : {false, true})
        for (bool spot : {false, true}) {
            const double k = Fx::calcATMStrike(F, T, vol, pa);
            EXPECT_NEAR(Fx::calcFxOptionCallDelta(k, T, 0.97, F, vol, 0.98, pa, spot),
                        Fx::calcATMDelta(0.98, T, vol, pa, spot), 1e-14);
        }
    // A zero maturity and a zero volatility pass.
    EXPECT_DOUBLE_EQ(Fx::calcATMStrike(F, 0.0, 0.1, false), F);
    EXPECT_DOUBLE_EQ(Fx::calcATMStrike(F, T, 0.0, true), F);
    EXPECT_DOUBLE_EQ(Fx::calcATMDelta(1.0, 0.0, 0.0, true, false), 0.5);
}

// A negative forward gave a negative strike (-0.9802 for -1), a forward or a
// spot delta's discount factor of 0 or -inf gave 0 or -inf, and a volatility
// of -1 the figures of +1: each is refused, naming the argument.
TEST(FxOptionTools, AtTheMoneyFormsRefuseForwardsAndFactorsThatAreNotPositive) {
    const double inf = HUGE_VAL;
    const struct {
        double value;
        const char* shown;
    } bad[] = {{-1.0, "-1"}, {0.0, "0"}, {-inf, "-inf"}, {inf, "inf"}};
    for (const auto& b : bad) {
        for (bool pa : {false, true})
            EXPECT_RAISES(Fx::calcATMStrike(b.value, 1.0, 0.2, pa),
                          std::string("Assertion failed calcATMStrike(): fwd must be a positive finite number, but is ") +
                              b.shown);
        EXPECT_RAISES(Fx::calcATMDelta(b.value, 1.0, 0.2, true, true),
                      std::string("Assertion failed calcATMDelta(): forDf must be a positive finite number, but is ") +
                          b.shown);
        // The factor enters only a spot delta: a forward delta does not read it.
        EXPECT_NEAR(Fx::calcATMDelta(b.value, 1.0, 0.2, true, false), 0.5 * std::exp(-0.02), 1e-15);
        if (!std::isfinite(b.value)) continue;  // an infinite factor of a spot delta keeps its older message
        EXPECT_RAISES(Fx::calcFxOptionCallDelta(1.2, 1.0, 1.0, 1.2, 0.1, b.value, false, true),
                      std::string("Assertion failed calcFxOptionDelta(): dfBaseCurr must be a positive finite number, "
                                  "but is ") +
                          b.shown);
        EXPECT_RAISES(Fx::calcFxOptionCallStrike(0.25, 1.0, 1.0, 1.2, 0.1, b.value, false, true),
                      std::string("Assertion failed calcFxOptionStrike(): dfBaseCurr must be a positive finite number, "
                                  "but is ") +
                          b.shown);
    }
    for (bool pa : {false, true}) {
        EXPECT_RAISES(Fx::calcATMStrike(1.0, 1.0, -1.0, pa),
                      "Assertion failed calcATMStrike(): vol must not be negative, but is -1");
        EXPECT_RAISES(Fx::calcATMDelta(0.98, 1.0, -0.2, pa, true),
                      "Assertion failed calcATMDelta(): vol must not be negative, but is -0.2");
    }
    EXPECT_NEAR(Fx::calcATMStrike(1.0, 1.0, 0.2, true), std::exp(-0.02), 1e-15);
}

// A negative maturity grew the at-the-money strike without bound (inf at
// -1e300); it is refused, as are a maturity or a volatility that are not finite.
TEST(FxOptionTools, AtTheMoneyFormsRefuseNegativeOrInfiniteTerms) {
    const struct {
        double maturity, vol;
        std::string message;
    } cases[] = {
        {-1.0, 0.1, "maturity must be a finite number of at least 0, but is -1"},
        {-1e300, 0.1, "maturity must be a finite number of at least 0, but is -1e+300"},
        {HUGE_VAL, 0.1, "maturity must be a finite number of at least 0, but is inf"},
        {1.0, -HUGE_VAL, "vol must be a finite number, but is -inf"},
    };
    for (const auto& c : cases) {
        EXPECT_RAISES(Fx::calcATMStrike(1.2, c.maturity, c.vol, false), "Assertion failed calcATMStrike(): " + c.message);
        EXPECT_RAISES(Fx::calcATMDelta(0.98, c.maturity, c.vol, true, true),
                      "Assertion failed calcATMDelta(): " + c.message);
    }
}

TEST(FxOptionTools, StrikesOfDeltas) {
    const struct {
        double delta;
        OptionType::Type type;
        bool pa, spot;
        double strike, tolerance;
    } cases[] = {
        {0.25, OptionType::Call, false, false, 1.290166, 5e-7},
        {-0.25, OptionType::Put, false, false, 1.127353, 5e-7},
        {0.25, OptionType::Call, true, false, 1.284043, 5e-4},
        {-0.25, OptionType::Put, true, false, 1.122138, 5e-4},
        {0.25, OptionType::Call, false, true, 1.288107, 5e-7},
    };
    for (const auto& c : cases) {
        const double k = Fx::calcFxOptionStrike(c.delta, T, 0.97, F, vol, 0.98, c.type, c.pa, c.spot);
        EXPECT_NEAR(k, c.strike, c.tolerance) << c.delta << " " << c.pa << " " << c.spot;
        // Each strike gives its delta back, and the quote-currency factor enters nothing.
        EXPECT_NEAR(Fx::calcFxOptionDelta(k, T, -5.0, F, vol, 0.98, c.type, c.pa, c.spot), c.delta, 1e-10);
        const double other = c.type == OptionType::Call
                                 ? Fx::calcFxOptionCallStrike(c.delta, T, 123.0, F, vol, 0.98, c.pa, c.spot)
                                 : Fx::calcFxOptionPutStrike(c.delta, T, 123.0, F, vol, 0.98, c.pa, c.spot);
        EXPECT_EQ(other, k);
    }
}

TEST(FxOptionTools, DeltaOfStrikeByHand) {
    const double k = 1.25, s = vol * std::sqrt(T);
    const double d1 = (std::log(F / k) + 0.5 * s * s) / s, d2 = d1 - s;
    EXPECT_NEAR(Fx::calcFxOptionCallDelta(k, T, 1, F, vol, 0.98, false, false), N(d1), 1e-15);
    EXPECT_NEAR(Fx::calcFxOptionPutDelta(k, T, 1, F, vol, 0.98, false, true), -0.98 * N(-d1), 1e-15);
    EXPECT_NEAR(Fx::calcFxOptionCallDelta(k, T, 1, F, vol, 0.98, true, false), k / F * N(d2), 1e-15);
    EXPECT_NEAR(Fx::calcFxOptionPutDelta(k, T, 1, F, vol, 0.98, true, true), -0.98 * k / F * N(-d2), 1e-15);
}

// The premium-adjusted call strike lies above the strike of the largest
// delta, which the search finds in log-moneyness for every forward level and
// for large total volatilities too.
TEST(FxOptionTools, PremiumAdjustedCallStrikeForAnyForwardAndVolatility) {
    const struct {
        double forward, volatility, delta;
    } cases[] = {{1.2, 0.1, 0.25}, {0.15, 0.1, 0.25}, {0.0091, 0.1, 0.25}, {150.0, 0.1, 0.25},
                 {1.2, 1.5, 0.2},  {1.2, 2.5, 0.1},  {1.2, 0.1, 0.8}};
    for (const auto& c : cases) {
        const double k = Fx::calcFxOptionCallStrike(c.delta, T, 1.0, c.forward, c.volatility, 1.0, true, false);
        EXPECT_NEAR(paCallDelta(k, c.forward, c.volatility), c.delta, 1e-9) << c.forward << " " << c.volatility;
        // On the falling side: a slightly higher strike has a lower delta.
        EXPECT_LT(paCallDelta(k * 1.001, c.forward, c.volatility), c.delta);
    }
    // The largest premium-adjusted delta is about 0.8021 at K about 1.008234.
    EXPECT_NEAR(largestPaCallDelta(0.1), 0.8021, 1e-4);
    EXPECT_NEAR(paCallDelta(1.008234, F, 0.1), largestPaCallDelta(0.1), 1e-6);
    // The strike of the largest delta is where impliciteFunction vanishes.
    EXPECT_NEAR(Fx::impliciteFunction(std::log(F / 1.008234), 0.1), 0.0, 1e-6);
}

TEST(FxOptionTools, Errors) {
    const auto strike = [](double d, double t, double f, double v, OptionType::Type type, bool pa, bool spot,
                           double b = 0.98) { return Fx::calcFxOptionStrike(d, t, 1.0, f, v, b, type, pa, spot); };
    const auto delta = [](double k, double t, double f, double v, OptionType::Type type, double b = 0.98,
                          bool spot = false) { return Fx::calcFxOptionDelta(k, t, 1.0, f, v, b, type, false, spot); };
    const OptionType::Type C = OptionType::Call;
    EXPECT_RAISES(delta(1, 1, 1, 1e-10, C), "Assertion failed calcFxOptionDelta(): Volatility must be nonnegative!");
    EXPECT_RAISES(delta(1, kNaN, 1, 0.1, C), "Assertion failed calcFxOptionDelta(): Maturity must be nonnegative!");
    EXPECT_RAISES(delta(1, 1, 0, 0.1, C), "Assertion failed calcFxOptionDelta(): Forward must be nonnegative!");
    EXPECT_RAISES(delta(kNaN, 1, 1, 0.1, C), "Assertion failed calcFxOptionDelta(): Strike must be nonnegative!");
    EXPECT_RAISES(delta(1, 1, 1, 0.1, OptionType::DigitalCall),
                  "Exception calcFxOptionDelta(): Only OptionType::Call and OptionType::Put allowed!");
    EXPECT_RAISES(delta(1, 1, 1, 0.1, C, kNaN, true),
                  "Assertion failed calcFxOptionDelta(): Base currency discount factor must be a number!");
    EXPECT_NO_THROW(delta(1, 1, 1, 0.1, C, kNaN, false));  // a forward delta does not read it

    EXPECT_RAISES(strike(0.25, 1, 1, kNaN, C, false, false),
                  "Assertion failed calcFxOptionStrike(): Volatility must be nonnegative!");
    EXPECT_RAISES(strike(0.25, 1e-10, 1, 0.1, C, false, false),
                  "Assertion failed calcFxOptionStrike(): Maturity must be nonnegative!");
    EXPECT_RAISES(strike(0.25, 1, -1, 0.1, C, true, false),
                  "Assertion failed calcFxOptionStrike(): Forward must be nonnegative!");
    EXPECT_RAISES(strike(0.25, 1, 1, 0.1, OptionType::Rebate, false, false),
                  "Exception calcFxOptionStrike(): Only OptionType::Call and OptionType::Put allowed!");
    // Range test, a delta of the wrong sign, a zero delta, a NaN delta.
    EXPECT_RAISES(strike(1.0, 1, 1, 0.1, C, false, false), "Exception computeFxOptionStrike(): delta out of range: 1");
    EXPECT_RAISES(strike(0.98, 1, 1, 0.1, C, false, true),
                  "Exception computeFxOptionStrike(): delta out of range: 0.98");
    EXPECT_RAISES(strike(-0.25, 1, 1, 0.1, C, false, false),
                  "Exception computeFxOptionStrike(): delta out of range: -0.25");
    EXPECT_RAISES(strike(0.25, 1, 1, 0.1, OptionType::Put, false, false),
                  "Exception computeFxOptionStrike(): delta out of range: 0.25");
    EXPECT_RAISES(strike(0.0, 1, 1, 0.1, C, true, false), "Exception computeFxOptionStrike(): delta out of range: 0");
    EXPECT_RAISES(strike(kNaN, 1, 1, 0.1, OptionType::Put, true, false),
                  "Exception computeFxOptionStrike(): delta out of range: nan");
    EXPECT_RAISES(strike(0.25, 1, 1, 0.1, C, false, true, kNaN),
                  "Assertion failed calcFxOptionStrike(): Base currency discount factor must be a number!");
    // Above the largest premium-adjusted call delta there is no strike.
    EXPECT_RAISES_STARTING(strike(0.85, T, F, vol, C, true, false),
                           "Exception calcFxOptionStrike(): no strike gives the premium-adjusted forward call delta "
                           "0.85: the largest reachable is 0.802");
}

// The largest premium-adjusted call delta (K/F) N(d2) of a total volatility
// s, from its derivative: [N(d2) - phi(d2)/s] / F vanishes where
// s N(d) = phi(d), found by bisection, and there K/F = exp(-s d - s^2/2).
// Returns the delta and K/F.
std::pair<double, double> largestPaCallDeltaExactly(double s) {
    const auto g = [s](double d) { return s * N(d) - std::exp(-0.5 * d * d) / std::sqrt(2.0 * M_PI); };
    double lo = -s, hi = 40.0;  // g falls to its minimum at d = -s and then rises through one zero
    for (int i = 0; i < 200; ++i) (g(0.5 * (lo + hi)) > 0.0 ? hi : lo) = 0.5 * (lo + hi);
    const double d = 0.5 * (lo + hi);
    const double ratio = std::exp(-s * d - 0.5 * s * s);
    return {ratio * N(d), ratio};
}

// The premium-adjusted put delta -(K/F) N(-d2) runs from 0 down without
// bound: a delta of 0 or above has no strike (0 gave the smallest strike
// searched, 2e-10, a positive one the root finder's bracket error), and one
// below -100 (the delta at 100 times the forward) is found all the same.
TEST(FxOptionTools, PremiumAdjustedPutDeltasOfEveryReachableSize) {
    const auto putStrike = [](double delta, bool spot) {
        return Fx::calcFxOptionPutStrike(delta, 0.5, 0.975, 1.12, 0.2, 0.985, true, spot);
    };
    for (const bool spot : {false, true}) {
        for (const double delta : {0.1, 0.0})
            EXPECT_RAISES(putStrike(delta, spot), "Exception computeFxOptionStrike(): delta out of range: " +
                                                      std::string(delta == 0.0 ? "0" : "0.1"));
        const double s = 0.2 * std::sqrt(0.5), df = spot ? 0.985 : 1.0;
        for (const double delta : {-0.25, -150.0}) {
            const double k = putStrike(delta, spot);
            // -(K/F) N(-d2), written out.
            const double paPut = -(k / 1.12) * N(-(std::log(1.12 / k) - 0.5 * s * s) / s) * df;
            EXPECT_NEAR(paPut, delta, 1e-10 * std::fabs(delta)) << delta;
        }
    }
}

// A premium-adjusted call delta above the largest one is refused with the
// largest reachable delta; one just below it is found, on the falling side.
TEST(FxOptionTools, PremiumAdjustedCallDeltaAboveTheLargestHasNoStrike) {
    const struct {
        double maturity, forward, volatility, dfBase;
        bool spot;
    } cases[] = {{0.5, 1.12, 1.2, 0.985, false}, {0.5, 1.12, 1.2, 0.985, true}, {1.0, 1.2, 0.1, 0.98, false},
                 {2.0, 150.0, 0.35, 0.9, true}};
    for (const auto& c : cases) {
        const double s = c.volatility * std::sqrt(c.maturity);
        const auto peak = largestPaCallDeltaExactly(s);
        const double largest = peak.first * (c.spot ? c.dfBase : 1.0);
        EXPECT_NEAR(peak.first, largestPaCallDelta(s), 1e-6);  // the scan agrees
        const auto strikeOf = [&](double delta) {
            return Fx::calcFxOptionCallStrike(delta, c.maturity, 0.975, c.forward, c.volatility, c.dfBase, true, c.spot);
        };
        const std::string message = TessrinTest::messageOf([&] { strikeOf(largest * (1.0 + 1e-7)); });
        const std::string head = std::string("Exception calcFxOptionStrike(): no strike gives the premium-adjusted ") +
                                 (c.spot ? "spot" : "forward") + " call delta ";
        EXPECT_EQ(message.rfind(head, 0), 0u) << message;
        const std::size_t at = message.find(": the largest reachable is ");
        ASSERT_NE(at, std::string::npos) << message;
        EXPECT_NEAR(std::stod(message.substr(at + 27)), largest, 1e-9) << message;

        const double below = largest * (1.0 - 1e-7);
        const double k = strikeOf(below);
        EXPECT_NEAR(paCallDelta(k, c.forward, s) * (c.spot ? c.dfBase : 1.0), below, 1e-12);
        EXPECT_GE(k, peak.second * c.forward);  // on the falling side
        EXPECT_NEAR(k, peak.second * c.forward, 2e-3 * c.forward);
    }
}

// delta -> strike -> delta and strike -> delta -> strike on random markets,
// under every combination of the two conventions.
TEST(FxOptionTools, RandomRoundTrips) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> logF(std::log(0.005), std::log(200.0)), t(0.02, 5.0), v(0.03, 0.6),
        b(0.5, 1.0), u(0.0, 1.0), m(-1.5, 1.5);
    for (int i = 0; i < 300; ++i) {
        const double f = std::exp(logF(rng)), mat = t(rng), sigma = v(rng), df = b(rng);
        const double s = sigma * std::sqrt(mat);
        for (bool pa : {false, true})
            for (bool spot : {false, true})
                for (OptionType::Type type : {OptionType::Call, OptionType::Put}) {
                    const double w = type == OptionType::Call ? 1.0 : -1.0;
                    const double scale = spot ? df : 1.0;
                    // A delta that has a strike under the convention.
                    double top = 0.95;
                    if (pa && type == OptionType::Call) top = 0.9 * largestPaCallDelta(s);
                    const double target = w * scale * (0.02 + (top - 0.02) * u(rng));
                    const double k = Fx::calcFxOptionStrike(target, mat, 1.0, f, sigma, df, type, pa, spot);
                    ASSERT_NEAR(Fx::calcFxOptionDelta(k, mat, 1.0, f, sigma, df, type, pa, spot), target, 1e-9)
                        << f << " " << mat << " " << sigma << " " << pa << spot << type;

                    const double k0 = f * std::exp(s * m(rng));
                    const double d0 = Fx::calcFxOptionDelta(k0, mat, 1.0, f, sigma, df, type, pa, spot);
                    // The premium-adjusted call delta is not monotone: only strikes
                    // on its falling side are strikes of their delta.
                    const bool falling = paCallDelta(k0 * (1.0 + 1e-6), f, s) < paCallDelta(k0, f, s);
                    if (std::fabs(d0) < 1e-6 * scale || (pa && type == OptionType::Call && !falling)) continue;
                    ASSERT_NEAR(Fx::calcFxOptionStrike(d0, mat, 1.0, f, sigma, df, type, pa, spot) / k0, 1.0, 1e-7)
                        << f << " " << mat << " " << sigma << " " << pa << spot << type;
                }
    }
}

}  // namespace FxOptionToolsTestUnit
}  // namespace
