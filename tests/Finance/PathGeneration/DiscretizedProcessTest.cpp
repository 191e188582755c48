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

TEST(DiscretizedCIRProcess, EulerStepReflectedAtZero) {
    DiscretizedCIRProcess p(0.03, 0.04, 0.5, 0.1);
    p.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 0.25, 0.5}));
    p.setRank(1);
    double start = 0.0;
    p.getInitialState(&start);
    EXPECT_EQ(start, 0.03);
    const std::vector<std::size_t> offsets = {0, 2};
    struct Case {
        double x, z, expected;
    };
    const std::vector<Case> cases = {
        {0.03, 0.1, (0.04 - 0.03) * 0.5 * 0.25 + 0.03 + std::sqrt(0.03) * 0.1 * 0.1},
        {0.0, 0.7, 0.04 * 0.5 * 0.25},
        {0.01, -6.0, std::fabs((0.04 - 0.01) * 0.5 * 0.25 + 0.01 - std::sqrt(0.01) * 0.1 * 6.0)},  // reflected
    };
    for (const auto& c : cases) {
        std::vector<double> prev = {9.0, 9.0, c.x}, next(3, -1.0);
        double aux = 0.0;
        p.simulate(next.data(), &aux, prev.data(), offsets, 0, &c.z);
        EXPECT_NEAR(next[2], c.expected, 1e-17);
        EXPECT_EQ(next[0], -1.0);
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
