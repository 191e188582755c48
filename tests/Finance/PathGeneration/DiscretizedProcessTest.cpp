#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "Finance/Model/HullWhiteParametersPwConstCoeff.h"
#include "Finance/PathGeneration/DiscretizedCIRProcess.h"
#include "Finance/PathGeneration/DiscretizedHullWhiteProcess.h"
#include "support/ErrorText.h"

namespace {
namespace DiscretizedProcessTestUnit {

using namespace Zureduzad::Finance;
using namespace Zureduzad::Finance::PathGeneration;
using Zureduzad::Numerics::Grid::Grid1D;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

ptime at(const std::string& d) { return time_from_string(d + " 00:00:00"); }
const ptime kRef = at("2024-01-15");

// Quarterly nodes of the zero rates 1 % + 0.2 % t, to 60 years.
std::shared_ptr<const DiscountCurve> slopedCurve() {
    std::vector<ptime> dates;
    std::vector<double> dfs;
    for (int q = 0; q <= 240; ++q) {
        dates.push_back(kRef + boost::gregorian::days(91 * q));
        const double t = DayCounter::yf_Act365Fixed(kRef, dates.back());
        dfs.push_back(std::exp(-(0.01 + 0.002 * t) * t));
    }
    return std::make_shared<DiscountCurve>("SLOPED", kRef, dates, dfs, DayCounter::Act365Fixed);
}

Grid1D uniform(double T, int steps) { return Grid1D(static_cast<std::size_t>(steps + 1), 0.0, T); }

TEST(DiscretizedProcess, GridStepsNamesAndDefaults) {
    DiscretizedCIRProcess p(0.03, 0.04, 0.5, 0.1);
    EXPECT_EQ(p.stateDimension(), 1u);
    EXPECT_EQ(p.randomNumberDimension(), 1u);
    EXPECT_EQ(p.auxDimension(), 1u);
    EXPECT_EQ(p.rank(), 0u);
    EXPECT_TRUE(p.descriptions().empty());
    EXPECT_FALSE(p.simulateCanWorkInPlace());
    p.setSimulationTimeGrid(Grid1D(std::vector<double>{0.5}));
    EXPECT_TRUE(p.timeSteps().empty());
    p.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 0.25, 1.0}));
    EXPECT_EQ(p.timeSteps(), (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(p.sqrtTimeSteps(), (std::vector<double>{0.5, std::sqrt(0.75)}));
    p.setDescriptions({"X_A", "X_B"});
    EXPECT_EQ(p.descriptions(), (std::vector<std::string>{"X_A", "X_B"}));
    p.setRank(3);
    EXPECT_EQ(p.rank(), 3u);
    Zureduzad::Numerics::LinearAlgebra::Matrix m;
    EXPECT_RAISES(p.getCorrelationMatrix(m), "Exception Not implemented for the discretized process.");
}

// Without volatility the rate follows the exact CIR mean theta + (x0 -
// theta) exp(-kappa t) at every step, from any grid; the rank picks the
// state slot and the step leaves the other slots alone.
TEST(DiscretizedCIRProcess, WithoutVolatilityTheRateFollowsItsMean) {
    DiscretizedCIRProcess p(0.03, 0.04, 0.5, 0.0);
    p.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 0.25, 0.3, 1.0}));
    p.setRank(1);
    double start = 0.0;
    p.getInitialState(&start);
    EXPECT_EQ(start, 0.03);
    const std::vector<std::size_t> offsets = {0, 2};
    std::vector<double> row = {9.0, 9.0, 0.03}, next(3, -1.0);
    for (std::size_t e = 0; e < 3; ++e) {
        const double z = 0.7 * std::sqrt(p.timeSteps()[e]);  // ignored without volatility
        double aux = 0.0;
        p.simulate(next.data(), &aux, row.data(), offsets, e, &z);
        const double t = p.timeGrid()[e + 1];
        EXPECT_NEAR(next[2], 0.04 + (0.03 - 0.04) * std::exp(-0.5 * t), 1e-15) << e;
        EXPECT_EQ(next[0], -1.0);
        row[2] = next[2];
    }
    // A step from a negative rate starts from 0.
    std::vector<double> negative = {9.0, 9.0, -0.01};
    const double z = 0.0;
    double aux = 0.0;
    p.simulate(next.data(), &aux, negative.data(), offsets, 0, &z);
    EXPECT_NEAR(next[2], 0.04 * (1.0 - std::exp(-0.5 * 0.25)), 1e-15);
}

// The rate after a year matches the exact CIR mean
// x0 e^(-kT) + theta (1 - e^(-kT)) and variance
// x0 s^2 / k (e^(-kT) - e^(-2kT)) + theta s^2 / (2k) (1 - e^(-kT))^2
// within three standard errors, where the Feller condition fails badly
// (2 k theta / s^2 = 0.1, a mass of paths at zero) and where it holds, at 50
// and at 500 steps a year. The paths start away from the long-run mean, above
// and below it: started at theta, the mean would be theta whatever factor the
// step reverts with.
TEST(DiscretizedCIRProcess, MatchesTheExactMomentsWhetherOrNotFellerHolds) {
    struct Case {
        double feller;
        int steps, paths;
        double x0;
    };
    const double theta = 0.04, kappa = 0.5, T = 1.0;
    for (const Case& c : {Case{0.1, 50, 50000, 0.12}, Case{0.1, 500, 5000, 0.12}, Case{1.0, 50, 50000, 0.12},
                          Case{1.0, 50, 50000, 0.005}}) {
        const double x0 = c.x0;
        const double sigma = std::sqrt(2.0 * kappa * theta / c.feller);
        DiscretizedCIRProcess p(x0, theta, kappa, sigma);
        p.setSimulationTimeGrid(uniform(T, c.steps));
        const std::vector<std::size_t> offsets = {0};
        std::mt19937 rng(20240115);
        std::normal_distribution<double> normal;
        std::vector<double> finals(static_cast<std::size_t>(c.paths));
        for (double& r : finals) {
            r = x0;
            double aux = 0.0;
            for (int e = 0; e < c.steps; ++e) {
                const double z = normal(rng) * p.sqrtTimeSteps()[e], previous = r;
                p.simulate(&r, &aux, &previous, offsets, static_cast<std::size_t>(e), &z);
            }
        }
        const double n = c.paths;
        double mean = 0.0, var = 0.0, fourth = 0.0;
        for (double r : finals) mean += r / n;
        for (double r : finals) {
            var += (r - mean) * (r - mean) / n;
            fourth += std::pow(r - mean, 4) / n;
        }
        const double E = std::exp(-kappa * T);
        const double exactMean = x0 * E + theta * (1.0 - E);
        const double exactVar = x0 * sigma * sigma / kappa * (E - E * E) +
                                theta * sigma * sigma / (2.0 * kappa) * (1.0 - E) * (1.0 - E);
        const std::string label = "Feller " + std::to_string(c.feller) + ", " + std::to_string(c.steps) +
                                  " steps, x0 " + std::to_string(x0);
        EXPECT_NEAR(mean, exactMean, 3.0 * std::sqrt(var / n)) << label;
        EXPECT_NEAR(var, exactVar, 3.0 * std::sqrt((fourth - var * var) / n)) << label;
    }
}

TEST(DiscretizedHullWhiteProcess, StepsWithTheIntervalsOwnCoefficients) {
    const auto curve = slopedCurve();
    // Without volatility the short rate is the curve's forward rate at every
    // grid time: the step to t_e+1 writes alpha(t_e+1), not alpha(t_e).
    auto noVol = std::make_shared<HullWhiteParametersPwConstCoeff>(curve, Grid1D(std::vector<double>{0.0}),
                                                                   std::vector<double>{0.1}, std::vector<double>{0.0});
    DiscretizedHullWhiteProcess p(noVol);
    const int steps = 2000;
    const double T = 10.0;
    p.setSimulationTimeGrid(uniform(T, steps));
    double r = 0.0, x = 0.0;
    p.getInitialState(&r);
    p.getAux(&x, &r, 0);
    EXPECT_EQ(r, noVol->alpha(0.0));
    EXPECT_EQ(x, 0.0);
    const std::vector<std::size_t> offsets = {0};
    double integral = 0.0;
    for (int e = 0; e < steps; ++e) {
        const double z = 0.3;  // ignored without volatility
        double next = 0.0;
        p.simulate(&next, &x, &r, offsets, e, &z);
        integral += 0.5 * (r + next) * (T / steps);
        EXPECT_EQ(next, noVol->alpha(p.timeGrid()[e + 1]));
        r = next;
    }
    // The trapezoidal integral of the path discounts as the curve does, up to
    // the steps across the jumps of the forward rate at the node dates.
    EXPECT_NEAR(std::exp(-integral), curve->value(kRef, curve->getDayCounter(), T), 2e-5);
}

TEST(DiscretizedHullWhiteProcess, MonteCarloMomentsOfTheEulerScheme) {
    const auto curve = slopedCurve();
    const std::vector<double> g = {0.0, 0.5};
    const std::vector<double> kappa = {0.8, 0.2}, sigma = {0.02, 0.01};
    auto params = std::make_shared<HullWhiteParametersPwConstCoeff>(curve, Grid1D(g), kappa, sigma);
    DiscretizedHullWhiteProcess p(params);
    const int steps = 50;
    const double T = 1.0, dt = T / steps;
    p.setSimulationTimeGrid(uniform(T, steps));
    // Mean and variance of x after the Euler steps: x' = (1 - k dt) x + s dW.
    double var = 0.0;
    for (int e = 0; e < steps; ++e) {
        const double k = p.timeGrid()[e] < 0.5 - 1e-12 ? kappa[0] : kappa[1];
        const double s = p.timeGrid()[e] < 0.5 - 1e-12 ? sigma[0] : sigma[1];
        var = (1 - k * dt) * (1 - k * dt) * var + s * s * dt;
    }
    const std::vector<std::size_t> offsets = {0};
    std::mt19937 rng(42);
    std::normal_distribution<double> normal;
    const int paths = 20000;
    double sum = 0.0, sum2 = 0.0;
    for (int n = 0; n < paths; ++n) {
        double r = 0.0, x = 0.0;
        p.getInitialState(&r);
        p.getAux(&x, &r, 0);
        for (int e = 0; e < steps; ++e) {
            const double z = normal(rng) * std::sqrt(dt);
            double next;
            p.simulate(&next, &x, &r, offsets, e, &z);
            r = next;
        }
        const double dev = r - params->alpha(T);
        sum += dev;
        sum2 += dev * dev;
    }
    const double mean = sum / paths, sampleVar = sum2 / paths - mean * mean;
    EXPECT_NEAR(mean, 0.0, 3.0 * std::sqrt(var / paths));
    EXPECT_NEAR(sampleVar, var, 3.0 * var * std::sqrt(2.0 / paths));
    // and the scheme's variance is close to the exact one
    EXPECT_NEAR(var, params->v(0.0, T), 0.03 * var);
}

}  // namespace DiscretizedProcessTestUnit
}  // namespace
