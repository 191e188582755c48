// The Buehler local-volatility process: the tabulated local volatility and
// its lookup, single steps with and without the dividend state, a
// simulation under a flat surface against Black's formula, and simulations
// on term structures of slices against Black and the PDE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/Model/LocalVolParametersFromImpliedVol.h"
#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/Pricing/LocalVolPdePricer.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/PayoffStructure.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

namespace {
namespace DiscretizedBuehlerLocalVolProcessTestUnit {

using namespace Zureduzad::Finance;
using namespace Zureduzad::Finance::PathGeneration;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using boost::gregorian::days;

const ptime kRef = time_from_string("2024-01-02 00:00:00");

std::shared_ptr<const ForwardCurve> forward(double spot, double rate, double cashDiv, double yieldDiv = 0.0) {
    auto ir = std::make_shared<DiscountCurve>("IR", kRef, rate, DayCounter::Act365Fixed);
    std::shared_ptr<DividendTable> div;
    if (cashDiv > 0.0 || yieldDiv > 0.0)
        div = std::make_shared<DividendTable>("DIV", kRef, std::vector<ptime>{kRef + days(73)},
                                              std::vector<double>{yieldDiv}, std::vector<double>{cashDiv},
                                              std::vector<double>{}, std::vector<ptime>{});
    return std::make_shared<EquityForwardCurve>("FWD", kRef, spot, ir, nullptr, div, nullptr, false);
}

std::shared_ptr<const BuehlerLocalVolParameters> flat(double spot, double rate, double cashDiv, double yieldDiv = 0.0,
                                                      double qtoCorr = 0.0, double fxVol = 0.0) {
    auto vol = std::make_shared<VolatilitySurface>("VOL", kRef, forward(spot, rate, cashDiv, yieldDiv),
                                                   DayCounter::Act365Fixed, 0.2);
    return std::make_shared<BuehlerLocalVolParameters>(kRef, vol, qtoCorr, fxVol);
}

// A surface of total implied variance t (0.04 + 0.1 y^2) in log x-strike y.
class SmileSurface : public VolatilitySurface {
public:
    SmileSurface() : VolatilitySurface("SMILE", kRef, forward(100.0, 0.0, 0.0), DayCounter::Act365Fixed, 0.2) {}
    void calcImpliedVar(Matrix& M, const ptime&, const std::shared_ptr<const DayCounter>&, const Grid1D& t,
                        const std::vector<double>&, const std::vector<double>& y) const override {
        M.resize(t.size(), y.size(), false);
        for (std::size_t j = 0; j < t.size(); ++j)
            for (std::size_t l = 0; l < y.size(); ++l) M(j, l) = 0.04 + 0.1 * y[l] * y[l];
    }
};

std::vector<double> uniformTimes(std::size_t steps, double T) {
    std::vector<double> times;
    for (std::size_t i = 0; i <= steps; ++i) times.push_back(T * double(i) / double(steps));
    return times;
}

TEST(DiscretizedBuehlerLocalVolProcess, LocalVolatilityLookup) {
    DiscretizedBuehlerLocalVolProcess process(
        std::make_shared<BuehlerLocalVolParameters>(kRef, std::make_shared<SmileSurface>(), 0.0, 0.0), 0, "", 1,
        false);
    process.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 0.5, 1.0}));
    const Matrix& M = process.localVolatilityMatrix();
    ASSERT_EQ(M.size1(), 3u);
    ASSERT_EQ(M.size2(), 501u);
    EXPECT_NE(M(1, 0), M(1, 250));
    EXPECT_EQ(process.localVolatility(1, -2.0), M(1, 0));
    EXPECT_EQ(process.localVolatility(1, -1.6), M(1, 0));
    EXPECT_EQ(process.localVolatility(1, 1.6), M(1, 500));
    EXPECT_EQ(process.localVolatility(1, 5.0), M(1, 500));
    EXPECT_EQ(process.localVolatility(1, 0.0), M(1, 250));
    // x = 0.2 lies a quarter of the way from node 281 to node 282.
    EXPECT_NEAR(process.localVolatility(1, 0.2), 0.75 * M(1, 281) + 0.25 * M(1, 282), 1e-14);
    EXPECT_EQ(process.localVolatility(1, std::nan("")), M(1, 0));
}

// The total variances a table is derived from stay in the thread's storage
// for the next fill, which refills them in place on a grid of as many time
// points: a second process on that grid needs no new memory for them (the
// process already holds it), one on a grid of another size all of it. From
// none kept, and on a thread of its own: the storage is the process's.
TEST(DiscretizedBuehlerLocalVolProcess, KeptTotalVariancesAreNotNeededAgain) {
    LocalVolParametersFromImpliedVol::releaseKeptTotalVariance();
    std::thread([] {
        const auto params = flat(100.0, 0.02, 0.0);
        const Grid1D grid(uniformTimes(40, 1.0)), other(uniformTimes(50, 1.0));
        DiscretizedBuehlerLocalVolProcess first(params, 0, "", 1, false), second(params, 0, "", 1, false);
        // A row per time point and one for the day after the last.
        EXPECT_EQ(first.sharedValues(grid), 42.0 * 501.0);
        first.setSimulationTimeGrid(grid);
        EXPECT_EQ(LocalVolParametersFromImpliedVol::keptTotalVarianceValues(), 42u * 501u);
        EXPECT_EQ(second.sharedValues(grid), 0.0);
        EXPECT_EQ(second.sharedValues(other), 52.0 * 501.0);
        second.setSimulationTimeGrid(grid);
        EXPECT_EQ(LocalVolParametersFromImpliedVol::keptTotalVarianceValues(), 42u * 501u);
    }).join();
    const auto params = flat(100.0, 0.02, 0.0);
    EXPECT_EQ(DiscretizedBuehlerLocalVolProcess(params, 0, "", 1, false).sharedValues(Grid1D(uniformTimes(40, 1.0))),
              0.0);
}

// The estimates logged for each `what`, in bytes, in the order logged.
std::vector<double> loggedEstimates(const std::string& text, const std::string& what) {
    const std::string prefix = "MemoryLimit: " + what + " is estimated at ";
    std::vector<double> bytes;
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
        bytes.push_back(std::stod(text.substr(at + prefix.size())));
    return bytes;
}

// A path generator made again for the same grid and paths needs no new
// memory for what the first one left for reuse: its path state, which the
// generators' store keeps, and the total variances, which the thread keeps
// (a row per time point and one for the day after the last). On a thread of
// its own, which holds no total variances yet, and at a path count no other
// test keeps state for.
TEST(DiscretizedBuehlerLocalVolProcess, AGeneratorMadeAgainNeedsNoMemoryForWhatTheFirstKept) {
    std::thread([] {
        PathGeneratorParameter param;
        param.numberOfSimulations = 20011;
        param.maxNumThreads = 1;
        param.numberOfTimeStepsPerYear = 50;
        const auto make = [&param] {
            Scenario scenario;
            scenario.processes.push_back(
                std::make_shared<DiscretizedBuehlerLocalVolProcess>(flat(100.0, 0.02, 0.0), 0, "", 1, false));
            scenario.rng = std::make_shared<ConstantCorrelationGaussianGenerator>(Matrix(1, 1, 1.0), false, 1);
            return PathGenerator({scenario}, {0.0, 1.0}, param).timeGrid().size();
        };
        TessrinTest::LogCapture log(Zureduzad::DEBUG);
        const std::size_t points = make();
        ASSERT_EQ(make(), points);
        const std::string text = log.text();
        const std::vector<double> state = loggedEstimates(
            text, "PathGenerator: the state of 20011 paths (numberOfSimulations) with 1 checkpoints "
                  "(numberOfCheckpoints)");
        const std::vector<double> grid = loggedEstimates(
            text, "PathGenerator: the time grid of " + std::to_string(points) +
                      " points (numberOfTimeStepsPerYear 50 over 1 years) for 1 processes");
        ASSERT_EQ(state.size(), 2u) << text;
        ASSERT_EQ(grid.size(), 2u) << text;
        EXPECT_GT(state[0], 20011.0 * 3.0 * sizeof(double) - 0.5);  // x, and S with its variance
        EXPECT_EQ(state[1], 0.0);
        EXPECT_EQ(grid[0] - grid[1], static_cast<double>(points + 1) * 501.0 * sizeof(double));
    }).join();
}

TEST(DiscretizedBuehlerLocalVolProcess, StartAndStep) {
    DiscretizedBuehlerLocalVolProcess process(flat(100.0, 0.02, 5.0, 0.0, 0.5, 0.2), 1, "SX5E", 1, false);
    EXPECT_EQ(process.stateDimension(), 2u);
    EXPECT_EQ(process.auxDimension(), 1u);
    EXPECT_EQ(process.descriptions(), (std::vector<std::string>{"SPOT_SX5E", "VARIANCE_SX5E"}));
    EXPECT_FALSE(process.simulateCanWorkInPlace());
    double state[2];
    EXPECT_RAISES_STARTING(process.getInitialState(state),
                           "Exception DiscretizedBuehlerLocalVolProcess: the simulation time grid must be set first");
    process.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 0.1, 0.5, 1.0}));
    const std::vector<double>& a = process.aValues();
    const std::vector<double>& D = process.dividendValues();
    for (double q : process.quantoValues()) EXPECT_NEAR(q, 0.1, 1e-15);
    const Matrix& M = process.localVolatilityMatrix();
    for (std::size_t i = 0; i < M.size1(); ++i)
        for (std::size_t k = 0; k < M.size2(); k += 50) EXPECT_NEAR(M(i, k), 0.2, 1e-10) << i << " " << k;
    process.getInitialState(state);
    EXPECT_EQ(state[0], 100.0);
    EXPECT_NEAR(state[1], 0.04, 1e-10);
    double aux;
    process.getAux(&aux, state, 0);
    EXPECT_NEAR(aux, 0.0, 1e-12);  // S0 = a0 + D0
    EXPECT_RAISES_STARTING(process.getAux(&aux, state, 4), "Exception ERROR invalid time point 4");

    // From x = 0.05 at t_1 with Z = 0.1: x' = x - (q sigma + sigma^2 / 2) dt + sigma Z.
    const std::vector<std::size_t> offsets = {5, 0};
    double prev[2] = {0.0, 0.0}, next[2] = {0.0, 0.0};
    aux = 0.05;
    const double z = 0.1, sigma = process.localVolatility(1, 0.05);
    process.simulate(next, &aux, prev, offsets, 1, &z);
    const double x = 0.05 - (0.1 * sigma + 0.5 * sigma * sigma) * 0.4 + sigma * z;
    EXPECT_NEAR(aux, x, 1e-14);
    EXPECT_NEAR(next[0], std::exp(x) * a[2] + D[2], 1e-12);
    EXPECT_NEAR(next[1], sigma * sigma, 1e-15);

    // A forward of zero spot gives a = 0.
    // The error names the underlying, the time and what to change.
    DiscretizedBuehlerLocalVolProcess degenerate(flat(0.0, 0.02, 0.0), 0, "SPX", 1, false);
    EXPECT_RAISES(degenerate.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 1.0})),
                  "Exception ERROR a[0]= 0 is too close to zero (underlying SPX at time 0): a is its forward less the "
                  "cash dividends still to come, and must stay above 0; give the underlying a positive spot and "
                  "forward, or smaller cash dividends");
}

// Implied variance 0.04 + 0.02 t whatever the strike: total variance
// 0.04 t + 0.02 t^2, local variance 0.04 + 0.04 t at every x.
class TermSurface : public VolatilitySurface {
public:
    TermSurface() : VolatilitySurface("TERM", kRef, forward(100.0, 0.0, 0.0), DayCounter::Act365Fixed, 0.2) {}
    void calcImpliedVar(Matrix& M, const ptime&, const std::shared_ptr<const DayCounter>&, const Grid1D& t,
                        const std::vector<double>&, const std::vector<double>& y) const override {
        M.resize(t.size(), y.size(), false);
        for (std::size_t j = 0; j < t.size(); ++j)
            for (std::size_t l = 0; l < y.size(); ++l) M(j, l) = 0.04 + 0.02 * t[j];
    }
};

// A process shifted by 0.2 years (parameters seen 73 days later, as for a
// theta) on the grid 0, 0.1, 0.25, 0.5, 1 runs on its own time: caught up at
// 0.5, its time runs at 0.6 of the grid's up to 0.5 (own times 0, 0.06, 0.15,
// 0.3, then 0.8) with the draws scaled by sqrt(0.6); caught up at the shift
// itself, it holds its spot up to 0.2 and the step across 0.2 takes the part
// of its draw after 0.2. Each row of its local volatility is the row of its
// own time: that of an unshifted process on the own times (on the term
// surface the local variance grows with time, so a row of the grid's time
// would differ).
TEST(DiscretizedBuehlerLocalVolProcess, ATimeShiftRunsOnItsOwnTime) {
    const auto params = std::make_shared<BuehlerLocalVolParameters>(kRef + days(73), std::make_shared<TermSurface>(),
                                                                    0.0, 0.0);
    const std::vector<double> times = {0.0, 0.1, 0.25, 0.5, 1.0};
    const std::vector<std::size_t> offsets = {0};
    struct Case {
        double catchUp;
        std::vector<double> own;
    };
    for (const Case& c : {Case{0.5, {0.0, 0.06, 0.15, 0.3, 0.8}}, Case{0.2, {0.0, 0.0, 0.05, 0.3, 0.8}},
                          Case{0.0, {0.0, 0.0, 0.05, 0.3, 0.8}}}) {
        SCOPED_TRACE(c.catchUp);
        DiscretizedBuehlerLocalVolProcess process(params, 0, "", 1, false, 0.2, c.catchUp);
        EXPECT_EQ(process.timeShift(), 0.2);
        EXPECT_EQ(process.catchUpTime(), std::max(0.2, c.catchUp));
        process.setSimulationTimeGrid(Grid1D(times));
        ASSERT_EQ(process.ownTimeSteps().size(), 4u);
        for (std::size_t e = 0; e < 4; ++e) {
            const double own = c.own[e + 1] - c.own[e];
            EXPECT_NEAR(process.ownTimeSteps()[e], own, 1e-15) << e;
            EXPECT_NEAR(process.randomScales()[e], std::sqrt(own / (times[e + 1] - times[e])), 1e-15) << e;
        }
        std::vector<double> distinct;
        std::vector<std::size_t> rowOf;
        for (double t : c.own) {
            if (distinct.empty() || t > distinct.back()) distinct.push_back(t);
            rowOf.push_back(distinct.size() - 1);
        }
        DiscretizedBuehlerLocalVolProcess reference(params, 0, "", 1, false);
        reference.setSimulationTimeGrid(Grid1D(distinct));
        const auto sigmaAt = [&](std::size_t k) { return reference.localVolatility(rowOf[k], 0.0); };
        for (std::size_t k = 0; k < times.size(); ++k) {
            EXPECT_EQ(process.localVolatility(k, 0.0), sigmaAt(k)) << k;
            EXPECT_EQ(process.aValues()[k], reference.aValues()[rowOf[k]]) << k;
        }
        EXPECT_GT(sigmaAt(4), sigmaAt(1) + 0.02);

        double state[2];
        process.getInitialState(state);
        EXPECT_EQ(state[0], 100.0);
        double x = 0.0, expected = 0.0;
        process.getAux(&x, state, 0);
        const double z[] = {1.3, -0.4, 0.7, 0.2};
        for (std::size_t e = 0; e < 4; ++e) {
            const double dt = times[e + 1] - times[e], draw = z[e] * std::sqrt(dt);
            const double own = c.own[e + 1] - c.own[e], sigma = sigmaAt(e);
            expected += -0.5 * sigma * sigma * own + sigma * std::sqrt(own / dt) * draw;
            double next[2];
            process.simulate(next, &x, state, offsets, e, &draw);
            EXPECT_NEAR(x, expected, 1e-14) << e;
            EXPECT_NEAR(next[0], 100.0 * std::exp(expected), 1e-12) << e;
            if (c.own[e + 1] == 0.0) {
                EXPECT_EQ(next[0], 100.0) << e;  // held
            }
            state[0] = next[0];
            state[1] = next[1];
        }
    }

    // Shifted to or beyond the last grid time, it never moves.
    DiscretizedBuehlerLocalVolProcess idle(params, 0, "", 1, false, 1.0, 0.5);
    idle.setSimulationTimeGrid(Grid1D(times));
    for (double scale : idle.randomScales()) EXPECT_EQ(scale, 0.0);
    double state[2], x = 0.0;
    idle.getInitialState(state);
    idle.getAux(&x, state, 0);
    for (std::size_t e = 0; e < 4; ++e) {
        const double draw = 1.0;
        double next[2];
        idle.simulate(next, &x, state, offsets, e, &draw);
        EXPECT_EQ(next[0], 100.0) << e;
    }

    for (double bad : {-0.1, std::nan(""), HUGE_VAL})
        EXPECT_RAISES_STARTING(DiscretizedBuehlerLocalVolProcess(params, 0, "", 1, false, bad),
                               "Exception DiscretizedBuehlerLocalVolProcess: the time shift must be finite and not "
                               "negative");
    EXPECT_RAISES_STARTING(DiscretizedBuehlerLocalVolProcess(params, 0, "", 1, false, 0.2, std::nan("")),
                           "Exception DiscretizedBuehlerLocalVolProcess: the catch-up time must be finite");
}

// A step from row e uses the local volatility of row e at x: a row that is
// the same for every x (a time-only surface) gives the step's own value
// wherever x lies, the growth of the total variance over the step (0.04 +
// 0.02 (t_e + t_e+1) on the term surface), a smile row the interpolated
// value at x, and both follow x' = x - (q sigma + sigma^2 / 2) dt + sigma Z.
TEST(DiscretizedBuehlerLocalVolProcess, TimeOnlyAndSmileRowsStepFromTheirOwnRow) {
    const std::vector<double> times{0.0, 0.25, 0.5, 0.75, 1.0};
    const std::vector<std::size_t> offsets = {0};
    for (const bool smile : {false, true}) {
        SCOPED_TRACE(smile ? "smile" : "time only");
        std::shared_ptr<const VolatilitySurface> surface;
        if (smile)
            surface = std::make_shared<SmileSurface>();
        else
            surface = std::make_shared<TermSurface>();
        DiscretizedBuehlerLocalVolProcess process(std::make_shared<BuehlerLocalVolParameters>(kRef, surface, 0.3, 0.2),
                                                  0, "", 1, false);
        process.setSimulationTimeGrid(Grid1D(times));
        const double q = process.quantoValues()[2];
        for (const double x0 : {-1.2, 0.0, 0.2, 1.5}) {
            double prev[2] = {0.0, 0.0}, next[2] = {0.0, 0.0};
            double aux = x0;
            const double z = -0.3;
            process.simulate(next, &aux, prev, offsets, 2, &z);
            const double sigma = smile ? process.localVolatility(2, x0) : std::sqrt(0.04 + 0.02 * (0.5 + 0.75));
            EXPECT_NEAR(next[1], sigma * sigma, smile ? 1e-15 : 1e-12) << x0;
            EXPECT_NEAR(aux, x0 - (q * sigma + 0.5 * sigma * sigma) * 0.25 + sigma * z, smile ? 1e-14 : 1e-12) << x0;
            EXPECT_NEAR(next[0], std::exp(aux) * process.aValues()[3] + process.dividendValues()[3], 1e-12);
        }
    }
}

// The state holds the variance of the step that reached a point; the
// variance of the step to come from there is the one the next step uses and
// stores. Along a path that moves far under the smile surface the two
// differ; under a flat surface (with a cash dividend, so that x is not ln S)
// they agree to the rounding of the table's rows.
TEST(DiscretizedBuehlerLocalVolProcess, TheVarianceOfTheComingStep) {
    const std::vector<double> times{0.0, 0.25, 0.5, 0.75, 1.0};
    const std::vector<std::size_t> offsets = {0};
    const double draws[] = {1.5, 1.2, -2.5, 0.8};
    for (const bool smile : {true, false}) {
        SCOPED_TRACE(smile ? "smile" : "flat with a dividend");
        const auto params = smile ? std::make_shared<BuehlerLocalVolParameters>(
                                        kRef, std::make_shared<SmileSurface>(), 0.0, 0.0)
                                  : flat(100.0, 0.02, 5.0);
        DiscretizedBuehlerLocalVolProcess process(params, 0, "", 1, true);
        process.setSimulationTimeGrid(Grid1D(times));
        double state[3], next[3], after[3], aux = 0.0;
        process.getInitialState(state);
        EXPECT_NEAR(process.comingStepVariance(0, state[0]), state[1], 1e-15);
        process.getAux(&aux, state, 0);
        for (std::size_t e = 0; e + 1 < 4; ++e) {
            process.simulate(next, &aux, state, offsets, e, &draws[e]);
            const double coming = process.comingStepVariance(e + 1, next[0]);
            double carried = aux;
            process.simulate(after, &carried, next, offsets, e + 1, &draws[e + 1]);
            EXPECT_NEAR(coming, after[1], 1e-14 * after[1]) << "step " << e + 1;
            if (smile) {
                // A move of 0.2 or more in x moves the local variance by far more.
                EXPECT_GT(std::fabs(coming - next[1]), 2e-4) << "step " << e + 1;
            } else {
                EXPECT_NEAR(coming, next[1], 1e-12) << "step " << e + 1;
            }
            std::copy(next, next + 3, state);
        }
        EXPECT_RAISES_STARTING(process.comingStepVariance(5, 100.0), "Exception ERROR invalid time point 5");
    }
}

TEST(DiscretizedBuehlerLocalVolProcess, TotalDividendState) {
    // Cash 3 and 1% proportional go ex on day 73 = t_1: the spot at t_1 has
    // gone ex, so step 0, which reaches it, pays them on its start spot.
    DiscretizedBuehlerLocalVolProcess process(flat(100.0, 0.02, 3.0, 0.01), 0, "X", 1, true);
    EXPECT_EQ(process.stateDimension(), 3u);
    EXPECT_EQ(process.descriptions(), (std::vector<std::string>{"SPOT_X", "VARIANCE_X", "TOTALDIVIDEND_X"}));
    process.setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 0.2, 0.5}));
    // The proportional amount is 1 - 0.99, to the rounding.
    const std::vector<double> cash{3.0, 0.0, 0.0}, prop{0.01, 0.0, 0.0};
    ASSERT_EQ(process.cashDividendAmounts().size(), 3u);
    ASSERT_EQ(process.proportionalDividendAmounts().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(process.cashDividendAmounts()[i], cash[i], 1e-14) << i;
        EXPECT_NEAR(process.proportionalDividendAmounts()[i], prop[i], 1e-14) << i;
    }
    double state[3] = {1.0, 1.0, 1.0};
    process.getInitialState(state);
    EXPECT_EQ(state[2], 0.0);
    const std::vector<std::size_t> offsets = {0};
    double aux;
    process.getAux(&aux, state, 0);
    const double z = 0.0;
    double next[3];
    process.simulate(next, &aux, state, offsets, 0, &z);
    EXPECT_NEAR(next[2], 0.01 * 100.0 + 3.0, 1e-12);
    double after[3];
    process.simulate(after, &aux, next, offsets, 1, &z);
    EXPECT_EQ(after[2], 0.0);
}

// Flat 20% x-strike volatility: S_T = a(T) X_T + D(T) with X lognormal, so a
// call after the dividend has gone ex is Black's call on a(T); the quanto
// term q shifts the mean of X by exp(-q sigma T).
TEST(DiscretizedBuehlerLocalVolProcess, SimulationUnderFlatVolatility) {
    const double T = 1.0, K = 95.0;
    for (double fxVol : {0.0, 0.25}) {
        DiscretizedBuehlerLocalVolProcess process(flat(100.0, 0.02, 5.0, 0.0, -0.4, fxVol), 0, "", 1, false);
        const Grid1D grid(uniformTimes(25, T));
        process.setSimulationTimeGrid(grid);
        const std::vector<std::size_t> offsets = {0};
        std::mt19937_64 engine(99);
        std::normal_distribution<double> normal;
        const std::size_t paths = 40000;
        double sum = 0.0, sum2 = 0.0, spot = 0.0, spot2 = 0.0;
        for (std::size_t path = 0; path < paths; ++path) {
            double s[2], aux;
            process.getInitialState(s);
            process.getAux(&aux, s, 0);
            for (std::size_t e = 0; e + 1 < grid.size(); ++e) {
                const double z = process.sqrtTimeSteps()[e] * normal(engine);
                process.simulate(s, &aux, s, offsets, e, &z);
            }
            const double payoff = std::max(s[0] - K, 0.0);
            sum += payoff;
            sum2 += payoff * payoff;
            spot += s[0];
            spot2 += s[0] * s[0];
        }
        const double aT = process.aValues().back();
        EXPECT_EQ(process.dividendValues().back(), 0.0);
        const double drift = std::exp(0.4 * fxVol * 0.2 * T);
        const double meanSpot = spot / paths, seSpot = std::sqrt((spot2 / paths - meanSpot * meanSpot) / paths);
        EXPECT_NEAR(meanSpot, aT * drift, 3.0 * seSpot) << fxVol;
        if (fxVol == 0.0) {
            const double s = 0.2 * std::sqrt(T), d1 = std::log(aT / K) / s + 0.5 * s;
            const auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
            const double black = aT * N(d1) - K * N(d1 - s);
            const double m = sum / paths, se = std::sqrt((sum2 / paths - m * m) / paths);
            EXPECT_NEAR(m, black, 3.0 * se);
        }
    }
}

// ---------------------------------------------------------------------------
// Term structures of slices. Valued 2024-01-15, spot 100, no rates or
// dividends; slices at 2024-04-15, 2024-07-15 and 2025-01-15 (91, 182 and
// 366 days) of at-the-money volatilities 32 %, 26 % and 24 %: flat smiles,
// or SSVI smiles (rho -0.65, eta 0.9, gamma 0.5) over the same term
// structure. The total variance has a kink at every slice: the step after
// three months must run at the forward variance sqrt((0.26^2 182 - 0.32^2
// 91) / 91 / 365) = 18.1 %, not at a blend with the 32 % before.

const ptime kTermVal = time_from_string("2024-01-15 00:00:00");
const std::vector<int> kSliceDays = {91, 182, 366};

std::shared_ptr<VolatilitySurface> sliceSurface(bool smile) {
    auto ir = std::make_shared<DiscountCurve>("IR", kTermVal, 0.0, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>("FWD", kTermVal, 100.0, ir, nullptr, nullptr, nullptr, false);
    std::vector<ptime> expiries;
    for (int d : kSliceDays) expiries.push_back(kTermVal + days(d));
    const std::vector<double> vols{0.32, 0.26, 0.24};
    if (!smile) return std::make_shared<VolatilitySurface>("TERM", kTermVal, fwd, DayCounter::Act365Fixed, expiries, vols);
    return std::make_shared<VolatilitySurface>("SSVI", kTermVal, fwd, DayCounter::Act365Fixed, expiries, vols, -0.65,
                                               0.9, 0.5);
}

// Black's call on the forward 100 (no rates).
double blackCall(double K, double T, double sigma) {
    const auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    const double s = sigma * std::sqrt(T), d1 = std::log(100.0 / K) / s + 0.5 * s;
    return 100.0 * N(d1) - K * N(d1 - s);
}

// The volatility at which Black's call is worth price (bisection).
double impliedVolatility(double price, double K, double T) {
    double lo = 1e-4, hi = 3.0;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        (blackCall(K, T, mid) < price ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// A grid of stepsPerYear uniform steps up to 366 days with the expiry days
// among its points.
std::vector<double> sliceGrid(std::size_t stepsPerYear, const std::vector<int>& expiryDays) {
    const double end = 366.0 / 365.0;
    std::vector<double> times;
    for (std::size_t k = 0; static_cast<double>(k) / static_cast<double>(stepsPerYear) < end - 1e-9; ++k)
        times.push_back(static_cast<double>(k) / static_cast<double>(stepsPerYear));
    for (int d : expiryDays) times.push_back(d / 365.0);
    std::sort(times.begin(), times.end());
    std::vector<double> grid;
    for (double t : times)
        if (grid.empty() || t > grid.back() + 1e-9) grid.push_back(t);
    return grid;
}

struct CallEstimate {
    double price, error;
};

// Calls at each strike on each expiry day from paths pairs of antithetic
// paths of the process on the grid (the error that of the pairs' means).
std::vector<std::vector<CallEstimate> > simulatedCalls(const DiscretizedBuehlerLocalVolProcess& process,
                                                       const std::vector<double>& grid,
                                                       const std::vector<int>& expiryDays,
                                                       const std::vector<double>& strikes, std::size_t pairs) {
    std::vector<std::size_t> at;
    for (int d : expiryDays)
        at.push_back(static_cast<std::size_t>(
            std::lower_bound(grid.begin(), grid.end(), d / 365.0 - 1e-9) - grid.begin()));
    const std::size_t E = at.size(), K = strikes.size();
    std::vector<double> sum(E * K, 0.0), squares(E * K, 0.0), payoff(E * K, 0.0);
    const std::vector<std::size_t> offsets = {0};
    std::mt19937_64 engine(2024);
    std::normal_distribution<double> normal;
    std::vector<double> z(grid.size() - 1);
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        for (double& v : z) v = normal(engine);
        std::fill(payoff.begin(), payoff.end(), 0.0);
        for (const double sign : {1.0, -1.0}) {
            double s[2], aux;
            process.getInitialState(s);
            process.getAux(&aux, s, 0);
            for (std::size_t e = 0, next = 0; e + 1 < grid.size(); ++e) {
                const double dW = sign * process.sqrtTimeSteps()[e] * z[e];
                process.simulate(s, &aux, s, offsets, e, &dW);
                if (next < E && e + 1 == at[next]) {
                    for (std::size_t k = 0; k < K; ++k)
                        payoff[next * K + k] += 0.5 * std::max(s[0] - strikes[k], 0.0);
                    ++next;
                }
            }
        }
        for (std::size_t i = 0; i < E * K; ++i) {
            sum[i] += payoff[i];
            squares[i] += payoff[i] * payoff[i];
        }
    }
    std::vector<std::vector<CallEstimate> > calls(E, std::vector<CallEstimate>(K));
    const double n = static_cast<double>(pairs);
    for (std::size_t e = 0; e < E; ++e)
        for (std::size_t k = 0; k < K; ++k) {
            const double m = sum[e * K + k] / n;
            calls[e][k] = {m, std::sqrt(std::max(squares[e * K + k] / n - m * m, 0.0) / n)};
        }
    return calls;
}

// On flat smiles every step takes the variance the surface adds over it, so
// the at-the-money calls on the slice expiries reprice at the slices'
// volatilities, and one between them (273 days) at the surface's own, at 12
// and at 50 steps a year: within 3 standard errors and 0.05 points. (Read at
// the time nodes, the step leaving each expiry ran at a blend of the slopes
// around it: the six-month call priced at 26.59 % at 12 steps, 26.24 % at 50.)
TEST(DiscretizedBuehlerLocalVolProcess, FlatSmileSlicesRepriceAtTheirOwnVolatility) {
    const auto surface = sliceSurface(false);
    const std::vector<int> expiryDays = {91, 182, 273, 366};
    const double between = surface->calcImpliedVol(kTermVal, kTermVal + days(273), 1.0);
    const std::vector<double> expected = {0.32, 0.26, between, 0.24};
    EXPECT_NEAR(between, std::sqrt((0.26 * 0.26 * 182 + (0.24 * 0.24 * 366 - 0.26 * 0.26 * 182) * 91 / 184) / 273),
                1e-12);
    for (const std::size_t stepsPerYear : {12, 50}) {
        DiscretizedBuehlerLocalVolProcess process(std::make_shared<BuehlerLocalVolParameters>(kTermVal, surface, 0.0, 0.0),
                                                  0, "", 1, false);
        const std::vector<double> grid = sliceGrid(stepsPerYear, expiryDays);
        process.setSimulationTimeGrid(Grid1D(grid));
        // The step after three months runs at the forward variance.
        const std::size_t afterThreeMonths =
            std::lower_bound(grid.begin(), grid.end(), 91 / 365.0 - 1e-9) - grid.begin();
        EXPECT_NEAR(process.localVolatility(afterThreeMonths, 0.0),
                    std::sqrt((0.26 * 0.26 * 182 - 0.32 * 0.32 * 91) / 91), 1e-9);
        const auto calls = simulatedCalls(process, grid, expiryDays, {100.0}, 200000);
        for (std::size_t e = 0; e < expiryDays.size(); ++e) {
            const double T = expiryDays[e] / 365.0;
            const double vol = impliedVolatility(calls[e][0].price, 100.0, T);
            const double vega = 100.0 * std::sqrt(T / (2.0 * M_PI)) * std::exp(-0.125 * vol * vol * T);
            EXPECT_NEAR(vol, expected[e], 3.0 * calls[e][0].error / vega + 5e-4)
                << stepsPerYear << " steps a year, " << expiryDays[e] << " days";
        }
    }
}

// On SSVI smiles over the same term structure a step of constant local
// volatility leaves a bias of first order in the step (the volatility moves
// with the spot within the step), which is not the surface's: at 50 and 100
// steps a year the simulation agrees with the PDE (fine grid, its error
// below 1e-4) once that bias is taken out, 2 MC(100) - MC(50) within 3 of
// its standard errors, for calls struck at 80, 100 and 125 on the
// six-month and the one-year slice; and the bias at 100 steps is at most
// 0.3 volatility points (measured 0.16 to 0.22 off the money, 0.11 at it).
TEST(DiscretizedBuehlerLocalVolProcess, SkewedSlicesAgreeWithThePde) {
    const auto surface = sliceSurface(true);
    const std::vector<int> expiryDays = {182, 366};
    const std::vector<double> strikes = {80.0, 100.0, 125.0};
    auto dsc = std::make_shared<DiscountCurve>("DSC", kTermVal, 0.0, DayCounter::Act365Fixed);
    PdePricingParameter fine;
    fine.nTimeStepsPerYear = 400;
    fine.nSpotSteps = 800;
    std::vector<std::vector<CallEstimate> > runs[2];
    const std::size_t stepCounts[2] = {50, 100};
    for (std::size_t r = 0; r < 2; ++r) {
        DiscretizedBuehlerLocalVolProcess process(
            std::make_shared<BuehlerLocalVolParameters>(kTermVal, surface, 0.0, 0.0), 0, "", 1, false);
        const std::vector<double> grid = sliceGrid(stepCounts[r], expiryDays);
        process.setSimulationTimeGrid(Grid1D(grid));
        runs[r] = simulatedCalls(process, grid, expiryDays, strikes, 100000);
    }
    for (std::size_t e = 0; e < expiryDays.size(); ++e)
        for (std::size_t k = 0; k < strikes.size(); ++k) {
            const auto spec = std::make_shared<BarrierSpecification>(
                "PDE", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL",
                kTermVal + days(expiryDays[e]), nullptr, std::make_shared<PayoffStructure>(OptionType::Call, strikes[k]),
                1.0, nullptr, "", 0, 0, BarrierSpecification::StringMap(), "BARRIER_OTHER");
            PricingResults results;
            LocalVolPdePricer::price(results, kTermVal, spec, surface, dsc, PricingRequest(), fine, nullptr, 0.0);
            const double pde = results.getPrice(), T = expiryDays[e] / 365.0;
            const CallEstimate &coarse = runs[0][e][k], &finer = runs[1][e][k];
            const double extrapolated = 2.0 * finer.price - coarse.price;
            const double error = std::sqrt(4.0 * finer.error * finer.error + coarse.error * coarse.error);
            EXPECT_NEAR(extrapolated, pde, 3.0 * error) << expiryDays[e] << " days, strike " << strikes[k];
            const double vol = impliedVolatility(pde, strikes[k], T);
            const double vega = std::max(blackCall(strikes[k], T, vol + 1e-4) - blackCall(strikes[k], T, vol), 0.0) * 1e4;
            EXPECT_NEAR(finer.price, pde, 3.0 * finer.error + 0.003 * vega) << expiryDays[e] << " days, strike " << strikes[k];
        }
}

}  // namespace DiscretizedBuehlerLocalVolProcessTestUnit
}  // namespace
