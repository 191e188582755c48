// The law of an index stepped lognormally at the local variance where each
// step starts, against closed forms: steps whose variance does not depend on
// the strike add up to Black's total variance (at the money and at any
// strike), and two steps of which the second is skewed are a
// one-dimensional integral of Black's options over the first step's normal
// law.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <boost/math/special_functions/erf.hpp>

#include "Finance/MonteCarlo/LocalVolatilityStepsImpliedVariance.h"
#include "Numerics/Grid/Grid1D.h"

namespace {
namespace LocalVolatilityStepsImpliedVarianceTestUnit {

using Zureduzad::Finance::MonteCarlo::LocalVolatilityStepsImpliedVariance;
typedef LocalVolatilityStepsImpliedVariance::Step Step;

// Strikes 20, 21, ..., 300.
const std::vector<double>& strikes() {
    static const std::vector<double> out = [] {
        std::vector<double> k;
        for (int i = 20; i <= 300; ++i) k.push_back(i);
        return k;
    }();
    return out;
}

Step flatStep(double dt, double forward, double variance) {
    Step s;
    s.dt = dt;
    s.forward = forward;
    s.variance.assign(strikes().size(), variance);
    return s;
}

// A term structure of strike-independent variances is lognormal: Black's
// total variance is the sum of the steps' variances, whatever the lengths
// (a first step of a few seconds, far narrower than the others, among them)
// and the forwards.
TEST(LocalVolatilityStepsImpliedVariance, StrikeIndependentStepsAddUpTheirVariances) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"none", {}},
        {"one step", {flatStep(0.25, 100.0, 0.04)}},
        {"a falling term structure", {flatStep(0.01, 100.0, 0.09), flatStep(0.03, 100.5, 0.0625), flatStep(0.05, 101.0, 0.04),
                                      flatStep(0.08, 102.0, 0.0225)}},
        {"a refined start", {flatStep(1e-7, 100.0, 0.04), flatStep(1e-4, 100.0, 0.04), flatStep(0.02, 100.0, 0.04),
                             flatStep(0.06, 100.0, 0.09), flatStep(0.5, 100.0, 0.01)}},
    };
    const Zureduzad::Numerics::Grid::Grid1D grid(strikes());
    for (const Case& c : cases) {
        double expected = 0.0;
        for (const Step& s : c.steps) expected += s.dt * s.variance.front();
        EXPECT_NEAR(LocalVolatilityStepsImpliedVariance::atTheMoney(c.steps, grid), expected, 2e-4 * expected) << c.name;
    }
}

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Black's out-of-the-money option at strike k on a forward f, total
// variance w: the put below 1, the call from 1 on.
double blackOutOfTheMoney(double f, double k, double w) {
    const double sd = std::sqrt(w), d1 = std::log(f / k) / sd + 0.5 * sd;
    return k < 1.0 ? k * normalCdf(sd - d1) - f * normalCdf(-d1) : f * normalCdf(d1) - k * normalCdf(d1 - sd);
}

// The total variance of a lognormal law whose out-of-the-money option at k
// is worth `price` (bisection).
double blackTotalVariance(double price, double k) {
    double low = 1e-8, high = 4.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (low + high);
        (blackOutOfTheMoney(1.0, k, mid) < price ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

const std::vector<double> kRelativeStrikes{0.8, 0.85, 0.9, 0.95, 1.0, 1.05, 1.1, 1.15, 1.2};

// A steep skew: local volatility 20 % at 100 falling by 1.2 per unit of log
// strike (47 % at 80, 7 % at 111), floored at 5 %, on the strikes.
std::vector<double> skewedVariance() {
    std::vector<double> v;
    for (double K : strikes()) {
        const double vol = std::max(0.2 - 1.2 * std::log(K / 100.0), 0.05);
        v.push_back(vol * vol);
    }
    return v;
}

// Linear between strikes, flat beyond.
double onStrikes(const std::vector<double>& values, double K) {
    const std::vector<double>& k = strikes();
    if (K <= k.front()) return values.front();
    if (K >= k.back()) return values.back();
    const std::size_t i = std::upper_bound(k.begin(), k.end(), K) - k.begin();
    const double w = (K - k[i - 1]) / (k[i] - k[i - 1]);
    return (1.0 - w) * values[i - 1] + w * values[i];
}

// The out-of-the-money option at k (the call at the money) after a first
// step of total variance w0 and a second one of length dt1 at the skewed
// variance: Black's option from each point of the first step's normal law
// N(-w0 / 2, w0), integrated by trapezoids over twelve standard deviations.
double integratedOverTheFirstStep(double w0, double dt1, double k) {
    const std::vector<double> skew = skewedVariance();
    const double sd = std::sqrt(w0);
    const int n = 40000;
    const double h = 12.0 * sd / n;
    double price = 0.0;
    for (int j = 0; j <= n; ++j) {
        const double z = -6.0 + 12.0 * j / n, x = -0.5 * w0 + sd * z;
        const double weight = (j == 0 || j == n ? 0.5 : 1.0) * h * std::exp(-0.5 * z * z) / (sd * std::sqrt(2.0 * M_PI));
        price += weight * blackOutOfTheMoney(std::exp(x), k, onStrikes(skew, 100.0 * std::exp(x)) * dt1);
    }
    return price;
}

// A first step at a flat variance v0 over dt0 leaves the log-moneyness
// normal, N(-v0 dt0 / 2, v0 dt0); the second, skewed, step is Black's call
// from each point: the at-the-money call is that integral (trapezoids over
// twelve standard deviations), turned into Black's total variance. Read
// at the money alone the second step would give v0 dt0 + 0.04 dt1.
TEST(LocalVolatilityStepsImpliedVariance, ASkewedStepAfterAFlatOneIsBlacksCallIntegrated) {
    struct Case {
        double dt0, v0, dt1;
    };
    const Case cases[] = {{0.02, 0.04, 0.1}, {0.08, 0.0625, 0.08}, {0.005, 0.01, 0.25}};
    const std::vector<double> skew = skewedVariance();
    const Zureduzad::Numerics::Grid::Grid1D grid(strikes());
    for (const Case& c : cases) {
        Step first = flatStep(c.dt0, 100.0, c.v0), second = flatStep(c.dt1, 100.0, 0.0);
        second.variance = skew;
        const double w0 = c.v0 * c.dt0;
        const double call = integratedOverTheFirstStep(w0, c.dt1, 1.0);
        const double root = 2.0 * std::sqrt(2.0) * boost::math::erf_inv(call), expected = root * root;
        const double computed = LocalVolatilityStepsImpliedVariance::atTheMoney({first, second}, grid);
        const double T = c.dt0 + c.dt1;
        // In volatility points to the expiry, within a thousandth of a point.
        EXPECT_NEAR(100.0 * std::sqrt(computed / T), 100.0 * std::sqrt(expected / T), 1e-3)
            << c.dt0 << " then " << c.dt1 << ": at the money alone " << 100.0 * std::sqrt((w0 + 0.04 * c.dt1) / T);
    }
}

// Carried step by step, strike-independent steps (a refined start, a falling
// term structure, forwards moving) leave the lognormal law of their total
// variance: the out-of-the-money options from 80 to 120 % of the forward
// are Black's, within 5e-4 of the volatility (a hundredth of a point at
// 20 %) after every step from the third on (before it the wings are worth
// next to nothing).
TEST(LocalVolatilityStepsImpliedVariance, CarriedStrikeIndependentStepsPriceBlacksOptions) {
    const std::vector<Step> steps{flatStep(1e-4, 100.0, 0.04), flatStep(0.02, 100.0, 0.09), flatStep(0.08, 100.5, 0.0625),
                                  flatStep(0.08, 101.0, 0.04), flatStep(0.08, 102.0, 0.0225), flatStep(0.25, 102.0, 0.04)};
    const Zureduzad::Numerics::Grid::Grid1D grid(strikes());
    double total = 0.0, narrowest = 1.0;
    for (const Step& s : steps) {
        total += s.dt * s.variance.front();
        narrowest = std::min(narrowest, s.dt * s.variance.front());
    }
    LocalVolatilityStepsImpliedVariance law(LocalVolatilityStepsImpliedVariance::spacing(total, narrowest),
                                            8.0 * std::sqrt(total) + 0.5 * total);
    double carried = 0.0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        std::vector<double> prices;
        law.outOfTheMoney(steps[k], grid, kRelativeStrikes, prices);
        carried += steps[k].dt * steps[k].variance.front();
        ASSERT_EQ(prices.size(), kRelativeStrikes.size());
        for (std::size_t i = 0; k >= 2 && i < prices.size(); ++i) {
            const double w = blackTotalVariance(prices[i], kRelativeStrikes[i]);
            EXPECT_NEAR(std::sqrt(w / carried), 1.0, 5e-4) << "step " << k << " strike " << kRelativeStrikes[i];
        }
        law.advance(steps[k], grid);
    }
}

// A skewed step after a flat one, priced at 80 to 120 % of the forward: the
// integral of Black's options over the first step's normal law, within a
// thousandth of a point of volatility at every strike.
TEST(LocalVolatilityStepsImpliedVariance, ASkewedStepAfterAFlatOnePricesEveryStrikeAsTheIntegral) {
    const double dt0 = 0.08, v0 = 0.0625, dt1 = 0.17;
    const std::vector<double> skew = skewedVariance();
    const Zureduzad::Numerics::Grid::Grid1D grid(strikes());
    Step first = flatStep(dt0, 100.0, v0), second = flatStep(dt1, 100.0, 0.0);
    second.variance = skew;
    const double w0 = v0 * dt0;
    LocalVolatilityStepsImpliedVariance law(LocalVolatilityStepsImpliedVariance::spacing(w0 + 0.04 * dt1, w0),
                                            8.0 * std::sqrt(w0 + 0.04 * dt1) + 0.5 * (w0 + 0.04 * dt1));
    law.advance(first, grid);
    std::vector<double> prices;
    law.outOfTheMoney(second, grid, kRelativeStrikes, prices);
    for (std::size_t i = 0; i < kRelativeStrikes.size(); ++i) {
        const double k = kRelativeStrikes[i], expected = integratedOverTheFirstStep(w0, dt1, k);
        const double T = dt0 + dt1;
        EXPECT_NEAR(100.0 * std::sqrt(blackTotalVariance(prices[i], k) / T),
                    100.0 * std::sqrt(blackTotalVariance(expected, k) / T), 1e-3)
            << "strike " << k;
    }
}

}  // namespace LocalVolatilityStepsImpliedVarianceTestUnit
}  // namespace
