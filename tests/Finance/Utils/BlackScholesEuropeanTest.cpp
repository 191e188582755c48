#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <string>

#include "Finance/Utils/BachelierEuropean.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace BlackScholesEuropeanTestUnit {

namespace BS = Zureduzad::Finance::BlackScholes;
namespace BA = Zureduzad::Finance::Bachelier;
using Zureduzad::Finance::OptionType;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Black's formula in extended precision, written from the textbook form.
long double refN(long double x) { return 0.5L * std::erfc(-x / std::sqrt(2.0L)); }
long double refCall(long double k, long double t, long double df, long double f, long double v) {
    const long double sd = v * std::sqrt(t);
    const long double d1 = std::log(f / k) / sd + sd / 2;
    return df * (f * refN(d1) - k * refN(d1 - sd));
}

}  // namespace

TEST(BlackScholes, PublishedValues) {
    // strike, maturity, df, forward, vol -> call, put (twelve significant digits)
    const struct {
        double k, t, df, f, v, call, put;
    } cases[] = {
        {100, 1, 1, 100, 0.2, 7.96556745541, 7.96556745541},
        {100, 1, 0.95, 110, 0.25, 15.3809050931, 5.88090509308},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(BS::calcEuropeanCallPrice(c.k, c.t, c.df, c.f, c.v), c.call, 1e-10);
        EXPECT_NEAR(BS::calcEuropeanPutPrice(c.k, c.t, c.df, c.f, c.v), c.put, 1e-10);
        EXPECT_NEAR(BS::calcEuropeanPrice(c.k, c.t, c.df, c.f, c.v, OptionType::Put), c.put, 1e-10);
        EXPECT_NEAR(BS::calcEuropeanCallPrice(c.k, c.t, c.df, c.f, c.v) - BS::calcEuropeanPutPrice(c.k, c.t, c.df, c.f, c.v),
                    c.df * (c.f - c.k), 1e-12);
    }
    EXPECT_NEAR(BS::calcEuropeanDigitalPutPrice(100, 1, 0.95, 110, 0.25, 0), 0.378938360048, 1e-11);
    EXPECT_NEAR(BS::calcEuropeanDigitalCallPrice(100, 1, 0.95, 110, 0.25, 0), 0.571061639952, 1e-11);
    EXPECT_NEAR(BS::calcEuropeanDigitalPutPrice(100, 1, 0.95, 110, 0.25, -0.001), 0.342262869287, 1e-11);
}

TEST(BlackScholes, AgreesWithAnIndependentFormulaOnRandomInputs) {
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> logMoneyness(-1.0, 1.0), vol(0.05, 1.0), time(0.01, 10.0), df(0.5, 1.0);
    for (int i = 0; i < 5000; ++i) {
        const double f = 100.0, k = f * std::exp(logMoneyness(rng)), t = time(rng), v = vol(rng), d = df(rng);
        const long double call = refCall(k, t, d, f, v);
        const long double put = call - d * ((long double)f - k);
        const double scale = d * f * 1e-12;  // relative to the discounted forward
        EXPECT_NEAR(BS::calcEuropeanCallPrice(k, t, d, f, v), (double)call, std::max(scale, 1e-12 * (double)call));
        EXPECT_NEAR(BS::calcEuropeanPutPrice(k, t, d, f, v), (double)put, std::max(scale, 1e-12 * (double)put));
        const long double sd = v * std::sqrt((long double)t);
        const double delta = (double)refN(std::log((long double)f / k) / sd + sd / 2);
        EXPECT_NEAR(BS::calcEuropeanCallDelta(k / f, t, d, 1.0, v), delta, 1e-13);
        EXPECT_NEAR(BS::calcEuropeanPutDelta(k, t, d, f, v), delta - 1.0, 1e-13);
        // Digital with no smile: N(d2) discounted.
        EXPECT_NEAR(BS::calcEuropeanDigitalCallPrice(k, t, d, f, v, 0.0), (double)(d * refN(std::log((long double)f / k) / sd - sd / 2)),
                    1e-13);
    }
}

TEST(BlackScholes, DigitalEqualsMinusStrikeDerivativeOfTheCall) {
    // Under a smile v(K) = v0 + a (K - F), the digital call is -dC/dK of the smiled call.
    const double f = 110, t = 1.3, d = 0.9, v0 = 0.25, a = -0.001;
    for (double k : {80.0, 100.0, 110.0, 130.0}) {
        const double h = 1e-3;
        auto c = [&](double x) { return BS::calcEuropeanCallPrice(x, t, d, f, v0 + a * (x - f)); };
        const double fd = -(c(k + h) - c(k - h)) / (2 * h);
        EXPECT_NEAR(BS::calcEuropeanDigitalCallPrice(k, t, d, f, v0 + a * (k - f), a), fd, 1e-7) << k;
        EXPECT_NEAR(BS::calcEuropeanDigitalCallPrice(k, t, d, f, v0 + a * (k - f), a) +
                        BS::calcEuropeanDigitalPutPrice(k, t, d, f, v0 + a * (k - f), a),
                    d, 1e-14);
    }
}

TEST(BlackScholes, LimitsAndDegenerateInputs) {
    // Zero volatility: discounted intrinsic value, even for a negative strike.
    EXPECT_EQ(BS::calcEuropeanCallPrice(-10, 1, 0.9, 100, 0), 0.9 * 110);
    EXPECT_EQ(BS::calcEuropeanPutPrice(120, 1, 0.9, 100, 0), 0.9 * 20);
    // Strike at or below 1e-10: call = forward * df, put = 0, at any maturity.
    for (double t : {0.0, 1.0, 30.0}) {
        EXPECT_EQ(BS::calcEuropeanCallPrice(1e-10, t, 0.9, 100, 0.2), 90.0);
        EXPECT_EQ(BS::calcEuropeanPutPrice(1e-10, t, 0.9, 100, 0.2), 0.0);
    }
    // Maturity at or below 1e-10: intrinsic value.
    EXPECT_EQ(BS::calcEuropeanCallPrice(90, 0, 0.5, 100, 0.2), 5.0);
    EXPECT_EQ(BS::calcEuropeanPutPrice(110, -1, 0.5, 100, 0.2), 5.0);
    // Digital at zero variance: the put pays at strike == forward.
    EXPECT_EQ(BS::calcEuropeanDigitalPutPrice(100, 0, 0.9, 100, 0.2, 0.1), 0.9);
    EXPECT_EQ(BS::calcEuropeanDigitalCallPrice(100, 0, 0.9, 100, 0.2, 0.1), 0.0);
    EXPECT_EQ(BS::calcEuropeanDigitalPutPrice(0, 1, 0.9, 100, 0.2, 0.1), 0.0);
    // Deltas at the points where N(d1) is not formed take its limits.
    EXPECT_EQ(BS::calcEuropeanCallDelta(0.9, 1, 0.5, 1.0, 0), 1.0);
    EXPECT_EQ(BS::calcEuropeanCallDelta(1.1, 1, 0.5, 1.0, 0), 0.0);
    EXPECT_EQ(BS::calcEuropeanCallDelta(0.0, 1, 0.5, 1.0, 0.2), 1.0);
    EXPECT_EQ(BS::calcEuropeanPutDelta(1.1, 0, 0.5, 1.0, 0.2), -1.0);
    EXPECT_EQ(BS::calcEuropeanCallDelta(0.999999, 1e-11, 1, 1.0, 0.2), 1.0);
    EXPECT_EQ(BS::calcEuropeanCallDelta(1.000001, 1e-11, 1, 1.0, 0.2), 0.0);
}

TEST(BlackScholes, InfiniteAndExtremeInputsGiveTheLimits) {
    const double inf = std::numeric_limits<double>::infinity();
    // strike, maturity, volatility -> call and put with df 0.9 and forward 110. An
    // unbounded variance leaves the whole forward to the call and the whole strike
    // to the put; a variance that underflows leaves the intrinsic value.
    const struct {
        double k, t, v, call, put;
    } cases[] = {
        {100, inf, 0.2, 0.9 * 110, 0.9 * 100},       {100, 1, inf, 0.9 * 110, 0.9 * 100},
        {100, 1, 1e200, 0.9 * 110, 0.9 * 100},       {100, 1e300, 1e300, 0.9 * 110, 0.9 * 100},
        {110, 0.25, 5e-324, 0.0, 0.0},               {100, 0.25, 5e-324, 0.9 * 10, 0.0},
        {inf, 1, 0.2, 0.0, inf},                      {100, inf, 0.0, 0.9 * 10, 0.0},
        {1e-300, inf, 0.2, 0.9 * 110, 0.0},          {1e300, 1, 0.2, 0.0, 0.9 * (1e300 - 110)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.k << " " << c.t << " " << c.v);
        EXPECT_DOUBLE_EQ(BS::calcEuropeanCallPrice(c.k, c.t, 0.9, 110, c.v), c.call);
        EXPECT_DOUBLE_EQ(BS::calcEuropeanPutPrice(c.k, c.t, 0.9, 110, c.v), c.put);
    }
    // The forward delta N(d1) goes to 1 with the variance; the digitals to their limits.
    for (const double t : {inf, 1e300}) {
        EXPECT_EQ(BS::calcEuropeanCallDelta(1.2, t, 1, 1.0, 0.3), 1.0);
        EXPECT_EQ(BS::calcEuropeanDigitalPutPrice(100, t, 0.9, 110, 0.3, 0.01), 0.9);
        EXPECT_EQ(BS::calcEuropeanDigitalCallPrice(100, t, 0.9, 110, 0.3, 0.01), 0.0);
    }
    EXPECT_EQ(BS::calcEuropeanCallDelta(1.2, 1, 1, 1.0, 1e200), 1.0);
    EXPECT_EQ(BS::calcEuropeanCallDelta(1.0, 0.25, 1, 1.0, 5e-324), 0.0);
    EXPECT_EQ(BS::calcEuropeanDigitalPutPrice(100, 1, 0.9, 110, 1e200, 0.0), 0.9);
    EXPECT_EQ(BS::calcEuropeanDigitalPutPrice(100, 0, 0.9, 110, inf, 0.0), 0.0);
    // An infinite forward or discount factor is no price.
    EXPECT_RAISES(BS::calcEuropeanCallPrice(100, 1, 1, inf, 0.2), "Exception Error: forward must be finite, but is inf");
    EXPECT_RAISES(BS::calcEuropeanPutPrice(100, 1, 1, inf, 0.2), "Exception Error: forward must be finite, but is inf");
    EXPECT_RAISES(BS::calcEuropeanCallDelta(1, 1, 1, inf, 0.2),
                  "Exception Error: normalizedForward must be finite, but is inf");
    EXPECT_RAISES(BS::calcEuropeanDigitalPutPrice(100, 1, 1, inf, 0.2, 0),
                  "Exception Error: forward must be finite, but is inf");
    EXPECT_RAISES(BS::calcEuropeanPutPrice(100, 1, inf, 100, 0.2),
                  "Exception Error: discountFactor must be a finite number, but is inf");
}

TEST(BlackScholes, FiniteInputsGiveFinitePricesWithinTheirBounds) {
    // Log-uniform inputs over most of the range of doubles: every price is
    // finite and lies between the discounted intrinsic value and the
    // discounted forward (call) or strike (put).
    std::mt19937_64 rng(25);
    std::uniform_real_distribution<double> e(-300.0, 300.0), ratio(-100.0, 100.0), u(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const double f = std::pow(10.0, e(rng) / 3.0), k = f * std::pow(10.0, ratio(rng));
        const double t = u(rng) < 0.1 ? 0.0 : std::pow(10.0, e(rng)), v = u(rng) < 0.1 ? 0.0 : std::pow(10.0, e(rng));
        const double d = u(rng);
        SCOPED_TRACE(::testing::Message() << std::setprecision(17) << k << " " << t << " " << d << " " << f << " "
                                          << v);
        const double call = BS::calcEuropeanCallPrice(k, t, d, f, v), put = BS::calcEuropeanPutPrice(k, t, d, f, v);
        ASSERT_TRUE(std::isfinite(call) && std::isfinite(put));
        const double tol = 1e-12 * d * std::max(f, k);
        EXPECT_GE(call, d * std::max(f - k, 0.0) - tol);
        EXPECT_LE(call, d * f + tol);
        // A strike at or below 1e-10 counts as no strike: the put is worth 0.
        EXPECT_GE(put, k <= 1e-10 ? 0.0 : d * std::max(k - f, 0.0) - tol);
        EXPECT_LE(put, d * k + tol);
        const double delta = BS::calcEuropeanCallDelta(k, t, d, f, v);
        ASSERT_TRUE(delta >= 0.0 && delta <= 1.0) << delta;
    }
}

TEST(BlackScholes, InputErrors) {
    EXPECT_RAISES(BS::calcEuropeanCallPrice(100, 1, 1, 0, 0.2), "Exception Error: forward must be > 0, but is 0");
    EXPECT_RAISES(BS::calcEuropeanDigitalCallPrice(100, 1, 1, -1, 0.2, 0), "Exception Error: forward must be > 0, but is -1");
    EXPECT_RAISES(BS::calcEuropeanCallDelta(1, 1, 1, 0, 0.2),
                  "Exception Error: normalizedForward must be > 0, but is 0");
    EXPECT_RAISES(BS::calcEuropeanPutPrice(100, 1, 1, 100, -0.0001),
                  "Exception Error: volatility must be positive, but is -0.0001");
    EXPECT_RAISES(BS::calcEuropeanPutDelta(1, 1, 1, 1, -1e-7), "Exception Error: volatility must be positive, but is -1e-07");
    EXPECT_RAISES(BS::calcEuropeanCallPrice(-1, 1, 1, 100, 0.2), "Assertion failed strike cannot be negative");
    EXPECT_RAISES(BS::calcEuropeanCallDelta(-1, 1, 1, 1, 0.2), "Assertion failed strike cannot be negative");
    EXPECT_RAISES(BS::calcEuropeanPrice(100, 1, 1, 100, 0.2, OptionType::DigitalCall),
                  "Exception Error: option type DigitalCall not supported.");
    EXPECT_RAISES(BS::calcEuropeanDelta(1, 1, 1, 1, 0.2, OptionType::Rebate),
                  "Exception Error: option type Rebate not supported.");
    // Numbers that are not numbers never come back as prices.
    EXPECT_RAISES(BS::calcEuropeanCallPrice(100, kNaN, 1, 100, 0.2), "Exception Error: maturity must be a number, but is nan");
    EXPECT_RAISES(BS::calcEuropeanCallPrice(kNaN, 1, 1, 100, 0.2), "Assertion failed strike cannot be negative");
    EXPECT_RAISES(BS::calcEuropeanCallPrice(100, 1, 1, kNaN, 0.2), "Exception Error: forward must be > 0, but is nan");
    EXPECT_RAISES(BS::calcEuropeanCallPrice(100, 1, 1, 100, kNaN), "Exception Error: volatility must be positive, but is nan");
    EXPECT_RAISES(BS::calcEuropeanCallPrice(100, 1, kNaN, 100, 0.2),
                  "Exception Error: discountFactor must be a finite number, but is nan");
    EXPECT_RAISES(BS::calcEuropeanCallDelta(1, kNaN, 1, 1, 0.2), "Exception Error: maturity must be a number, but is nan");
    EXPECT_RAISES(BS::calcEuropeanDigitalPutPrice(100, 1, 1, 100, 0.2, kNaN),
                  "Exception Error: dkvolatility must be a number, but is nan");
}

TEST(BlackScholes, ImpliedVolatility) {
    const double call = 7.96556745541;
    EXPECT_NEAR(BS::calcImpliedVol(call, 100, 1, 1, 100, OptionType::Call, 1e-10), 0.2, 1e-9);
    EXPECT_NEAR(BS::calcImpliedVol(call, 100, 1, 1, 100, "put", 1e-10), 0.2, 1e-9);
    EXPECT_NEAR(BS::calcImpliedVol(call, 100, 1, 1, 100, "C", 1e-10), 0.2, 1e-9);
    // Round trips across strikes, discount factors and types.
    // The price is reproduced everywhere; the volatility wherever the price
    // still depends on it (vega above 1e-3).
    for (double k : {60.0, 95.0, 140.0})
        for (double v : {0.05, 0.3, 1.5})
            for (auto type : {OptionType::Call, OptionType::Put}) {
                const double p = BS::calcEuropeanPrice(k, 2.0, 0.8, 100, v, type);
                const double iv = BS::calcImpliedVol(p, k, 2.0, 0.8, 100, type, 1e-12);
                EXPECT_NEAR(BS::calcEuropeanPrice(k, 2.0, 0.8, 100, iv, type), p, 1e-10) << k << " " << v;
                const double vega = (BS::calcEuropeanCallPrice(k, 2.0, 0.8, 100, v + 1e-6) -
                                     BS::calcEuropeanCallPrice(k, 2.0, 0.8, 100, v - 1e-6)) / 2e-6;
                if (vega > 1e-3) {
                    EXPECT_NEAR(iv, v, 1e-8) << k << " " << v;
                }
            }
    EXPECT_RAISES(BS::calcImpliedVol(10, 90, 1, 1, 100, OptionType::Call, 1e-10),
                  "Exception Call price violates lower no-arbitrage boundary: price = 10, df = 1, strike = 90, "
                  "forward = 100, maturity = 1");
    EXPECT_RAISES(BS::calcImpliedVol(100, 90, 0.1, 1, 100, OptionType::Call, 1e-10),
                  "Exception Call price violates upper no-arbitrage boundary: price = 100, df = 1, strike = 90, "
                  "forward = 100, maturity = 0.10000000000000001");
    EXPECT_RAISES(BS::calcImpliedVol(0, 110, 1, 1, 100, OptionType::Put, 1e-10),
                  "Exception Call price violates lower no-arbitrage boundary: price = -10, df = 1, strike = 110, "
                  "forward = 100, maturity = 1");
    EXPECT_RAISES(BS::calcImpliedVol(kNaN, 110, 1, 1, 100, OptionType::Call, 1e-10),
                  "Exception Call price violates lower no-arbitrage boundary: price = nan, df = 1, strike = 110, "
                  "forward = 100, maturity = 1");
    EXPECT_RAISES(BS::calcImpliedVol(1, 100, 1, 1, 100, "DIGITALCALL", 1e-10),
                  "Exception Implied Vol() only defined for OptionType Call and PUT!");
    EXPECT_RAISES_STARTING(BS::calcImpliedVol(1, 100, 1, 1, 100, "nonsense", 1e-10), "Exception ");
    // Outside the bracket: the root finder's message.
    EXPECT_RAISES_STARTING(BS::calcImpliedVol(BS::calcEuropeanCallPrice(100, 1, 1, 100, 0.005), 100, 1, 1, 100,
                                              OptionType::Call, 1e-10),
                           "Exception Error: function values at interval boundaries must have different sign");
}

TEST(Bachelier, PublishedValuesAndLimits) {
    EXPECT_NEAR(BA::calcEuropeanCallPrice(0.02, 2, 0.9, 0.025, 0.01), 0.00764179796007, 1e-14);
    EXPECT_NEAR(BA::calcEuropeanPutPrice(0.02, 2, 0.9, 0.025, 0.01), 0.00314179796007, 1e-14);
    EXPECT_NEAR(BA::calcEuropeanPrice(-0.001, 1, 1, -0.002, 0.005, OptionType::Call), 0.00153447317932, 1e-14);
    // At the money both are s * df / sqrt(2 pi).
    const double s = 0.01 * std::sqrt(3.0);
    EXPECT_NEAR(BA::calcEuropeanCallPrice(0.01, 3, 0.7, 0.01, 0.01), s * 0.7 / 2.5066282746310002, 1e-16);
    EXPECT_NEAR(BA::calcEuropeanPutPrice(0.01, 3, 0.7, 0.01, 0.01), s * 0.7 / 2.5066282746310002, 1e-16);
    // Parity on random inputs.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-0.05, 0.05), vol(0.0001, 0.03), t(0.0, 30.0);
    for (int i = 0; i < 1000; ++i) {
        const double k = u(rng), f = u(rng), v = vol(rng), m = t(rng);
        EXPECT_NEAR(BA::calcEuropeanCallPrice(k, m, 0.9, f, v) - BA::calcEuropeanPutPrice(k, m, 0.9, f, v), 0.9 * (f - k),
                    1e-15);
    }
    for (double m : {0.0, 5e-11}) EXPECT_DOUBLE_EQ(BA::calcEuropeanCallPrice(0.01, m, 0.5, 0.03, 0.01), 0.01);
    EXPECT_DOUBLE_EQ(BA::calcEuropeanPutPrice(0.05, 1, 0.5, 0.03, 0.0), 0.01);
    EXPECT_RAISES(BA::calcEuropeanCallPrice(0.01, -0.5, 1, 0.01, 0.01), "Exception Error: maturity must be positive, but is -0.5");
    EXPECT_RAISES(BA::calcEuropeanCallPrice(0.01, -0.5, 1, 0.01, -0.01),
                  "Exception Error: volatility must be positive, but is -0.01");
    EXPECT_RAISES(BA::calcEuropeanPrice(0.01, 1, 1, 0.01, 0.01, OptionType::DigitalCall),
                  "Exception Error: option type DigitalCall not supported.");
    EXPECT_RAISES(BA::calcEuropeanCallPrice(0.01, kNaN, 1, 0.01, 0.01), "Exception Error: maturity must be positive, but is nan");
    EXPECT_RAISES_STARTING(BA::calcEuropeanCallPrice(kNaN, 1, 1, 0.01, 0.01), "Exception Error: strike, forward and discount");
    // An unbounded variance makes both options worth infinitely much; a variance
    // that underflows to 0 leaves the intrinsic value; infinite levels are refused.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(BA::calcEuropeanCallPrice(0.01, inf, 0.9, 0.02, 0.01), inf);
    EXPECT_EQ(BA::calcEuropeanPutPrice(0.01, 1e300, 0.9, 0.02, 1e200), inf);
    EXPECT_EQ(BA::calcEuropeanCallPrice(0.01, 0.25, 0.9, 0.01, 5e-324), 0.0);
    EXPECT_DOUBLE_EQ(BA::calcEuropeanCallPrice(0.01, 0.25, 0.9, 0.03, 5e-324), 0.9 * 0.02);
    for (const double level : {inf, -inf}) {
        EXPECT_RAISES_STARTING(BA::calcEuropeanPutPrice(0.01, 1, 1, level, 0.01),
                               "Exception Error: strike, forward and discount factor must be finite numbers");
        EXPECT_RAISES_STARTING(BA::calcEuropeanCallPrice(level, 1, 1, 0.01, 0.01),
                               "Exception Error: strike, forward and discount factor must be finite numbers");
    }
}

}  // namespace BlackScholesEuropeanTestUnit
}  // namespace
