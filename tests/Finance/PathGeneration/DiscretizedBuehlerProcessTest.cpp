// The Buehler dividend process S = a X + D around a Heston process: its
// start, its steps at the reached time point, and the reduction to the
// driver without dividends.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Model/BuehlerParameters.h"
#include "Finance/PathGeneration/DiscretizedBuehlerProcess.h"
#include "Finance/PathGeneration/DiscretizedHestonProcess.h"
#include "support/ErrorText.h"

namespace {
namespace DiscretizedBuehlerProcessTestUnit {

using namespace Zureduzad::Finance;
using namespace Zureduzad::Finance::PathGeneration;
using Zureduzad::Numerics::Grid::Grid1D;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

const ptime kRef = time_from_string("2024-01-02 00:00:00");

std::shared_ptr<const BuehlerParameters> buehler(double spot, double rate, double cashDiv) {
    auto ir = std::make_shared<DiscountCurve>("IR", kRef, rate, DayCounter::Act365Fixed);
    std::shared_ptr<DividendTable> div;
    if (cashDiv > 0.0)
        div = std::make_shared<DividendTable>("DIV", kRef, std::vector<ptime>{time_from_string("2024-07-01 00:00:00")},
                                              std::vector<double>{0.0}, std::vector<double>{cashDiv},
                                              std::vector<double>{}, std::vector<ptime>{});
    auto fwd = std::make_shared<EquityForwardCurve>("FWD", kRef, spot, ir, nullptr, div, nullptr, false);
    return std::make_shared<BuehlerParameters>(kRef, fwd, std::make_shared<DayCounter>(DayCounter::Act365Fixed), 0.0,
                                               0.0);
}

std::shared_ptr<HestonParameters> hestonParameters(double spot) {
    return std::make_shared<HestonParameters>(HestonParameters{spot, 0.04, 0.05, 2.0, 0.4, -0.6});
}

std::vector<double> uniformTimes(std::size_t steps, double T) {
    std::vector<double> times;
    for (std::size_t i = 0; i <= steps; ++i) times.push_back(T * double(i) / double(steps));
    return times;
}

TEST(DiscretizedBuehlerProcess, ConstructionNamesAndRank) {
    auto inner = std::make_shared<DiscretizedHestonProcess>(hestonParameters(100.0), 0, "");
    DiscretizedBuehlerProcess process(inner, buehler(100.0, 0.03, 5.0), 2, "SX5E");
    EXPECT_EQ(process.stateDimension(), 3u);
    EXPECT_EQ(process.randomNumberDimension(), 2u);
    EXPECT_EQ(process.auxDimension(), 2u);
    EXPECT_EQ(process.rank(), 2u);
    EXPECT_EQ(inner->rank(), 0u);
    EXPECT_EQ(process.descriptions(), (std::vector<std::string>{"SPOT_SX5E", "X_SPOT_", "X_VARIANCE_"}));
    EXPECT_TRUE(process.simulateCanWorkInPlace());
    process.setRank(3);
    EXPECT_EQ(inner->rank(), 3u);
    EXPECT_EQ(process.rank(), 3u);
    // Before any grid the spot start is the marker 1e20.
    double state[3];
    process.getInitialState(state);
    EXPECT_EQ(state[0], 1e20);
    EXPECT_EQ(state[1], 1.0);

    EXPECT_RAISES_STARTING(DiscretizedBuehlerProcess(inner, nullptr, 0, ""),
                           "Exception Buehler parameters are not set!");
    EXPECT_RAISES_STARTING(DiscretizedBuehlerProcess(nullptr, nullptr, 0, ""),
                           "Exception Buehler parameters are not set!");
    EXPECT_RAISES_STARTING(DiscretizedBuehlerProcess(nullptr, buehler(100.0, 0.03, 0.0), 0, ""),
                           "Exception DiscretizedProcess not set!");
    // A forward of zero spot gives a = 0 at the first grid point.
    DiscretizedBuehlerProcess degenerate(inner, buehler(0.0, 0.03, 0.0), 0, "");
    EXPECT_RAISES_STARTING(degenerate.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 1.0})),
                           "Exception ERROR a[0]= 0 is too close to zero ");
}

TEST(DiscretizedBuehlerProcess, StartAndStepUseTheCurvesOfTheReachedPoint) {
    auto inner = std::make_shared<DiscretizedHestonProcess>(hestonParameters(100.0), 0, "");
    DiscretizedBuehlerProcess process(inner, buehler(100.0, 0.03, 5.0), 0, "");
    process.setRank(1);
    process.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 0.25, 1.0}));
    EXPECT_EQ(inner->timeGrid().size(), 3u);
    const std::vector<double>& a = process.aValues();
    const std::vector<double>& D = process.dividendValues();
    // X starts at 1 although the Heston spot starts at 100.
    std::vector<double> row(5, 0.0);
    process.getInitialState(row.data() + 2);
    EXPECT_EQ(row[3], 1.0);
    EXPECT_EQ(row[4], 0.04);
    EXPECT_NEAR(row[2], a[0] + D[0], 1e-12);
    EXPECT_NEAR(row[2], 100.0, 1e-9);
    double aux[2];
    process.getAux(aux, row.data() + 2, 0);
    EXPECT_EQ(aux[0], 0.0);
    EXPECT_DOUBLE_EQ(aux[1], 0.2);
    const std::vector<std::size_t> offsets = {0, 2};
    const double z[2] = {0.1, -0.05};
    std::vector<double> next(5, 0.0);
    process.simulate(next.data(), aux, row.data(), offsets, 1, z);
    const double X = next[3];
    // X takes the Heston step of the inner process from (1, 0.04) at index 1.
    DiscretizedHestonProcess driver(hestonParameters(1.0), 0, "");
    driver.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 0.25, 1.0}));
    double driven[2] = {1.0, 0.04}, driverAux[2];
    driver.getAux(driverAux, driven, 0);
    driver.simulate(driven, driverAux, driven, {0}, 1, z);
    EXPECT_EQ(X, driven[0]);
    EXPECT_EQ(next[4], driven[1]);
    EXPECT_NEAR(next[2], a[2] * X + D[2], 1e-12);
    EXPECT_EQ(D[2], 0.0);  // the dividend has gone ex by t = 1
}

// Without dividends S = F(t) X(t); X follows the same steps as a Heston spot
// started at 1, so the Buehler spot equals, path by path, the Heston spot
// started at S0 grown at the rate.
TEST(DiscretizedBuehlerProcess, WithoutDividendsReducesToTheDriver) {
    const double S0 = 100.0, rate = 0.03, T = 2.0;
    auto inner = std::make_shared<DiscretizedHestonProcess>(hestonParameters(1.0), 0, "");
    DiscretizedBuehlerProcess process(inner, buehler(S0, rate, 0.0), 0, "");
    DiscretizedHestonProcess driver(hestonParameters(S0), 0, "");
    const Grid1D grid(uniformTimes(24, T));
    process.setSimulationTimeGrid(grid);
    driver.setSimulationTimeGrid(grid);
    const std::vector<std::size_t> offsets = {0};
    std::mt19937_64 engine(7);
    std::normal_distribution<double> normal;
    for (int path = 0; path < 50; ++path) {
        double b[3], h[2], bAux[2], hAux[2];
        process.getInitialState(b);
        driver.getInitialState(h);
        process.getAux(bAux, b, 0);
        driver.getAux(hAux, h, 0);
        EXPECT_NEAR(b[0], h[0], 1e-12 * S0);
        for (std::size_t e = 0; e + 1 < grid.size(); ++e) {
            const double sq = driver.sqrtTimeSteps()[e];
            const double z[2] = {sq * normal(engine), sq * normal(engine)};
            process.simulate(b, bAux, b, offsets, e, z);
            driver.simulate(h, hAux, h, offsets, e, z);
            EXPECT_NEAR(b[0], h[0] * std::exp(rate * grid[e + 1]), 1e-9 * h[0]);
            EXPECT_NEAR(b[2], h[1], 1e-15);
        }
    }
}

// With a cash dividend the simulated spot keeps the forward: E[S(t)] = a(t) + D(t).
TEST(DiscretizedBuehlerProcess, SimulatedSpotKeepsTheForward) {
    auto inner = std::make_shared<DiscretizedHestonProcess>(hestonParameters(1.0), 0, "");
    DiscretizedBuehlerProcess process(inner, buehler(100.0, 0.03, 8.0), 0, "");
    const Grid1D grid(uniformTimes(20, 1.0));
    process.setSimulationTimeGrid(grid);
    const std::vector<std::size_t> offsets = {0};
    std::mt19937_64 engine(11);
    std::normal_distribution<double> normal;
    const std::size_t paths = 40000;
    std::vector<double> sum(grid.size(), 0.0), sum2(grid.size(), 0.0);
    const double rho = -0.6, rhoBar = std::sqrt(1.0 - rho * rho);
    for (std::size_t path = 0; path < paths; ++path) {
        double s[3], aux[2];
        process.getInitialState(s);
        process.getAux(aux, s, 0);
        for (std::size_t e = 0; e + 1 < grid.size(); ++e) {
            const double sq = process.sqrtTimeSteps()[e], x = normal(engine), y = normal(engine);
            const double z[2] = {sq * x, sq * (rho * x + rhoBar * y)};
            process.simulate(s, aux, s, offsets, e, z);
            sum[e + 1] += s[0];
            sum2[e + 1] += s[0] * s[0];
        }
    }
    for (std::size_t i = 1; i < grid.size(); i += 5) {
        const double m = sum[i] / paths, se = std::sqrt((sum2[i] / paths - m * m) / paths);
        EXPECT_NEAR(m, process.aValues()[i] + process.dividendValues()[i], 3.0 * se) << grid[i];
    }
}

}  // namespace DiscretizedBuehlerProcessTestUnit
}  // namespace
