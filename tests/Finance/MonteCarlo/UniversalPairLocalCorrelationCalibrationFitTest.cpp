// The local correlation calibration as a pricing function: its settings and
// grids, the index quantities of its set-up, the per-step fit inside a path
// generator, its debug files and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Finance/Pricing/LocalVolMonteCarloPricer.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Finance/Specification/OptionType.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Numerics/Functions/GridFunction1D.h"
#include "support/BasketOwnSmile.h"
#include "support/ErrorText.h"
#include "support/ForkedChild.h"
#include "support/FlatCorrelationIndexVolatility.h"
#include "support/GuyonBasketTestProcess.h"
#include "support/HeldMemory.h"
#include "support/IndexAtDates.h"
#include "support/LocalCorrelationModelAtTheMoney.h"
#include "support/LogCapture.h"
#include "support/MonteCarloCallPrice.h"
#include "support/ResidentMemory.h"
#include "support/RunScenario.h"
#include "support/TempPath.h"
#include "support/TerminalPayoff.h"

namespace {
namespace UniversalPairLocalCorrelationCalibrationFitTestUnit {

using boost::posix_time::ptime;
using Zureduzad::Finance::DayCounter;
using Zureduzad::Finance::EquityForwardCurve;
using Zureduzad::Finance::VolatilitySurface;
using Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction;
using Zureduzad::Finance::PathGeneration::PathGenerator;
using Zureduzad::Finance::PathGeneration::PathGeneratorParameter;
using Zureduzad::Finance::PathGeneration::PricingFunction;
using Zureduzad::Finance::PathGeneration::Scenario;
typedef UniversalPairLocalCorrelationCalibrationPricingFunction Calibration;
typedef Calibration::Matrix Matrix;
typedef Calibration::Grid1D Grid1D;
typedef std::shared_ptr<const VolatilitySurface> Surface;

const ptime kVal(boost::gregorian::date(2024, 1, 15));

std::shared_ptr<const DayCounter> act365() { return std::make_shared<const DayCounter>(DayCounter::Act365Fixed); }

Surface flatSurface(const std::string& id, double spot, double vol) {
    auto curve = std::make_shared<EquityForwardCurve>(kVal, spot, nullptr, nullptr, nullptr, nullptr, false);
    return std::make_shared<VolatilitySurface>(id, kVal, curve, DayCounter::Act365Fixed, vol);
}

// An SSVI smile (skew rho, curvature eta, gamma 0.5) at spot 100 with atmVol
// at its pillars of one and two years.
Surface ssviSurface(const std::string& id, double atmVol, double skew, double eta) {
    auto curve = std::make_shared<EquityForwardCurve>(kVal, 100.0, nullptr, nullptr, nullptr, nullptr, false);
    const DayCounter dayCounter(DayCounter::Act365Fixed);
    return std::make_shared<VolatilitySurface>(
        id, kVal, curve, DayCounter::Act365Fixed,
        std::vector<ptime>{dayCounter.date(kVal, 1.0), dayCounter.date(kVal, 2.0)},
        std::vector<double>{atmVol, atmVol}, skew, eta, 0.5);
}

// A basket of lognormal constituents without drift or dividends.
struct Basket {
    std::vector<double> spots, sigmas, weights;
    Matrix correlation;

    double indexSpot() const {
        double s = 0.0;
        for (std::size_t i = 0; i < spots.size(); ++i) s += weights[i] * spots[i];
        return s;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < spots.size(); ++i) out.push_back("UDL" + std::to_string(i));
        return out;
    }
    std::vector<Surface> surfaces() const {
        std::vector<Surface> out;
        for (std::size_t i = 0; i < spots.size(); ++i) out.push_back(flatSurface("VOL" + std::to_string(i), spots[i], sigmas[i]));
        return out;
    }
};

// Whether m is size x size with every entry equal to value.
bool filledWith(const Matrix& m, std::size_t size, double value) {
    if (m.size1() != size || m.size2() != size) return false;
    for (std::size_t i = 0; i < size; ++i)
        for (std::size_t j = 0; j < size; ++j)
            if (m(i, j) != value) return false;
    return true;
}

Matrix flatCorrelation(std::size_t n, double rho) { return TessrinTest::guyonFlatCorrelation(n, rho); }

Basket threeNames(double rho = 0.3) {
    Basket b;
    b.spots = {100.0, 100.0, 100.0};
    b.sigmas = {0.2, 0.2, 0.2};
    b.weights = {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0};
    b.correlation = flatCorrelation(3, rho);
    return b;
}

Calibration::Parameters smallGrids() {
    Calibration::Parameters p;
    p.numMoneynessPoints = 9;
    p.minMoneyness = 0.5;
    p.maxMoneyness = 2.0;
    p.numStrikePoints = 41;
    p.minStrikeFactor = 0.5;
    p.maxStrikeFactor = 1.8;
    p.penaltyType = 2;
    return p;
}

std::shared_ptr<Calibration> makeCalibration(const Basket& b, const Surface& index, const Calibration::Parameters& p,
                                             std::size_t paths) {
    return std::make_shared<Calibration>(kVal, act365(), "INDEX", b.names(), b.weights, false, 0.0, index,
                                         b.surfaces(), p, b.correlation, b.spots, paths);
}

// Simulates the basket with the calibration's generator and the calibration
// as the scenario's pricing function, the dates (times, the first 0) among
// the grid's points.
// The basket's scenario: a process of spot, variance and total dividends per
// name, drawn from the calibration's generator.
Scenario basketScenario(const std::shared_ptr<Calibration>& calibration, const Basket& b) {
    Scenario scenario;
    scenario.name = "base";
    for (std::size_t i = 0; i < b.spots.size(); ++i) {
        auto process = std::make_shared<TessrinTest::GuyonBasketTestProcess>(b.spots[i], b.sigmas[i], 0.0);
        process->setRank(i);
        const std::string id = "UDL" + std::to_string(i);
        process->setDescriptions({"SPOT_" + id, "VARIANCE_" + id, "TOTALDIVIDEND_" + id});
        scenario.processes.push_back(process);
    }
    scenario.rng = calibration->generator();
    return scenario;
}

void simulateOn(const std::shared_ptr<Calibration>& calibration, const Basket& b, std::size_t paths,
                const std::vector<double>& dates, std::uint64_t stepsPerYear, std::size_t threads = 1) {
    PathGeneratorParameter param;
    param.numberOfSimulations = paths;
    param.maxNumThreads = threads;
    param.numberOfTimeStepsPerYear = stepsPerYear;
    PathGenerator generator({basketScenario(calibration, b)}, dates, param);
    std::vector<double> means;
    Matrix moments;
    generator.evaluate(means, moments, {std::shared_ptr<PricingFunction>(calibration)});
}

void simulate(const std::shared_ptr<Calibration>& calibration, const Basket& b, std::size_t paths, double maturity,
              std::uint64_t stepsPerYear, std::size_t threads = 1) {
    simulateOn(calibration, b, paths, {0.0, maturity}, stepsPerYear, threads);
}

// ---------------------------------------------------------------------------
// Driving the calibration directly: states of lognormal constituents at the
// points of a small time grid, drawn from one seed.

const std::vector<double> kSmallTimes{0.0, 0.1, 0.2, 0.3, 0.4};

// N paths x 3n columns (spot, variance, dividend 0) of a basket whose log
// returns share one factor with weight sqrt(0.5), at time t.
Matrix basketState(const Basket& b, std::size_t paths, double t, std::uint32_t seed) {
    boost::random::mt19937 engine(seed);
    boost::random::normal_distribution<double> normal;
    const std::size_t n = b.spots.size();
    Matrix state(paths, 3 * n, 0.0);
    for (std::size_t p = 0; p < paths; ++p) {
        const double common = normal(engine);
        for (std::size_t i = 0; i < n; ++i) {
            const double z = std::sqrt(0.5) * common + std::sqrt(0.5) * normal(engine);
            const double s = b.sigmas[i];
            state(p, 3 * i) = b.spots[i] * std::exp(s * std::sqrt(t) * z - 0.5 * s * s * t);
            state(p, 3 * i + 1) = s * s;
        }
    }
    return state;
}

struct DirectRun {
    Basket basket = threeNames();
    std::size_t paths = 60;
    std::vector<double> times = kSmallTimes;
    Calibration::Parameters params = smallGrids();
    Surface index;
    std::shared_ptr<Calibration> calibration;

    void start() {
        if (!index) index = flatSurface("IDX", basket.indexSpot(), 0.17);
        calibration = makeCalibration(basket, index, params, paths);
        calibration->generator()->set(0, 1, Grid1D(times), paths, nullptr);
        testing::internal::CaptureStdout();
        try {
            calibration->initialize(basketState(basket, paths, 0.0, 1), Grid1D(times), {}, {}, {0, paths});
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
        testing::internal::GetCapturedStdout();
    }
    // The step to time index k, its standard output returned.
    std::string step(std::size_t k) {
        const Matrix state = basketState(basket, paths, times[k], 100 + static_cast<std::uint32_t>(k));
        testing::internal::CaptureStdout();
        try {
            calibration->updateFwd(state, k, Matrix());
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
        return testing::internal::GetCapturedStdout();
    }
};

TEST(LocalCorrelationCalibrationSettings, DefaultsAndTheirGrids) {
    const Calibration::Parameters p;
    EXPECT_EQ(p.minMoneyness, 0.15);
    EXPECT_EQ(p.maxMoneyness, 2.5);
    EXPECT_EQ(p.numMoneynessPoints, 25u);
    EXPECT_EQ(p.minStrikeFactor, 0.3);
    EXPECT_EQ(p.maxStrikeFactor, 2.0);
    EXPECT_EQ(p.numStrikePoints, 400u);
    EXPECT_EQ(p.lowerBound, 0.0);
    EXPECT_EQ(p.upperBound, 1.5);
    EXPECT_EQ(p.penaltyWeight, 1e-6);
    EXPECT_EQ(p.penaltyType, 1u);
    EXPECT_EQ(p.fittingWeightExponent, 0.5);
    EXPECT_FALSE(p.skipSetG);
    EXPECT_FALSE(p.useWindowAveragedSpots);
    EXPECT_EQ(p.averagingDecay, 1.0);
    EXPECT_EQ(p.defectWeight, 4.0);
    EXPECT_EQ(p.maxDefectAveraging, 1.0);
    EXPECT_TRUE(p.defectAtTheStep);
    EXPECT_EQ(p.reserved, 0u);
    EXPECT_EQ(p.maxCorrectionIterations, 10u);
    EXPECT_EQ(p.pathStride, 1u);
    EXPECT_EQ(p.iterationPathStride, 1u);
    EXPECT_EQ(p.priorWeight, 0.0);
    EXPECT_EQ(p.maxDefectAveraging, 1.0);
    EXPECT_EQ(p.seed, 1u);
    EXPECT_TRUE(p.debugFolder.empty());

    // Index spot 80: strikes from 24 to 160; both grids uniform in log.
    Basket b = threeNames();
    b.weights = {0.2, 0.3, 0.3};
    const auto calibration = makeCalibration(b, flatSurface("IDX", 80.0, 0.2), p, 10);
    EXPECT_FALSE(calibration->callAtSimTimesOnly());
    struct Case {
        const Grid1D* grid;
        std::size_t size;
        double first, last;
    };
    const Case cases[] = {{&calibration->moneynessGrid(), 25, 0.15, 2.5}, {&calibration->strikeGrid(), 400, 24.0, 160.0}};
    for (const Case& c : cases) {
        ASSERT_EQ(c.grid->size(), c.size);
        EXPECT_DOUBLE_EQ((*c.grid)[0], c.first);
        EXPECT_DOUBLE_EQ((*c.grid)[c.size - 1], c.last);
        const double step = std::log(c.last / c.first) / (c.size - 1.0);
        for (std::size_t i = 1; i < c.size; ++i) EXPECT_NEAR(std::log((*c.grid)[i] / (*c.grid)[i - 1]), step, 1e-12);
    }
    EXPECT_EQ(calibration->varianceDefect(), std::vector<double>(400, 0.0));
    EXPECT_EQ(calibration->penaltyMatrix().size1(), 625u);
    EXPECT_EQ(calibration->lastTimeIndex(), -1);
}

TEST(LocalCorrelationCalibrationSettings, TheGeneratorItOwns) {
    const Basket b = threeNames(0.4);
    const auto calibration = makeCalibration(b, flatSurface("IDX", 100.0, 0.2), smallGrids(), 7);
    const auto& generator = *calibration->generator();
    const std::size_t L = smallGrids().numMoneynessPoints;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(generator.corr0()(i, j), b.correlation(i, j));
            EXPECT_EQ(generator.corr1()(i, j), 1.0);
        }
    EXPECT_EQ(generator.F(), b.spots);
    EXPECT_EQ(generator.seed(), 1u);
    Calibration::Parameters seeded = smallGrids();
    seeded.seed = 12345;
    EXPECT_EQ(makeCalibration(b, flatSurface("IDX", 100.0, 0.2), seeded, 7)->generator()->seed(), 12345u);
    EXPECT_FALSE(generator.flag());
    EXPECT_TRUE(filledWith(generator.getG(0), L, 1.0));
    ASSERT_TRUE(generator.getPathMoneynessScales());
    EXPECT_EQ(generator.getPathMoneynessScales()->size1(), 7u);
    EXPECT_EQ(generator.getPathMoneynessScales()->size2(), 3u);
}

TEST(LocalCorrelationCalibrationSettings, RefusedInputs) {
    const Basket b = threeNames();
    const Surface index = flatSurface("IDX", 100.0, 0.2);
    const auto make = [&](const Basket& basket, const Calibration::Parameters& p, const Surface& idx,
                          std::vector<Surface> surfaces) {
        Calibration(kVal, act365(), "I", basket.names(), basket.weights, false, 0.0, idx, surfaces, p,
                    basket.correlation, basket.spots, 10);
    };
    Basket shortWeights = b;
    shortWeights.weights.pop_back();
    EXPECT_RAISES_STARTING(make(shortWeights, smallGrids(), index, b.surfaces()),
                           "Exception Error: 2 weights need as many constituents (3)");
    EXPECT_RAISES_STARTING(make(b, smallGrids(), nullptr, b.surfaces()),
                           "Exception Error: the calibration needs an index volatility surface");
    std::vector<Surface> withHole = b.surfaces();
    withHole[1] = nullptr;
    EXPECT_RAISES(make(b, smallGrids(), index, withHole),
                  "Exception Error: constituent 1 has no volatility surface with a forward curve");
    Basket badF = b;
    badF.spots[2] = 0.0;
    EXPECT_RAISES(make(badF, smallGrids(), index, b.surfaces()),
                  "Exception Error: the moneyness reference of constituent 2 must be positive, found 0");
    // The draws read the correlation's lower triangle with a unit diagonal,
    // the fit's index variance every entry: a matrix of other shape would
    // have the fit calibrate a model other than the one simulated.
    Basket upperOnly = b;
    upperOnly.correlation(1, 0) = 0.0;
    EXPECT_RAISES(make(upperOnly, smallGrids(), index, b.surfaces()),
                  "Exception Error: the correlation matrix must be symmetric with a unit diagonal, found 0 at (1, 0) "
                  "and 0.3 at (0, 1)");
    Basket offDiagonal = b;
    offDiagonal.correlation(2, 2) = 0.5;
    EXPECT_RAISES(make(offDiagonal, smallGrids(), index, b.surfaces()),
                  "Exception Error: the correlation matrix must be symmetric with a unit diagonal, found 0.5 at (2, 2)");
    Basket beyond = b;
    beyond.correlation(0, 2) = beyond.correlation(2, 0) = -1.5;
    EXPECT_RAISES(make(beyond, smallGrids(), index, b.surfaces()),
                  "Exception Correlation -1.5 at (0, 2) is not a number in [-1, 1]");

    struct Case {
        void (*change)(Calibration::Parameters&);
        const char* error;
    };
    const Case cases[] = {
        {[](Calibration::Parameters& p) { p.numStrikePoints = 2; }, "Exception Error: numStrikePoints 2 must be at least 3"},
        {[](Calibration::Parameters& p) { p.minMoneyness = 0.0; },
         "Exception Error: the moneyness grid needs 0 < minMoneyness < maxMoneyness, found 0 and 2"},
        {[](Calibration::Parameters& p) { p.lowerBound = 2.0; },
         "Exception Error: the bounds of the fit need lowerBound <= upperBound, found 2 and 1.5"},
        {[](Calibration::Parameters& p) { p.pathStride = 0; }, "Exception Error: pathStride must be at least 1"},
        {[](Calibration::Parameters& p) {
             p.pathStride = 2;
             p.iterationPathStride = 3;
         },
         "Exception Error: iterationPathStride 3 must be a multiple of pathStride 2"},
        {[](Calibration::Parameters& p) { p.maxDefectAveraging = 0.5; },
         "Exception Error: maxDefectAveraging 0.5 must be at least 1"},
        {[](Calibration::Parameters& p) { p.maxDefectAveraging = 3.0; },
         "Exception Error: maxDefectAveraging 3 averages the defect of the rule defectAtTheStep false only; with "
         "defectAtTheStep it would make up a made-up defect again: leave it at 1 or set defectAtTheStep false"},
        {[](Calibration::Parameters& p) { p.penaltyType = 4; }, "Exception penalty type 4 is not supported"},
    };
    for (const Case& c : cases) {
        Calibration::Parameters p = smallGrids();
        c.change(p);
        EXPECT_RAISES(make(b, p, index, b.surfaces()), c.error);
    }
    // The penalty and a fitted step's programme over the L^2 grid values
    // take some L^4 values, a step's index rows L^2 per strike: refused with
    // their names before anything is allocated, not left to a bare
    // allocation failure (or to the machine's end) in the middle of the run.
    const std::string grids =
        "Exception UniversalPairLocalCorrelationCalibrationPricingFunction: the smoothness penalty and the fitted "
        "step's programme over the grid values of ";
    Calibration::Parameters fine = smallGrids();
    fine.numMoneynessPoints = 1000;
    EXPECT_RAISES_STARTING(make(b, fine, index, b.surfaces()),
                           grids + "1000 moneyness points (numMoneynessPoints) and its index rows on the strike grid "
                                   "of " +
                               std::to_string(fine.numStrikePoints) + " strikes (numStrikePoints) needs ");
    Calibration::Parameters dense = smallGrids();
    dense.numStrikePoints = 1000000000000;
    EXPECT_RAISES_STARTING(make(b, dense, index, b.surfaces()),
                           grids + "9 moneyness points (numMoneynessPoints) and its index rows on the strike grid of "
                                   "1000000000000 strikes (numStrikePoints) needs ");
}

// The caller's vector of surfaces may go away: the calibration keeps its own.
TEST(LocalCorrelationCalibrationSettings, ConstituentSurfacesOutliveTheCallersVector) {
    DirectRun run;
    {
        auto surfaces = std::make_unique<std::vector<Surface> >(run.basket.surfaces());
        run.index = flatSurface("IDX", run.basket.indexSpot(), 0.17);
        run.calibration = std::make_shared<Calibration>(kVal, act365(), "I", run.basket.names(), run.basket.weights,
                                                        false, 0.0, run.index, *surfaces, run.params,
                                                        run.basket.correlation, run.basket.spots, run.paths);
    }
    run.calibration->generator()->set(0, 1, Grid1D(kSmallTimes), run.paths, nullptr);
    testing::internal::CaptureStdout();
    run.calibration->initialize(basketState(run.basket, run.paths, 0.0, 1), Grid1D(kSmallTimes), {}, {},
                                {0, run.paths});
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(run.calibration->constituentDividends().size(), kSmallTimes.size());
    EXPECT_EQ(run.calibration->constituentDividends()[3], std::vector<double>(3, 0.0));
}

// The index's smile on every grid time and strike is refused with the sizes
// that set it before it is computed: a long grid at many strikes.
TEST(LocalCorrelationCalibrationSettings, AnIndexSmileBeyondTheMemoryIsRefused) {
    DirectRun run;
    run.params.numMoneynessPoints = 2;
    run.params.numStrikePoints = 1000000;
    run.times.resize(100000);
    for (std::size_t k = 0; k < run.times.size(); ++k) run.times[k] = 1e-4 * static_cast<double>(k);
    EXPECT_RAISES_STARTING(run.start(), "Exception UniversalPairLocalCorrelationCalibrationPricingFunction: the "
                                        "index smile and local volatility on 100000 grid times at 1000000 strikes "
                                        "(numStrikePoints) needs ");
}

// What the memory checks of the set-up estimate is what the calibration
// holds up to the end of its first fitted step: initialize's index smile on
// 250 and 500 grid times at 10,000 strikes within 15 %, the step's index rows
// on 40,000 and 80,000 strikes within 20 to 30 %; the penalty and the step's
// programme for L = 28 and 36 moneyness points, which the estimate takes at
// 4.5 L^4, covered: a step of 60 paths holds from 2.4 to 3.7 L^4 (measured at
// L = 40, 44 and 60), as its programme's solve goes.
TEST(LocalCorrelationCalibrationSettings, TheSetUpsMemoryEstimatesAreHeld) {
    if (!TessrinTest::kHeldMemoryMeasurable) GTEST_SKIP() << "held memory is not measurable under the sanitizer";
    const auto heldToTheFirstFittedStep = [](const std::function<void(DirectRun&)>& size) {
        DirectRun run;
        size(run);
        return TessrinTest::heldMemoryOf([&] {
            run.start();
            run.step(1);
            run.step(2);
        });
    };
    // What the defaults (9 moneyness points, 41 strikes) hold, some 7 MB of
    // the allocator's and the log's first pages that move with how the
    // library is linked, is set aside.
    const TessrinTest::HeldMemory base = heldToTheFirstFittedStep([](DirectRun&) {});
    ASSERT_GT(base.held, 0.0);
    const auto firstFittedStep = [&](const std::function<void(DirectRun&)>& size) {
        const TessrinTest::HeldMemory run = heldToTheFirstFittedStep(size);
        return run.held < 0.0 ? run : TessrinTest::HeldMemory{run.held - base.held, run.estimated - base.estimated};
    };
    std::vector<TessrinTest::HeldMemory> grid, strikes;
    for (const std::uint64_t L : {28u, 36u}) {
        grid.push_back(firstFittedStep([L](DirectRun& run) { run.params.numMoneynessPoints = L; }));
        ASSERT_GT(grid.back().held, 0.0) << L;
        const double L4 = std::pow(static_cast<double>(L), 4.0) * sizeof(double);
        EXPECT_GT(grid.back().held, 2.0 * L4) << L;
        EXPECT_GT(grid.back().estimated, grid.back().held) << L;
        EXPECT_LT(grid.back().estimated, 4.8 * L4) << L;  // with the strike grid and the paths
    }
    // The strike rows within 20 % below and 30 % above what is held, which
    // varies with the heap between runs (either term alone, q or L (L + 1)
    // values a strike, would count under half of it).
    for (const std::uint64_t K : {40000u, 80000u}) {
        strikes.push_back(firstFittedStep([K](DirectRun& run) { run.params.numStrikePoints = K; }));
        ASSERT_GT(strikes.back().held, 0.0) << K;
        EXPECT_GT(strikes.back().estimated, 0.8 * strikes.back().held) << K;
        EXPECT_LT(strikes.back().estimated, 1.3 * strikes.back().held) << K;
    }
    std::vector<TessrinTest::HeldMemory> smile;
    for (const std::size_t T : {250u, 500u}) {
        DirectRun run;
        run.params.numStrikePoints = 10000;
        run.times.resize(T);
        for (std::size_t k = 0; k < T; ++k) run.times[k] = 0.002 * static_cast<double>(k);
        run.start();
        smile.push_back(TessrinTest::heldMemoryOf([&] {
            run.calibration->initialize(basketState(run.basket, run.paths, 0.0, 1), Grid1D(run.times), {}, {},
                                        {0, run.paths});
        }));
        ASSERT_GT(smile.back().held, 0.0) << T;
    }
    TessrinTest::expectEstimatesHeld(smile);
}

// Under an address space of 160 MiB beyond what the process maps, every
// size either runs to the last step or is refused by the set-up, naming the
// parameter and the memory, never ending in an allocation failure midway: a
// moneyness grid of 56 points, whose penalty (2 L^4 = 150 MiB) fits but whose
// first fitted step (2.4 to 3.7 L^4, 180 to 280 MiB) does not, and 400,000
// strikes, whose index rows of a step (L^2 + L (L + 1) values a strike, 522
// MiB) do not fit, are refused; 30 points and 20,000 strikes run to the end.
TEST(LocalCorrelationCalibrationSettings, SizesBeyondTheMemoryAreRefusedBeforeTheFirstStep) {
    if (!TessrinTest::kHeldMemoryMeasurable) GTEST_SKIP() << "the address sanitizer maps memory of its own";
    struct Case {
        const char* name;
        std::uint64_t L, K;
        const char* refusal;  // the names the refusal gives, null where the run ends
    };
    const Case cases[] = {
        {"56 moneyness points", 56, 41, "56 moneyness points (numMoneynessPoints)"},
        {"30 moneyness points", 30, 41, nullptr},
        {"400,000 strikes", 9, 400000, "400000 strikes (numStrikePoints) needs "},
        {"20,000 strikes", 9, 20000, nullptr},
    };
    for (const Case& c : cases) {
        // 0: refused by the set-up with the names; 1: ran to the end; 2: a
        // bare allocation failure; 3: another error.
        const int outcome = TessrinTest::exitCodeOfChild([&c] {
            TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
            DirectRun run;
            run.params.numMoneynessPoints = c.L;
            run.params.numStrikePoints = c.K;
            struct rlimit limit;
            ::getrlimit(RLIMIT_AS, &limit);
            std::ifstream statm("/proc/self/statm");
            double pages = 0.0;
            statm >> pages;
            limit.rlim_cur =
                static_cast<rlim_t>(pages * static_cast<double>(::sysconf(_SC_PAGE_SIZE))) + (rlim_t(160) << 20);
            ::setrlimit(RLIMIT_AS, &limit);
            try {
                run.start();
                for (std::size_t k = 1; k < run.times.size(); ++k) run.step(k);
            } catch (const std::bad_alloc&) {
                return 2;
            } catch (const std::exception& e) {
                const std::string what = e.what();
                return c.refusal && what.find(c.refusal) != std::string::npos && what.find(" needs ") != std::string::npos
                           ? 0
                           : 3;
            }
            return 1;
        });
        EXPECT_EQ(outcome, c.refusal ? 0 : 1) << c.name;
    }
}

// The constituents' dividends on the time grid, one row per time and one
// entry per constituent: the middle name pays a cash dividend of 20 ex on
// 2024-04-15 (t = 91 / 365) at zero rates, so its row holds 20 at the times
// before (0, 0.1, 0.2) and 0 after (0.3, 0.4); the others pay none.
TEST(LocalCorrelationCalibrationSettings, ConstituentDividendsPerTimeAndConstituent) {
    using Zureduzad::Finance::DiscountCurve;
    using Zureduzad::Finance::DividendTable;
    DirectRun run;
    std::vector<Surface> surfaces = run.basket.surfaces();
    const auto curve = std::make_shared<EquityForwardCurve>(
        kVal, 100.0, std::make_shared<DiscountCurve>("IR", kVal, 0.0, DayCounter::Act365Fixed), nullptr,
        std::make_shared<DividendTable>("DIV", kVal, std::vector<ptime>{ptime(boost::gregorian::date(2024, 4, 15))},
                                        std::vector<double>{0.0}, std::vector<double>{20.0}, std::vector<double>{},
                                        std::vector<ptime>{}),
        nullptr, false);
    surfaces[1] = std::make_shared<VolatilitySurface>("VOL1", kVal, curve, DayCounter::Act365Fixed, 0.2);
    run.index = flatSurface("IDX", run.basket.indexSpot(), 0.17);
    run.calibration = std::make_shared<Calibration>(kVal, act365(), "I", run.basket.names(), run.basket.weights, false,
                                                    0.0, run.index, surfaces, run.params, run.basket.correlation,
                                                    run.basket.spots, run.paths);
    run.calibration->generator()->set(0, 1, Grid1D(kSmallTimes), run.paths, nullptr);
    testing::internal::CaptureStdout();
    run.calibration->initialize(basketState(run.basket, run.paths, 0.0, 1), Grid1D(kSmallTimes), {}, {},
                                {0, run.paths});
    testing::internal::GetCapturedStdout();
    const std::vector<std::vector<double> >& dividends = run.calibration->constituentDividends();
    ASSERT_EQ(dividends.size(), kSmallTimes.size());
    for (std::size_t k = 0; k < kSmallTimes.size(); ++k) {
        const double paid = kSmallTimes[k] < 91.0 / 365.0 ? 20.0 : 0.0;
        ASSERT_EQ(dividends[k].size(), 3u) << k;
        EXPECT_EQ(dividends[k][0], 0.0) << k;
        EXPECT_NEAR(dividends[k][1], paid, 1e-12) << k;
        EXPECT_EQ(dividends[k][2], 0.0) << k;
    }
}

// ---------------------------------------------------------------------------
// Set-up of the index quantities.

// The strikes the index reaches beyond the strike grid (50 to 180 here):
// five standard deviations of its log either side of the forward at the
// last grid time. A flat 20 % index at 0.4 years reaches 100 exp(5 0.2
// sqrt(0.4)) = 188.2 above, and 53.1 below, within the grid; its local
// volatility there is the flat 20 % at every time. An index at 15 % stays
// within the grid: no tail.
TEST(LocalCorrelationCalibrationSetUp, TheTailGridFollowsTheIndexDistribution) {
    DirectRun run;
    run.index = flatSurface("IDX", 100.0, 0.2);
    run.start();
    const Calibration& calibration = *run.calibration;
    const std::vector<double>& tail = calibration.tailStrikes();
    ASSERT_GE(tail.size(), 3u);
    EXPECT_DOUBLE_EQ(tail.front(), 50.0);
    EXPECT_NEAR(tail.back(), 100.0 * std::exp(5.0 * 0.2 * std::sqrt(0.4)), 1e-9);
    const Matrix& lv = calibration.tailLocalVol();
    ASSERT_EQ(lv.size1(), kSmallTimes.size());
    ASSERT_EQ(lv.size2(), tail.size());
    for (std::size_t k = 0; k < lv.size1(); ++k)
        for (std::size_t j = 0; j < lv.size2(); ++j) EXPECT_NEAR(lv(k, j), 0.2, 1e-6) << k << " " << j;

    DirectRun within;
    within.index = flatSurface("IDX", 100.0, 0.15);
    within.start();
    EXPECT_TRUE(within.calibration->tailStrikes().empty());
    EXPECT_EQ(within.calibration->tailLocalVol().size1(), 0u);
}

TEST(LocalCorrelationCalibrationSetUp, IndexDensityIsTheLognormalDensityOfTheNormalisedIndex) {
    DirectRun run;
    run.params.numStrikePoints = 400;
    run.start();
    const Calibration& c = *run.calibration;
    const double F = run.basket.indexSpot(), sigma = 0.17;
    ASSERT_EQ(c.indexForwards().size(), kSmallTimes.size());
    for (std::size_t k = 0; k < kSmallTimes.size(); ++k) {
        EXPECT_NEAR(c.indexForwards()[k], F, 1e-12);
        EXPECT_EQ(c.indexDividends()[k], 0.0);
    }
    // d2C/dK2 of the call on X = K / F is the density of X at K / F over F^2.
    const std::size_t k = 3;
    const double t = kSmallTimes[k], s = sigma * std::sqrt(t);
    const Grid1D& K = c.strikeGrid();
    for (std::size_t j = 1; j + 1 < K.size(); j += 7) {
        if (K[j] < 0.75 * F || K[j] > 1.3 * F) continue;  // the second difference is least exact in the tails
        const double x = K[j] / F;
        const double d = (std::log(x) + 0.5 * s * s) / s;
        const double density = std::exp(-0.5 * d * d) / (x * s * std::sqrt(2.0 * M_PI)) / (F * F);
        EXPECT_NEAR(c.indexDensity()[k][j], density, 2e-3 * density + 1e-12) << K[j];
        EXPECT_NEAR(c.indexImpliedVol()(k, j), sigma, 1e-12);
        EXPECT_NEAR(c.indexLocalVol()(k, j), sigma, 1e-6);
    }
    EXPECT_EQ(c.indexDensity()[k][0], c.indexDensity()[k][1]);
    EXPECT_EQ(c.indexDensity()[k][K.size() - 1], c.indexDensity()[k][K.size() - 2]);
    EXPECT_EQ(c.lastTimeIndex(), 0);
    ASSERT_EQ(c.gByStep().size(), kSmallTimes.size());
    EXPECT_TRUE(filledWith(c.gByStep()[0], 9, 1.0));
    // Every path weighs the constituents as the index does, and moneyness starts against F.
    for (std::size_t p = 0; p < run.paths; ++p)
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(c.pathWeights()(p, i), run.basket.weights[i]);
            EXPECT_EQ((*c.generator()->getPathMoneynessScales())(p, i), run.basket.spots[i]);
        }
}

// The positivity directions start as standard normals from MT19937 (seed
// 5489) in Box-Muller pairs, one per path and constituent, kept for the
// first path of every block of pathStride paths.
TEST(LocalCorrelationCalibrationSetUp, MinimalVectorsStartAsNormalDrawsPerBlockOfPaths) {
    for (std::uint64_t stride : {1u, 2u, 7u}) {
        DirectRun run;
        run.paths = 20;
        run.params.pathStride = stride;
        run.params.iterationPathStride = stride;
        run.start();
        boost::random::mt19937 engine;
        std::vector<double> normals;
        while (normals.size() < run.paths * 3) {
            const double u1 = engine() / 4294967296.0, u2 = engine() / 4294967296.0;
            const double r = std::sqrt(-2.0 * std::log(1.0 - u2));
            normals.push_back(r * std::cos(2.0 * M_PI * u1));
            normals.push_back(r * std::sin(2.0 * M_PI * u1));
        }
        const Matrix& minimal = run.calibration->minimalVectors();
        ASSERT_EQ(minimal.size1(), run.paths / stride) << stride;
        ASSERT_EQ(minimal.size2(), 3u);
        for (std::size_t r = 0; r < minimal.size1(); ++r)
            for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(minimal(r, i), normals[r * stride * 3 + i]) << stride;
    }
}

TEST(LocalCorrelationCalibrationSetUp, APathCountOtherThanTheConstructorsIsRefused) {
    DirectRun run;
    run.start();
    const Matrix twice = basketState(run.basket, 2 * run.paths, 0.0, 1);
    EXPECT_RAISES(run.calibration->initialize(twice, Grid1D(kSmallTimes), {}, {}, {0, 2 * run.paths}),
                  "Exception Matrix for averaged spots has wrong size1 60 should be 120");
    // Nothing was taken over: the calibration still runs its 60 paths.
    EXPECT_EQ(run.calibration->lastTimeIndex(), 0);
    EXPECT_EQ(run.calibration->pathWeights().size1(), 60u);
    EXPECT_NO_THROW(run.step(1));
}

// What a calibration inside a path generator holds at its peak for its
// paths (their weights, averaged spots, state at the point, positivity cuts
// and the buffers of a step, beside the generator's own rows) is what the
// checks estimate before it is allocated, within 15 %, at three path counts
// and from each count to the next: with the defaults, and with the options
// that copy the weights and averaged spots at every step and sample every
// second path for the cuts. What a run of 20,000 paths holds is set aside
// (the allocator's and the log's first pages, and the storage the larger
// runs grow from): from there on the per-path blocks are mapped on their
// own, as in the larger runs. A small base does not stand for that part: a
// run of 200 paths held 0.85 to 2.3 MB more than a large run's part that
// does not grow with the paths, depending on how the library was linked,
// and an estimate of 17 MB above it came out 1.16 times the memory held.
// Held is resident here: a step's programme reserves the positivity cuts'
// rows at 32 values a path (std::vector::reserve), and the heap blocks held
// at the peak, reserve included (support/AllocationCounter), came to 1.33 to
// 1.6 times the estimate.
TEST(LocalCorrelationCalibrationSetUp, MemoryEstimateIsTheMemoryHeld) {
    if (!TessrinTest::kHeldMemoryMeasurable) GTEST_SKIP() << "the address sanitizer holds memory of its own";
    Calibration::Parameters copying = smallGrids();
    copying.useWindowAveragedSpots = true;
    copying.pathStride = 2;
    copying.iterationPathStride = 2;
    const struct {
        Calibration::Parameters params;
        bool performanceBasket;
    } setUps[] = {{smallGrids(), false}, {copying, true}};
    const Basket b = threeNames();
    const Surface index = flatSurface("IDX", b.indexSpot(), 0.17);
    const std::vector<Surface> surfaces = b.surfaces();
    for (const auto& setUp : setUps) {
        const auto fit = [&](std::size_t paths) {
            const auto calibration = std::make_shared<Calibration>(kVal, act365(), "INDEX", b.names(), b.weights,
                                                                   setUp.performanceBasket, 0.0, index, surfaces,
                                                                   setUp.params, b.correlation, b.spots, paths);
            simulate(calibration, b, paths, 0.5, 12);
        };
        ASSERT_NO_THROW(fit(200));  // the code it runs is loaded here, not in a child
        const TessrinTest::HeldMemory base = TessrinTest::residentMemoryOf([&] { fit(20000); });
        ASSERT_GT(base.held, 0.0);
        std::vector<TessrinTest::HeldMemory> held;
        for (const std::size_t paths : {40000, 70000, 100000}) {
            const TessrinTest::HeldMemory run = TessrinTest::residentMemoryOf([&] { fit(paths); });
            ASSERT_GT(run.held, 0.0) << paths;
            held.push_back({run.held - base.held, run.estimated - base.estimated});
        }
        TessrinTest::expectEstimatesHeld(held);
    }
}

// A path generator that runs the calibration checks the calibration's
// memory with its own before it allocates any: the needs the calibration
// adds are those its initialize checks, figure for figure (the paths' with
// the scenario's state of three values per name, and the index smile's),
// and an index smile on a grid of 100,000 steps a year at 1,000,000 strikes
// is refused as the generator is made, not after its paths and state exist.
TEST(LocalCorrelationCalibrationSetUp, APathGeneratorChecksTheCalibrationsNeedsBeforeItAllocates) {
    using Zureduzad::Utilities::MemoryLimit;
    const Basket b = threeNames();
    const Surface index = flatSurface("IDX", b.indexSpot(), 0.17);
    PathGeneratorParameter param;
    param.numberOfSimulations = 200;
    param.maxNumThreads = 1;
    param.numberOfTimeStepsPerYear = 12;
    const auto calibration = makeCalibration(b, index, smallGrids(), param.numberOfSimulations);
    std::vector<MemoryLimit::Need> needs;
    {
        TessrinTest::LogCapture log(Zureduzad::DEBUG);
        PathGenerator generator({basketScenario(calibration, b)}, {0.0, 0.5}, param, {calibration});
        calibration->addMemoryNeeds(needs, generator.timeGrid(), param.numberOfSimulations);
        std::vector<double> means;
        Matrix moments;
        generator.evaluate(means, moments, {std::shared_ptr<PricingFunction>(calibration)});
        ASSERT_EQ(needs.size(), 2u);
        EXPECT_EQ(needs[0].what, "UniversalPairLocalCorrelationCalibrationPricingFunction: the weights, positivity "
                                 "cuts and step buffers of 200 paths (numberOfPaths) for 3 constituents");
        EXPECT_EQ(needs[1].what, "UniversalPairLocalCorrelationCalibrationPricingFunction: the index smile and local "
                                 "volatility on " +
                                     std::to_string(generator.timeGrid().size()) + " grid times at " +
                                     std::to_string(calibration->strikeGrid().size()) + " strikes (numStrikePoints)");
        for (const auto& need : needs) {
            std::ostringstream logged;
            logged << std::fixed << std::setprecision(0) << "MemoryLimit: " << need.what << " is estimated at "
                   << need.count * need.bytesPerValue << " bytes\n";
            EXPECT_NE(log.text().find(logged.str()), std::string::npos) << logged.str();
        }
    }

    Calibration::Parameters wide = smallGrids();
    wide.numMoneynessPoints = 2;
    wide.numStrikePoints = 1000000;
    param.numberOfTimeStepsPerYear = 100000;
    const auto large = makeCalibration(b, index, wide, param.numberOfSimulations);
    const auto makeGenerator = [&] { PathGenerator generator({basketScenario(large, b)}, {0.0, 1.0}, param, {large}); };
    const std::string refused = TessrinTest::quietErrorOf(makeGenerator);
    EXPECT_EQ(refused.rfind("Exception UniversalPairLocalCorrelationCalibrationPricingFunction: the index smile and "
                            "local volatility on ",
                            0),
              0u)
        << refused;
    EXPECT_NE(refused.find(" grid times at 1000000 strikes (numStrikePoints) needs "), std::string::npos) << refused;
}

// ---------------------------------------------------------------------------
// The per-step fit and its errors.

TEST(LocalCorrelationCalibrationStep, StepsMustComeInOrderAndCarryDividends) {
    DirectRun run;
    run.start();
    run.step(1);
    EXPECT_RAISES(run.step(1), "Exception Error: incorrect order when calling updateFwd() 1 1");
    EXPECT_RAISES(run.step(0), "Exception Error: incorrect order when calling updateFwd() 1 0");
    // Two values per constituent (no dividends) are refused.
    Matrix twoValues(run.paths, 6, 1.0);
    testing::internal::CaptureStdout();
    EXPECT_RAISES(run.calibration->updateFwd(twoValues, 2, Matrix()),
                  "Exception we need spot,var and total dividends per underlying for 3 udls, but found only 2 values");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(run.calibration->lastTimeIndex(), 1);
    EXPECT_TRUE(filledWith(run.calibration->gByStep()[1], 9, 1.0));
}

// The fit reports through the log only: one INFO line per fitted step, the
// trace at DEBUG, nothing on the standard output.
TEST(LocalCorrelationCalibrationStep, ReportsThroughTheLogOnly) {
    DirectRun run;
    run.start();
    TessrinTest::LogCapture log(Zureduzad::INFO);
    EXPECT_EQ(run.step(1), "");
    EXPECT_EQ(run.step(2), "");
    const std::string text = log.text();
    EXPECT_NE(text.find("INFO: "), std::string::npos);
    EXPECT_NE(text.find("local correlation fit at time index 2 (t = "), std::string::npos);
    EXPECT_EQ(text.find("DEBUG: "), std::string::npos);
}

// An error in a fitted step leaves the calibration as it was before: the
// step can be done again once the cause is gone.
TEST(LocalCorrelationCalibrationStep, AFailedStepCanBeRetried) {
    DirectRun run;
    run.params.useWindowAveragedSpots = true;
    // The defect as measured, which 60 paths leave nonzero.
    run.params.defectAtTheStep = false;
    run.start();
    run.step(1);
    const Matrix scales = *run.calibration->generator()->getPathMoneynessScales();
    // A generator without a function for step 2 (never set up for this grid).
    const Grid1D shortGrid(std::vector<double>{0.0, 0.1});
    run.calibration->generator()->set(0, 1, shortGrid, run.paths, nullptr);
    const std::vector<double> defect = run.calibration->varianceDefect();
    EXPECT_RAISES_STARTING(run.step(2), "Exception illegal time index 2 >= 2");
    EXPECT_EQ(run.calibration->lastTimeIndex(), 1);
    EXPECT_EQ(run.calibration->gByStep()[2].size1(), 0u);
    EXPECT_EQ(run.calibration->fittedSteps(), 0u);
    const Matrix& after = *run.calibration->generator()->getPathMoneynessScales();
    for (std::size_t p = 0; p < run.paths; ++p)
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(after(p, i), scales(p, i));
    run.calibration->generator()->set(0, 1, Grid1D(kSmallTimes), run.paths, nullptr);
    run.step(2);
    EXPECT_EQ(run.calibration->lastTimeIndex(), 2);
    EXPECT_EQ(run.calibration->fittedSteps(), 1u);
    EXPECT_NE(run.calibration->varianceDefect(), defect);
}

// Local-volatility constituents hold in their state the variance of the
// step that reached the point. Handed their processes (null for a name
// whose state is right as it stands), the fit of each step reads instead
// their local variance at the path's spot on the row of the step to come:
// the same fit, bit for bit, as of a state whose variance values are set to
// that by hand, and another fit than of the state as it stands (the skew
// moves the variance between the points). Lists of another length, and
// processes without the simulation's grid, are refused.
std::shared_ptr<const Zureduzad::Finance::PathGeneration::DiscretizedBuehlerLocalVolProcess> skewedLocalVolName(
    double atmVol, const std::vector<double>& times) {
    auto process = std::make_shared<Zureduzad::Finance::PathGeneration::DiscretizedBuehlerLocalVolProcess>(
        std::make_shared<const Zureduzad::Finance::BuehlerLocalVolParameters>(kVal, ssviSurface("LV", atmVol, -0.7, 0.5),
                                                                             0.0, 0.0),
        0, "LV", 1, true);
    if (!times.empty()) process->setSimulationTimeGrid(Grid1D(times));
    return process;
}

TEST(LocalCorrelationCalibrationStep, LocalVolatilityConstituentsAreReadAtThePoint) {
    const std::vector<Calibration::LocalVolProcess> processes{skewedLocalVolName(0.2, kSmallTimes), nullptr,
                                                              skewedLocalVolName(0.25, kSmallTimes)};
    DirectRun handed, byHand, asStored;
    for (DirectRun* run : {&handed, &byHand, &asStored}) run->start();
    handed.calibration->setConstituentProcesses(processes);
    for (std::size_t k = 1; k < kSmallTimes.size(); ++k) {
        const Matrix state = basketState(handed.basket, handed.paths, kSmallTimes[k], 100 + static_cast<std::uint32_t>(k));
        Matrix fixed = state;
        for (std::size_t j : {0u, 2u}) {
            const auto& process = *processes[j];
            for (std::size_t p = 0; p < handed.paths; ++p) {
                const double x = std::log((state(p, 3 * j) - process.dividendValues()[k]) / process.aValues()[k]);
                const double sigma = process.localVolatility(k, x);
                fixed(p, 3 * j + 1) = sigma * sigma;
            }
        }
        handed.calibration->updateFwd(state, k, Matrix());
        byHand.calibration->updateFwd(fixed, k, Matrix());
        asStored.calibration->updateFwd(state, k, Matrix());
    }
    const auto values = [](const Matrix& m) { return std::vector<double>(m.data().begin(), m.data().end()); };
    for (std::size_t k = 2; k < kSmallTimes.size(); ++k) {
        EXPECT_EQ(values(handed.calibration->gByStep()[k]), values(byHand.calibration->gByStep()[k])) << k;
        EXPECT_NE(values(handed.calibration->gByStep()[k]), values(asStored.calibration->gByStep()[k])) << k;
    }
    ASSERT_EQ(handed.calibration->fitReports().size(), 3u);
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_EQ(handed.calibration->fitReports()[r].calibrationError,
                  byHand.calibration->fitReports()[r].calibrationError) << r;

    // Null for every name is the state as it stands.
    DirectRun nulls;
    nulls.start();
    nulls.calibration->setConstituentProcesses({nullptr, nullptr, nullptr});
    EXPECT_TRUE(nulls.calibration->constituentProcesses().empty());
    for (std::size_t k = 1; k < kSmallTimes.size(); ++k)
        nulls.calibration->updateFwd(basketState(nulls.basket, nulls.paths, kSmallTimes[k], 100 + static_cast<std::uint32_t>(k)),
                                     k, Matrix());
    EXPECT_EQ(values(nulls.calibration->gByStep().back()), values(asStored.calibration->gByStep().back()));

    DirectRun refused;
    refused.start();
    EXPECT_RAISES(refused.calibration->setConstituentProcesses({processes[0], processes[2]}),
                  "Exception Error: 2 constituent processes for 3 constituents");
    const std::vector<double> otherTimes{0.0, 0.2, 0.4};
    for (const auto& process : {skewedLocalVolName(0.2, otherTimes), skewedLocalVolName(0.2, {})}) {
        refused.calibration->setConstituentProcesses({nullptr, process, nullptr});
        EXPECT_RAISES_STARTING(refused.step(1),
                               "Exception Error: the local-volatility process of constituent UDL1 has a time grid of " +
                                   std::to_string(process->timeGrid().size()) +
                                   " points other than the simulation's of 5");
        EXPECT_EQ(refused.calibration->lastTimeIndex(), 0);
    }
}

// Moneyness against averaged spots: step 1 takes the spots (no history
// before t = 0.1), step 2 weighs them with gamma = (1 - e^-0.1) e^-0.1 /
// (1 - e^-0.2) for a decay of 1. With skipSetG the fits are recorded but the
// generator keeps its functions.
TEST(LocalCorrelationCalibrationStep, AveragedSpotsAndSkippedFunctions) {
    DirectRun run;
    run.params.useWindowAveragedSpots = true;
    run.params.skipSetG = true;
    run.start();
    run.step(1);
    run.step(2);
    const Matrix s1 = basketState(run.basket, run.paths, kSmallTimes[1], 101);
    const Matrix s2 = basketState(run.basket, run.paths, kSmallTimes[2], 102);
    const double gamma = -std::expm1(-0.1) * std::exp(-0.1) / -std::expm1(-0.2);
    const Matrix& scales = *run.calibration->generator()->getPathMoneynessScales();
    for (std::size_t p = 0; p < run.paths; ++p)
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(scales(p, i), (1.0 - gamma) * s2(p, 3 * i) + gamma * s1(p, 3 * i), 1e-12);
    EXPECT_TRUE(filledWith(run.calibration->generator()->getG(2), 9, 1.0));
    EXPECT_FALSE(filledWith(run.calibration->gByStep()[2], 9, 1.0));
}

// A step whose programme cannot be solved stops the fit instead of going on
// with whatever the solver left, and leaves the calibration as it was:
// G = 0 (correlation one) cannot satisfy the positivity cuts of directions
// z with (sum z)^2 < 0.01 |z|^2, so the programme is infeasible. (A step whose
// corrective solves leave paths indefinite warns and goes on: next test.)
TEST(LocalCorrelationCalibrationStep, AStepThatCannotBeSolvedStopsTheFit) {
    struct Case {
        double rho, lower, upper;
        const char* error;
    };
    const Case cases[] = {
        {0.3, 0.0, 0.0,
         "Exception Error: the local correlation fit at time index 2: its quadratic programme is infeasible, no "
         "grid values within [0, 0] keep the sampled correlation matrices positive (constraints violated by at "
         "least "},
    };
    for (const Case& c : cases) {
        DirectRun run;
        run.basket.correlation = flatCorrelation(3, c.rho);
        run.params.lowerBound = c.lower;
        run.params.upperBound = c.upper;
        run.params.maxCorrectionIterations = 0;
        run.start();
        run.step(1);
        EXPECT_RAISES_STARTING(run.step(2), c.error);
        EXPECT_EQ(run.calibration->lastTimeIndex(), 1);
        EXPECT_TRUE(filledWith(run.calibration->generator()->getG(2), 9, 1.0));
        EXPECT_EQ(run.calibration->varianceDefect(), std::vector<double>(41, 0.0));
        EXPECT_TRUE(run.calibration->previousBeta().empty());
        EXPECT_EQ(run.calibration->fittedSteps(), 0u);
    }
}

// A base correlation of -0.6 with g held in [1, 1.5] leaves indefinite
// matrices that no corrective solve can mend: the step keeps its best
// solution, warns with the worst eigenvalue and the simulation goes on.
// A calibration initialised again starts afresh: the defect and the
// previous solution of the last run (with a prior that pulls towards it)
// carry nothing into the new one, which fits as a new calibration does, bit
// for bit.
TEST(LocalCorrelationCalibrationStep, ARunInitialisedAgainFitsAsAFreshCalibration) {
    for (const double priorWeight : {0.0, 1e-3}) {
        SCOPED_TRACE(priorWeight);
        // The defect as measured, which 60 paths leave nonzero.
        DirectRun fresh;
        fresh.params.priorWeight = priorWeight;
        fresh.params.defectAtTheStep = false;
        fresh.start();
        for (std::size_t k = 1; k < fresh.times.size(); ++k) fresh.step(k);
        DirectRun again;
        again.params.priorWeight = priorWeight;
        again.params.defectAtTheStep = false;
        again.start();
        // Another run first, on other states, to its last step.
        for (std::size_t k = 1; k < again.times.size(); ++k) {
            testing::internal::CaptureStdout();
            again.calibration->updateFwd(basketState(again.basket, again.paths, again.times[k], 900 + k), k, Matrix());
            testing::internal::GetCapturedStdout();
        }
        ASSERT_NE(again.calibration->varianceDefect(), std::vector<double>(again.calibration->varianceDefect().size(), 0.0));
        testing::internal::CaptureStdout();
        again.calibration->initialize(basketState(again.basket, again.paths, 0.0, 1), Grid1D(again.times), {}, {},
                                      {0, again.paths});
        testing::internal::GetCapturedStdout();
        for (std::size_t k = 1; k < again.times.size(); ++k) again.step(k);
        EXPECT_EQ(again.calibration->varianceDefect(), fresh.calibration->varianceDefect());
        for (std::size_t k = 2; k < fresh.times.size(); ++k) {
            const Matrix& a = again.calibration->gByStep()[k];
            const Matrix& b = fresh.calibration->gByStep()[k];
            ASSERT_EQ(a.size1(), b.size1());
            for (std::size_t i = 0; i < a.size1(); ++i)
                for (std::size_t j = 0; j < a.size2(); ++j) EXPECT_EQ(a(i, j), b(i, j)) << k << " " << i << " " << j;
        }
    }
}

// The fitted model is that of the run since the last initialize: a run
// initialised again holds none until its own last step; the last run's
// model, fitted on other paths, would pass for the result of a run that
// stopped on its way.
TEST(LocalCorrelationCalibrationStep, ARunInitialisedAgainHoldsNoModelOfTheLastRun) {
    DirectRun run;
    run.start();
    for (std::size_t k = 1; k < run.times.size(); ++k) run.step(k);
    const auto last = run.calibration->fittedModel();
    ASSERT_TRUE(last);
    testing::internal::CaptureStdout();
    run.calibration->initialize(basketState(run.basket, run.paths, 0.0, 1), Grid1D(run.times), {}, {},
                                {0, run.paths});
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(run.calibration->fittedModel());
    for (std::size_t k = 1; k + 1 < run.times.size(); ++k) {
        run.step(k);
        EXPECT_FALSE(run.calibration->fittedModel()) << k;
    }
    run.step(run.times.size() - 1);
    ASSERT_TRUE(run.calibration->fittedModel());
    EXPECT_NE(run.calibration->fittedModel(), last);
}

TEST(LocalCorrelationCalibrationStep, AnUnfinishedCorrectiveLoopWarnsAndGoesOn) {
    DirectRun run;
    run.basket.correlation = flatCorrelation(3, -0.6);
    run.params.lowerBound = 1.0;
    run.params.upperBound = 1.5;
    run.params.maxCorrectionIterations = 0;
    run.start();
    run.step(1);
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    run.step(2);
    EXPECT_EQ(run.calibration->lastTimeIndex(), 2);
    const double worst = run.calibration->lastFitReport().worstRelativeEigenvalue;
    EXPECT_LT(worst, 0.0);
    EXPECT_NE(log.text().find("leaves indefinite correlation matrices on "), std::string::npos);
    EXPECT_NE(log.text().find(" sampled paths after 0 corrective solves, stopped at the cap "
                              "maxCorrectionIterations, (worst relative eigenvalue -"),
              std::string::npos);
    const Calibration::FitReport& report = run.calibration->lastFitReport();
    EXPECT_GT(report.indefinitePaths, 0u);
    const Matrix& g = run.calibration->gByStep()[2];
    // The worst relative eigenvalue recomputed from the fitted grid values:
    // on every path rho_ij = 1 + g(m_i, m_j) (corr0_ij - 1) with g bilinear
    // in the moneyness m = spot / 100 (flat beyond the grid).
    const Matrix state = basketState(run.basket, run.paths, run.times[2], 102);
    const std::vector<double>& nodes = run.calibration->moneynessGrid().getGridPoints();
    const auto hats = [&](double m) {
        std::vector<double> phi(nodes.size(), 0.0);
        if (m <= nodes.front()) phi.front() = 1.0;
        else if (m >= nodes.back()) phi.back() = 1.0;
        else
            for (std::size_t a = 0; a + 1 < nodes.size(); ++a)
                if (m >= nodes[a] && m < nodes[a + 1]) {
                    phi[a] = (nodes[a + 1] - m) / (nodes[a + 1] - nodes[a]);
                    phi[a + 1] = 1.0 - phi[a];
                }
        return phi;
    };
    double recomputed = 0.0;
    std::size_t indefinite = 0;
    for (std::size_t p = 0; p < run.paths; ++p) {
        std::vector<std::vector<double> > phi;
        for (std::size_t i = 0; i < 3; ++i) phi.push_back(hats(state(p, 3 * i) / 100.0));
        Eigen::Matrix3d rho = Eigen::Matrix3d::Identity();
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) {
                if (i == j) continue;
                double gij = 0.0;
                for (std::size_t a = 0; a < nodes.size(); ++a)
                    for (std::size_t b = 0; b < nodes.size(); ++b) gij += phi[i][a] * phi[j][b] * g(a, b);
                rho(i, j) = 1.0 + gij * (-0.6 - 1.0);
            }
        const Eigen::Vector3d lambda = Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(rho).eigenvalues();
        recomputed = std::min(recomputed, lambda(0) / std::max(lambda(2), 1e-10));
        if (lambda(0) < 0.0) ++indefinite;
    }
    EXPECT_NEAR(report.worstRelativeEigenvalue, recomputed, 1e-9);
    EXPECT_EQ(report.indefinitePaths, indefinite);
    EXPECT_LT(recomputed, 0.0);
    for (std::size_t a = 0; a < g.size1(); ++a)
        for (std::size_t b = 0; b < g.size2(); ++b) {
            EXPECT_GE(g(a, b), 1.0);
            EXPECT_LE(g(a, b), 1.5);
        }
}

// ---------------------------------------------------------------------------
// Debug data files: only at log level FILE_OUTPUT, only into the folder the
// caller names, never over a file this calibration did not write.

struct TemporaryFolder {
    std::filesystem::path path;
    // In memory where the system offers it: the files are synced one by one.
    TemporaryFolder() {
        char shm[] = "/dev/shm/tessrin_lcc_XXXXXX";
        std::vector<char> tmp = TessrinTest::tempTemplate("tessrin_lcc_");
        const char* made = std::filesystem::is_directory("/dev/shm") ? mkdtemp(shm) : nullptr;
        path = made ? made : mkdtemp(tmp.data());
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    bool has(const std::string& name) const { return std::filesystem::exists(path / name); }
    std::string text(const std::string& name) const {
        std::ifstream in(path / name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(path)) out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Rows of whitespace-separated numbers.
std::vector<std::vector<double> > numbersOf(const std::string& text) {
    std::vector<std::vector<double> > rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream values(line);
        std::vector<double> row;
        double v;
        while (values >> v) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

TEST(LocalCorrelationCalibrationDebugFiles, WrittenOnlyAtFileOutputIntoTheCallersFolder) {
    struct Case {
        Zureduzad::TLogLevel level;
        bool folder;
        bool files;
    };
    const Case cases[] = {{Zureduzad::DEBUG, true, false}, {Zureduzad::FILE_OUTPUT, false, false},
                          {Zureduzad::FILE_OUTPUT, true, true}};
    for (const Case& c : cases) {
        TemporaryFolder folder;
        const bool inWorkingFolder = std::filesystem::exists("moneynessGrid.dat");
        {
            TessrinTest::LogCapture log(c.level);
            DirectRun run;
            if (c.folder) run.params.debugFolder = folder.path.string();
            run.start();
            run.step(1);
            run.step(2);
        }
        EXPECT_EQ(std::filesystem::exists("moneynessGrid.dat"), inWorkingFolder);
        if (!c.files) {
            EXPECT_TRUE(folder.names().empty()) << c.level;
            continue;
        }
        const std::vector<std::string> expected{"DBGS_0002.dat", "G_0002.dat", "IV_Defect_0002.dat",
                                                "IV_Index_0002.dat", "IV_Simulated_0002.dat", "IndexStrikeGrid.dat",
                                                "Index_Density.dat", "Index_Forward.dat", "Index_IV.dat",
                                                "Index_LV.dat", "LOCILLEGAL_0000.dat", "moneynessGrid.dat",
                                                "timeGrid.dat"};
        EXPECT_EQ(folder.names(), expected);
        const auto grid = numbersOf(folder.text("moneynessGrid.dat"));
        ASSERT_EQ(grid.size(), 1u);
        ASSERT_EQ(grid[0].size(), 9u);
        EXPECT_DOUBLE_EQ(grid[0][0], 0.5);
        EXPECT_DOUBLE_EQ(grid[0][8], 2.0);
        EXPECT_EQ(numbersOf(folder.text("timeGrid.dat")), std::vector<std::vector<double> >{kSmallTimes});
        EXPECT_EQ(numbersOf(folder.text("G_0002.dat")).size(), 9u);
        EXPECT_EQ(numbersOf(folder.text("Index_IV.dat")).size(), kSmallTimes.size());
        const auto dbgs = numbersOf(folder.text("DBGS_0002.dat"));
        ASSERT_EQ(dbgs.size(), 41u);
        for (const auto& row : dbgs) EXPECT_EQ(row.size(), 7u);
        // Values separated by two blanks, 20 significant digits.
        EXPECT_EQ(folder.text("IV_Index_0002.dat").find("0.17000000000000001221  0.17000000000000001221  "), 0u);
    }
}

TEST(LocalCorrelationCalibrationDebugFiles, FilesFoundInTheFolderAreLeftAlone) {
    TemporaryFolder folder;
    { std::ofstream("" + (folder.path / "G_0002.dat").string()) << "keep\n"; }
    TessrinTest::LogCapture log(Zureduzad::FILE_OUTPUT);
    DirectRun run;
    run.params.debugFolder = folder.path.string();
    run.start();
    run.step(1);
    run.step(2);
    EXPECT_EQ(folder.text("G_0002.dat"), "keep\n");
    EXPECT_NE(log.text().find("G_0002.dat' exists already; it is left as it is and not written"), std::string::npos);
    EXPECT_EQ(run.calibration->lastTimeIndex(), 2);
    // Its own files a calibration replaces when it starts again.
    const std::string before = folder.text("timeGrid.dat");
    testing::internal::CaptureStdout();
    run.calibration->initialize(basketState(run.basket, run.paths, 0.0, 1), Grid1D(kSmallTimes), {}, {},
                                {0, run.paths});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(folder.text("timeGrid.dat"), before);
    EXPECT_EQ(log.text().find("timeGrid.dat' exists already"), std::string::npos);
}

TEST(LocalCorrelationCalibrationDebugFiles, AFolderThatCannotBeWrittenDoesNotStopTheFit) {
    TessrinTest::LogCapture log(Zureduzad::FILE_OUTPUT);
    DirectRun run;
    run.params.debugFolder = "/nonexistent/tessrin/debug";
    run.start();
    run.step(1);
    run.step(2);
    run.step(3);
    EXPECT_EQ(run.calibration->lastTimeIndex(), 3);
    EXPECT_NE(log.text().find("could not be written to '/nonexistent/tessrin/debug/G_0002.dat'"), std::string::npos);
}

// Every calibration numbers its own files: its repair reports from 0000, its
// programme files at its own 204th fitted step.
TEST(LocalCorrelationCalibrationDebugFiles, NumberingBelongsToEachCalibration) {
    TemporaryFolder first, second;
    TessrinTest::LogCapture log(Zureduzad::FILE_OUTPUT);
    DirectRun a, b;
    a.params.numMoneynessPoints = 3;
    a.paths = 20;
    a.times.clear();
    for (std::size_t k = 0; k < 207; ++k) a.times.push_back(0.002 * k);
    a.params.debugFolder = first.path.string();
    b.params.debugFolder = second.path.string();
    a.start();
    b.start();
    for (std::size_t k = 1; k < 4; ++k) {
        a.step(k);
        b.step(k);
    }
    for (const TemporaryFolder* folder : {&first, &second}) {
        EXPECT_TRUE(folder->has("LOCILLEGAL_0000.dat"));
        EXPECT_TRUE(folder->has("LOCILLEGAL_0001.dat"));
        EXPECT_FALSE(folder->has("LOCILLEGAL_0002.dat"));
    }
    for (std::size_t k = 4; k < a.times.size(); ++k) a.step(k);
    EXPECT_EQ(a.calibration->fittedSteps(), 205u);
    std::vector<std::string> programme;
    for (const std::string& name : first.names())
        if (name.find("G_") != 0 && name.find("IV_") != 0 && name.find("DBGS_") != 0 && name.find("LOCILLEGAL_") != 0 &&
            name.find("Index") != 0 && name != "moneynessGrid.dat" && name != "timeGrid.dat")
            programme.push_back(name);
    const std::vector<std::string> expected{"C2_0203.dat", "M2_0203.dat", "b_0203.dat",
                                            "bl2_0203.dat", "bu2_0203.dat", "d2_0203.dat"};
    EXPECT_EQ(programme, expected);
    EXPECT_EQ(numbersOf(first.text("C2_0203.dat")).size(), 6u);  // 3 (3 + 1) / 2 packed unknowns
    EXPECT_TRUE(first.has("G_0206.dat"));
}


// ---------------------------------------------------------------------------
// The fitted values against an independent solve of the same programme.

// Minimises 1/2 y'Qy + r'y subject to rows C y + d >= 0 by trying every set
// of active rows (at most as many as unknowns): the one whose KKT point is
// feasible with non-negative multipliers is the solution of the strictly
// convex programme. Rows 2k and 2k + 1 are the two bounds of unknown k and
// are never active together.
Eigen::VectorXd solveByActiveSets(const Eigen::MatrixXd& Q, const Eigen::VectorXd& r, const Eigen::MatrixXd& C,
                                  const Eigen::VectorXd& d, std::size_t boundRows) {
    const int n = static_cast<int>(Q.rows()), m = static_cast<int>(C.rows());
    std::vector<int> active;
    Eigen::VectorXd best;
    std::function<bool(int)> search = [&](int from) -> bool {
        const int k = static_cast<int>(active.size());
        Eigen::MatrixXd kkt = Eigen::MatrixXd::Zero(n + k, n + k);
        Eigen::VectorXd rhs(n + k);
        kkt.topLeftCorner(n, n) = Q;
        rhs.head(n) = -r;
        for (int i = 0; i < k; ++i) {
            kkt.block(0, n + i, n, 1) = -C.row(active[i]).transpose();
            kkt.block(n + i, 0, 1, n) = C.row(active[i]);
            rhs(n + i) = -d(active[i]);
        }
        Eigen::FullPivLU<Eigen::MatrixXd> lu(kkt);
        if (lu.isInvertible()) {
            const Eigen::VectorXd solution = lu.solve(rhs);
            const Eigen::VectorXd y = solution.head(n);
            bool ok = (solution.tail(k).array() >= -1e-10).all();
            for (int row = 0; ok && row < m; ++row) ok = C.row(row).dot(y) + d(row) >= -1e-10;
            if (ok) {
                best = y;
                return true;
            }
        }
        if (k == n) return false;
        for (int row = from; row < m; ++row) {
            // The two bounds of one unknown exclude each other.
            if (row < static_cast<int>(boundRows) && row % 2 == 1 && !active.empty() && active.back() == row - 1)
                continue;
            active.push_back(row);
            if (search(row + 1)) return true;
            active.pop_back();
        }
        return false;
    };
    search(0);
    return best;
}

TEST(LocalCorrelationCalibrationFit, SmallGridsAgreeWithAnIndependentSolve) {
    // Interior solutions, values on the upper bound, and active positivity
    // cuts (a base correlation of -0.45 and a low index volatility push g up).
    // With the index at the basket's volatility at correlation one, g wants
    // to be 0, where the cuts of nearly uncorrelated directions bind; the
    // corrective check may sample fewer paths than the cuts.
    struct Case {
        std::uint64_t L, stride, iterationStride;
        double rho, upper, indexVol;
        bool cuts;
    };
    const Case cases[] = {{2, 10, 10, 0.3, 1.5, 0.17, false}, {3, 10, 10, 0.3, 1.5, 0.17, false},
                          {3, 10, 10, 0.3, 0.6, 0.17, false}, {2, 1, 1, 0.3, 1.5, 0.2, true},
                          {2, 1, 4, 0.3, 1.5, 0.2, true},     {2, 2, 2, 0.3, 1.5, 0.2, false}};
    for (const Case& cs : cases) {
        const std::uint64_t L = cs.L;
        DirectRun run;
        run.basket.correlation = flatCorrelation(3, cs.rho);
        run.index = flatSurface("IDX", run.basket.indexSpot(), cs.indexVol);
        run.params.upperBound = cs.upper;
        run.paths = 40;
        run.params.numMoneynessPoints = L;
        run.params.minMoneyness = 0.8;
        run.params.maxMoneyness = 1.25;
        run.params.penaltyType = 2;
        run.params.penaltyWeight = 1e-2;
        run.params.defectAtTheStep = false;  // the target below weighs the last step's defect by 4
        run.params.pathStride = cs.stride;
        run.params.iterationPathStride = cs.iterationStride;
        run.start();
        run.step(1);
        const Calibration& c = *run.calibration;
        const Matrix minimal = c.minimalVectors();
        const std::vector<double> defect = c.varianceDefect();
        run.step(2);

        // The programme from its building blocks.
        const Matrix state = basketState(run.basket, run.paths, kSmallTimes[2], 102);
        const auto& generator = *c.generator();
        const std::size_t n = 3, K = c.strikeGrid().size(), q = L * L;
        Matrix weights(run.paths, n);
        for (std::size_t p = 0; p < run.paths; ++p)
            for (std::size_t i = 0; i < n; ++i) weights(p, i) = run.basket.weights[i];
        std::vector<double> index;
        Calibration::computeIndexValues(index, state, weights);
        Matrix PUA, PUB, PUD, PM, ZAZ, ZBZ, ZZ, MZ, P;
        std::vector<double> mass, w;
        Calibration::buildPUandPM(PUA, PUB, PUD, PM, mass, state, std::vector<double>(n, 0.0), weights,
                                  generator.corr0(), generator.corr1(), generator.F(), generator.moneynessGrid(),
                                  c.strikeGrid(), index);
        Calibration::computeFittingWeights(w, mass, c.indexDensity()[2], c.strikeGrid(), 0.5);
        Calibration::computePenaltyMatrix(P, generator.moneynessGrid(), 2);
        Eigen::MatrixXd H = Eigen::MatrixXd::Zero(q, q);
        Eigen::VectorXd h = Eigen::VectorXd::Zero(q);
        for (std::size_t i = 0; i < K; ++i) {
            if (!(std::fabs(PUB(i, 0)) > 0.0)) continue;
            const double lv = c.indexLocalVol()(2, i) * c.strikeGrid()[i];
            const double y = defect[i] * 4.0 * c.strikeGrid()[i] * c.strikeGrid()[i] + lv * lv - PUB(i, 0);
            for (std::size_t a = 0; a < q; ++a) {
                h(a) -= PM(i, a) * y * w[i];
                for (std::size_t b = 0; b < q; ++b) H(a, b) += w[i] * PM(i, a) * PM(i, b);
            }
        }
        for (std::size_t a = 0; a < q; ++a)
            for (std::size_t b = 0; b < q; ++b) H(a, b) += 1e-2 * P(a, b);
        // Symmetric grid values from the upper triangle (row-major), G = E y.
        std::vector<std::pair<std::size_t, std::size_t> > pairs;
        for (std::size_t a = 0; a < L; ++a)
            for (std::size_t b = a; b < L; ++b) pairs.push_back({a, b});
        const std::size_t m = pairs.size();
        Eigen::MatrixXd E = Eigen::MatrixXd::Zero(q, m);
        for (std::size_t k = 0; k < m; ++k) {
            E(pairs[k].first * L + pairs[k].second, k) = 1.0;
            E(pairs[k].second * L + pairs[k].first, k) = 1.0;
        }
        // The programme with the cuts of the given directions (row r of
        // path r stride) and the extra cuts (a path and a direction each).
        typedef std::pair<std::size_t, std::vector<double> > ExtraCut;
        const auto solve = [&](const Matrix& directions, const std::vector<ExtraCut>& extra, Eigen::VectorXd& values) {
            Calibration::buildZandMZ(ZAZ, ZBZ, ZZ, MZ, directions, state, generator.corr0(), generator.corr1(),
                                     generator.F(), generator.moneynessGrid(), cs.stride);
            Matrix extraStates(extra.size(), state.size2()), extraZ(extra.size(), n), XAZ, XBZ, XZ, XM;
            for (std::size_t e = 0; e < extra.size(); ++e) {
                for (std::size_t c = 0; c < state.size2(); ++c) extraStates(e, c) = state(extra[e].first, c);
                for (std::size_t i = 0; i < n; ++i) extraZ(e, i) = extra[e].second[i];
            }
            Calibration::buildZandMZ(XAZ, XBZ, XZ, XM, extraZ, extraStates, generator.corr0(), generator.corr1(),
                                     generator.F(), generator.moneynessGrid(), 1);
            const std::size_t base = MZ.size1(), rows = base + extra.size();
            Eigen::MatrixXd C = Eigen::MatrixXd::Zero(2 * m + rows, m);
            Eigen::VectorXd d(2 * m + rows);
            for (std::size_t k = 0; k < m; ++k) {
                C(2 * k, k) = 1.0;  // y >= 0
                d(2 * k) = 0.0;
                C(2 * k + 1, k) = -1.0;  // y <= upper
                d(2 * k + 1) = cs.upper;
            }
            for (std::size_t r = 0; r < rows; ++r) {
                const Matrix& rowsOf = r < base ? MZ : XM;
                const std::size_t at = r < base ? r : r - base;
                for (std::size_t a = 0; a < q; ++a)
                    for (std::size_t k = 0; k < m; ++k) C(2 * m + r, k) += rowsOf(at, a) * E(a, k);
                d(2 * m + r) = r < base ? ZBZ(at, 0) - 0.01 * ZZ(at, 0) : XBZ(at, 0) - 0.01 * XZ(at, 0);
            }
            const Eigen::VectorXd y = solveByActiveSets(E.transpose() * H * E, E.transpose() * h, C, d, 2 * m);
            values = y;
            // The number of active cuts.
            std::size_t activeCuts = 0;
            for (std::size_t r = 0; r < rows && y.size() > 0; ++r)
                if (std::fabs(C.row(2 * m + r).dot(y) + d(2 * m + r)) < 1e-9) ++activeCuts;
            return activeCuts;
        };
        const auto betaOf = [&](const Eigen::VectorXd& y) {
            std::vector<double> beta(q);
            for (std::size_t a = 0; a < q; ++a) beta[a] = (E * y)(a);
            return beta;
        };
        // The correlation matrix of a path under the grid values beta.
        const auto correlationOf = [&](std::size_t path, const std::vector<double>& beta) {
            Matrix g, correlation;
            Calibration::computeGfromBeta(g, beta, L);
            std::vector<double> spots(n), F = generator.F();
            std::vector<std::size_t> leftNodes, rightNodes;
            std::vector<double> leftWeights;
            for (std::size_t i = 0; i < n; ++i) spots[i] = state(path, 3 * i);
            Zureduzad::Finance::PathGeneration::UniversalPairLocalCorrelationGaussianGenerator::computeCorrelationMatrix(
                correlation, spots, F, g, generator.moneynessGrid(), generator.corr0(), generator.corr1(), leftNodes,
                rightNodes, leftWeights);
            Eigen::Matrix3d rho;
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j) rho(i, j) = correlation(i, j);
            return rho;
        };
        Eigen::VectorXd y;
        std::vector<ExtraCut> extra;
        std::size_t activeCuts = solve(minimal, extra, y);
        // Corrective solves while some tested path's matrix is indefinite:
        // each adds the cuts of the failing paths' minimal vectors to those
        // before. The directions left for the next step: row r belongs to
        // path r stride; the first check sets them all, a corrective check
        // (of the multiples of iterationStride) those of the paths whose
        // matrix is not definite.
        Matrix directions = minimal;
        std::vector<std::vector<double> > betas{betaOf(y)};
        std::vector<std::size_t> rowFrom(run.paths / cs.stride, 0), failing;
        testing::internal::CaptureStdout();
        double worst = Calibration::computeMinimalvectors(directions, betas[0], L, state, generator, cs.stride, "x",
                                                          0, nullptr, &failing);
        testing::internal::GetCapturedStdout();
        std::uint64_t rounds = 0;
        while (worst < 0.0 && rounds < 10) {
            for (std::size_t path : failing) {
                std::vector<double> z(n);
                for (std::size_t i = 0; i < n; ++i) z[i] = directions(path / cs.stride, i);
                extra.push_back({path, z});
            }
            activeCuts = solve(minimal, extra, y);
            betas.push_back(betaOf(y));
            ++rounds;
            worst = Calibration::computeMinimalvectors(directions, betas.back(), L, state, generator,
                                                       cs.iterationStride, "", cs.stride, nullptr, &failing, true);
            for (std::size_t path = 0; path < run.paths / cs.stride * cs.stride; path += cs.iterationStride)
                if (Eigen::LLT<Eigen::Matrix3d>(correlationOf(path, betas.back())).info() != Eigen::Success)
                    rowFrom[path / cs.stride] = rounds;
        }
        EXPECT_GE(worst, 0.0) << L << " " << cs.stride;
        EXPECT_EQ(c.lastFitReport().correctionIterations, rounds);
        EXPECT_EQ(c.lastFitReport().indefinitePaths, 0u);
        const Matrix& left = c.minimalVectors();
        for (std::size_t r = 0; r < run.paths / cs.stride; ++r) {
            const Eigen::Matrix3d rho = correlationOf(r * cs.stride, betas[rowFrom[r]]);
            // A unit vector of the smallest eigenvalue (which may be double).
            const double smallest = Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(rho).eigenvalues()(0);
            const Eigen::Vector3d v(left(r, 0), left(r, 1), left(r, 2));
            EXPECT_NEAR(v.norm(), 1.0, 1e-10);
            EXPECT_NEAR(v.dot(rho * v), smallest, 1e-10) << L << " " << cs.stride << " " << cs.iterationStride << " " << r;
        }
        EXPECT_EQ(activeCuts > 0, cs.cuts) << L << " " << cs.stride;
        ASSERT_EQ(static_cast<std::size_t>(y.size()), m) << L;
        const Matrix& g = c.gByStep()[2];
        for (std::size_t k = 0; k < m; ++k) {
            EXPECT_NEAR(g(pairs[k].first, pairs[k].second), y(k), 1e-7) << L << " " << k;
            EXPECT_EQ(g(pairs[k].first, pairs[k].second), g(pairs[k].second, pairs[k].first));
        }
        // The generator draws the next step with the fitted function.
        const Matrix& set = generator.getG(2);
        for (std::size_t a = 0; a < L; ++a)
            for (std::size_t b = 0; b < L; ++b) EXPECT_EQ(set(a, b), g(a, b));
    }
}


// ---------------------------------------------------------------------------
// Fits inside the path generator.

// Equal lognormal constituents at correlation one make a lognormal index of
// their own volatility: with that index surface, no defect and no cuts, the
// fit is g = 0, a correlation of one, where the paths are.
TEST(LocalCorrelationCalibrationFit, AnIndexAtCorrelationOneGivesCorrelationOne) {
    const Basket b = threeNames(0.3);
    const std::size_t paths = 4000;
    Calibration::Parameters p = smallGrids();
    p.defectWeight = 0.0;
    p.pathStride = paths + 1;  // no positivity cuts
    p.iterationPathStride = paths + 1;
    auto calibration = makeCalibration(b, flatSurface("IDX", b.indexSpot(), 0.2), p, paths);
    std::string printed;
    {
        TessrinTest::LogCapture log(Zureduzad::DEBUG);
        simulate(calibration, b, paths, 0.5, 12);
        printed = log.text();
    }
    EXPECT_NE(printed.find(" ATM Vars 0 : 0\n"), std::string::npos);
    const auto& model = calibration->fittedModel();
    ASSERT_TRUE(model);
    const std::vector<Matrix>& g = calibration->gByStep();
    ASSERT_EQ(model->local_correlation_function.size(), g.size());
    EXPECT_TRUE(filledWith(g[0], 9, 1.0));
    EXPECT_TRUE(filledWith(g[1], 9, 1.0));
    // rho = 1 + g (0.3 - 1) at the money at every step, and at the nodes
    // around it (0.84 to 1.19) once the paths have spread over them (t >=
    // 0.25); the projection on strike hats of finite width leaves a small
    // bias of the conditional variances. Nodes no path reaches are set by
    // the smoothness penalty alone.
    for (std::size_t k = 2; k < g.size(); ++k) {
        EXPECT_NEAR(1.0 - 0.7 * g[k](4, 4), 1.0, 1e-3) << k;
        for (std::size_t i = 3; i <= 5 && model->timeGrid[k] >= 0.25; ++i)
            for (std::size_t j = 3; j <= 5; ++j) EXPECT_NEAR(1.0 - 0.7 * g[k](i, j), 1.0, 2e-2) << k << " " << i << " " << j;
        for (std::size_t i = 0; i < 9; ++i)
            for (std::size_t j = 0; j < 9; ++j) EXPECT_EQ(model->local_correlation_function[k](i, j), g[k](i, j));
    }
    EXPECT_EQ(calibration->varianceDefect(), std::vector<double>(41, 0.0));
    EXPECT_EQ(model->timeGrid.size(), g.size());
    EXPECT_EQ(model->moneynessScales, b.spots);
}

// Fresh paths of the fitted pairwise model over the dates (two threads)
// with the pricing function.
void runFittedModelOn(const std::shared_ptr<Zureduzad::Finance::CorrelationModelLocalPairwise>& model,
                      const Basket& b, const std::vector<double>& dates, std::uint64_t stepsPerYear,
                      std::uint64_t seed, std::size_t paths,
                      const std::shared_ptr<Zureduzad::Finance::PathGeneration::PricingFunction>& f) {
    Scenario scenario;
    scenario.name = "fitted";
    for (std::size_t i = 0; i < b.spots.size(); ++i) {
        auto process = std::make_shared<TessrinTest::GuyonBasketTestProcess>(b.spots[i], b.sigmas[i], 0.0);
        process->setRank(i);
        process->setDescriptions({"SPOT_" + std::to_string(i), "VARIANCE_" + std::to_string(i),
                                  "TOTALDIVIDEND_" + std::to_string(i)});
        scenario.processes.push_back(process);
    }
    scenario.rng = model->createProcessRandomNumberGenerator(seed);
    TessrinTest::runScenario(scenario, dates, paths, stepsPerYear, f);
}

// The same over [0, T].
void runFittedModel(const std::shared_ptr<Zureduzad::Finance::CorrelationModelLocalPairwise>& model, const Basket& b,
                    double T, std::uint64_t stepsPerYear, std::uint64_t seed, std::size_t paths,
                    const std::shared_ptr<Zureduzad::Finance::PathGeneration::PricingFunction>& f) {
    runFittedModelOn(model, b, {0.0, T}, stepsPerYear, seed, paths, f);
}

// Terminal index values of a fresh simulation of the fitted pairwise model
// over the dates (the last the terminal one).
std::vector<double> fittedIndexValues(const std::shared_ptr<Zureduzad::Finance::CorrelationModelLocalPairwise>& model,
                                      const Basket& b, const std::vector<double>& dates, std::uint64_t stepsPerYear,
                                      std::uint64_t seed, std::size_t paths) {
    auto terminal = std::make_shared<TessrinTest::TerminalPayoff>([&](const std::vector<double>& spots) {
        double index = 0.0;  // the weighted index of the last spots
        for (std::size_t i = 0; i < spots.size(); ++i) index += b.weights[i] * spots[i];
        return index;
    });
    runFittedModelOn(model, b, dates, stepsPerYear, seed, paths, terminal);
    return terminal->results();
}

// Over [0, T], 40,000 paths by default.
std::vector<double> fittedIndexValues(const std::shared_ptr<Zureduzad::Finance::CorrelationModelLocalPairwise>& model,
                                      const Basket& b, double T, std::uint64_t stepsPerYear, std::uint64_t seed,
                                      std::size_t paths = 40000) {
    return fittedIndexValues(model, b, {0.0, T}, stepsPerYear, seed, paths);
}

// The noise of one fit's implied volatility, measured over independent fits
// (see the README): at most kFitNoise volatility points at 10,000 fit paths,
// falling with the square root of the paths.
const double kFitNoise = 0.2;

// That noise as a price: vega (per volatility point) times the noise of a
// fit on `paths` paths.
double fitNoiseInPrice(double vega, std::size_t paths) {
    return kFitNoise * std::sqrt(1e4 / static_cast<double>(paths)) * vega;
}

// The fitted model reprices the index options it was fitted to: an index
// smile with a skew, between the basket's volatilities at the base
// correlation and at correlation one.
TEST(LocalCorrelationCalibrationFit, TheFittedModelRepricesTheIndexSmile) {
    const Basket b = threeNames(0.2);
    const double T = 1.0;
    const ptime expiry = act365()->date(kVal, T);
    auto curve = std::make_shared<EquityForwardCurve>(kVal, b.indexSpot(), nullptr, nullptr, nullptr, nullptr, false);
    const Surface index = std::make_shared<VolatilitySurface>(
        "IDX", kVal, curve, DayCounter::Act365Fixed, std::vector<ptime>{expiry, act365()->date(kVal, 2.0)},
        std::vector<double>{0.16, 0.16}, -0.3, 0.5, 0.5);
    Calibration::Parameters p = smallGrids();
    p.pathStride = 10;
    p.iterationPathStride = 10;
    p.maxCorrectionIterations = 20;
    const std::size_t fitPaths = 20000;
    auto calibration = makeCalibration(b, index, p, fitPaths);
    testing::internal::CaptureStdout();
    simulate(calibration, b, fitPaths, T, 24);
    testing::internal::GetCapturedStdout();
    const auto model = calibration->fittedModel();
    ASSERT_TRUE(model);

    // A new simulation with the fitted pairwise model.
    const std::vector<double> values = fittedIndexValues(model, b, T, 24, 5);
    for (double strike : {90.0, 100.0, 110.0}) {
        const auto [price, error] = TessrinTest::monteCarloCallPrice(values, strike);
        const double vol = index->calcImpliedVol(kVal, expiry, strike / 100.0);
        const double market = Zureduzad::Finance::BlackScholes::calcEuropeanPrice(
            strike, T, 1.0, 100.0, vol, Zureduzad::Finance::OptionType::Call);
        // Within the combined noise of the fit and of the repricing.
        const double vega = (Zureduzad::Finance::BlackScholes::calcEuropeanPrice(
                                 strike, T, 1.0, 100.0, vol + 1e-4, Zureduzad::Finance::OptionType::Call) -
                             market) * 1e2;
        const double fitNoise = fitNoiseInPrice(vega, fitPaths);
        EXPECT_NEAR(price, market, 3.0 * std::sqrt(error * error + fitNoise * fitNoise)) << strike << " vol " << vol;
        // The base correlation alone would miss the smile by far.
        const double baseVol = 0.2 * std::sqrt((1.0 + 2.0 * 0.2) / 3.0);
        const double basePrice = Zureduzad::Finance::BlackScholes::calcEuropeanPrice(
            strike, T, 1.0, 100.0, baseVol, Zureduzad::Finance::OptionType::Call);
        EXPECT_GT(std::fabs(basePrice - market), 10.0 * error) << strike;
    }
}

// ---------------------------------------------------------------------------
// Fits at every default (25 x 400 grids, penalty type 1, the positivity cuts
// on every path, corrective solves until no sampled path is indefinite) of
// flat 20 % constituents.

Basket flatBasket(std::size_t n, double rho) {
    Basket b;
    b.spots.assign(n, 100.0);
    b.sigmas.assign(n, 0.2);
    b.weights.assign(n, 1.0 / static_cast<double>(n));
    b.correlation = flatCorrelation(n, rho);
    return b;
}

// An SSVI index smile (skew rho, curvature eta, gamma 0.5) of the given
// at-the-money volatility; eta 0 gives a flat surface.
Surface indexSmile(double atmVol, double skew, double eta) {
    if (eta == 0.0) return flatSurface("IDX", 100.0, atmVol);
    return ssviSurface("IDX", atmVol, skew, eta);
}

struct DefaultFit {
    std::shared_ptr<Calibration> calibration;
    std::string warnings;  // the WARNING records of the fit
};

DefaultFit fitAtDefaults(const Basket& b, const Surface& index, std::size_t paths, double T, std::uint64_t seed,
                         Calibration::Parameters params = Calibration::Parameters(), std::size_t threads = 2) {
    params.seed = seed;
    DefaultFit fit;
    fit.calibration = makeCalibration(b, index, params, paths);
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    simulate(fit.calibration, b, paths, T, 12, threads);
    fit.warnings = log.text();
    return fit;
}

// A fit that reports every step attained, its model's at-the-money index
// local volatility within half a point of the index's after the first three
// fitted steps.
void expectAttainedWithinHalfAPointAtTheMoney(const DefaultFit& fit) {
    const Calibration& calibration = *fit.calibration;
    EXPECT_TRUE(calibration.attained()) << fit.warnings;
    const std::vector<Calibration::FitReport>& reports = calibration.fitReports();
    ASSERT_GT(reports.size(), 10u);
    for (std::size_t k = 3; k < reports.size(); ++k)
        EXPECT_LT(std::fabs(reports[k].atTheMoneyMiss), 0.5) << "step " << reports[k].timeIndex;
}

// The largest miss of the fitted model's own index local volatility at the
// money after the first three fitted steps, measured on 200,000 fresh paths
// of the model (seed 11) rather than on the fit's own paths, whose kernel
// averages near the money carry a quarter of a point of noise for two names
// at 10,000 paths: what the model is, not what its paths show of it.
double worstFreshModelMiss(const Calibration& calibration, const Basket& b, double T) {
    auto measure = std::make_shared<TessrinTest::LocalCorrelationModelAtTheMoney>(
        calibration.fittedModel(), b.weights, 100.0, calibration.strikeGrid().getGridPoints(),
        calibration.indexLocalVol());
    runFittedModel(calibration.fittedModel(), b, T, 12, 11, 200000, measure);
    const std::vector<Calibration::FitReport>& reports = calibration.fitReports();
    EXPECT_EQ(measure->times().size(), calibration.indexLocalVol().size1());
    double worst = 0.0;
    for (std::size_t k = 3; k < reports.size(); ++k) {
        EXPECT_GT(measure->pathsInWindow()[reports[k].timeIndex], 4000u) << "step " << reports[k].timeIndex;
        worst = std::max(worst, std::fabs(measure->misses()[reports[k].timeIndex]));
    }
    return worst;
}

double meanCalibrationError(const Calibration& calibration) {
    double sum = 0.0;
    for (const Calibration::FitReport& report : calibration.fitReports()) sum += report.calibrationError;
    return sum / static_cast<double>(std::max<std::size_t>(calibration.fitReports().size(), 1));
}

// Smiles the model cannot reach with constituents at 20 %: an index at 25 %
// (correlation above one), one at 5 % with three names (below the floor
// 1 - 1.5 (1 - 0.3) of the correlation), a skewed index at an implied
// correlation of 0.9 at the money (above one at low strikes), and an SSVI
// smile of curvature 0.5 whose short-dated local volatility at low strikes
// exceeds 20 %. Every step keeps its verdict; a missed step logs a WARNING
// naming the step, the strikes and the miss, the report says so, and the
// calibration error (in volatility points) ranks each of them above a fit of
// a reachable smile, which attains its target with no warning.
TEST(LocalCorrelationCalibrationVerdict, UnreachableSmilesAreReportedAndRankedAboveReachableOnes) {
    struct Case {
        const char* name;
        double rho, atmVol, eta;
        std::size_t paths;
        int side;         // sign of the miss of the flat smiles, 0 for a reachable smile
        bool everyStep;   // missed at every step
    };
    const Case cases[] = {
        {"index at 25 %", 0.3, 0.25, 0.0, 2000, -1, true},
        {"index at 5 %", 0.3, 0.05, 0.0, 2000, 1, true},
        {"skewed index at implied correlation 0.9", 0.3, 0.2 * std::sqrt(2.8 / 3.0), 0.5, 2000, -1, false},
        {"SSVI of curvature 0.5 at 16 %", 0.2, 0.16, 0.5, 10000, -1, false},
        {"reachable SSVI of curvature 0.15 at 17 %", 0.3, 0.17, 0.15, 4000, 0, false},
    };
    double lowestError = 1e300, highestAttained = 0.0;
    for (const Case& c : cases) {
        const Basket b = flatBasket(3, c.rho);
        const DefaultFit fit = fitAtDefaults(b, indexSmile(c.atmVol, -0.3, c.eta), c.paths, 0.25, 1);
        const Calibration& calibration = *fit.calibration;
        const std::vector<Calibration::FitReport>& reports = calibration.fitReports();
        ASSERT_EQ(reports.size(), calibration.fittedSteps()) << c.name;
        for (std::size_t k = 0; k < reports.size(); ++k) EXPECT_EQ(reports[k].timeIndex, k + 2) << c.name;
        EXPECT_EQ(calibration.lastFitReport().timeIndex, reports.back().timeIndex);
        const double error = meanCalibrationError(calibration);
        if (c.side == 0) {
            EXPECT_TRUE(calibration.attained()) << c.name << "\n" << fit.warnings;
            EXPECT_EQ(fit.warnings, "") << c.name;
            highestAttained = std::max(highestAttained, error);
            continue;
        }
        lowestError = std::min(lowestError, error);
        EXPECT_FALSE(calibration.attained()) << c.name;
        std::size_t missed = 0;
        for (const Calibration::FitReport& report : reports) {
            if (report.attained) {
                EXPECT_FALSE(c.everyStep) << c.name << " step " << report.timeIndex;
                continue;
            }
            ++missed;
            EXPECT_GT(report.missedStrikes, 0u);
            EXPECT_LE(report.missFrom, report.worstMissStrike);
            EXPECT_GE(report.missTo, report.worstMissStrike);
            // (The SSVI smile's earliest steps, aimed at the local variance
            // over each step, miss by 0.96 points and more.)
            EXPECT_GT(std::fabs(report.worstMiss), 0.9) << c.name << " step " << report.timeIndex;
            const std::string named = "the local correlation fit at time index " + std::to_string(report.timeIndex) +
                                      " (t = ";
            EXPECT_NE(fit.warnings.find(named), std::string::npos) << c.name << "\n" << fit.warnings;
        }
        EXPECT_GT(missed, 0u);
        EXPECT_NE(fit.warnings.find(") misses its target index local volatility beyond the noise of the paths at "),
                  std::string::npos)
            << c.name;
        EXPECT_NE(fit.warnings.find(" volatility points at strike "), std::string::npos) << c.name;
        double lowestMissed = 1e300;
        for (const Calibration::FitReport& report : reports) {
            if (c.everyStep) {  // the flat smiles, by about 5 and 6 points
                EXPECT_GT(c.side * report.worstMiss, 3.0) << c.name << " step " << report.timeIndex;
            }
            if (!report.attained) lowestMissed = std::min(lowestMissed, report.missFrom);
        }
        EXPECT_LT(lowestMissed, 100.0) << c.name;  // the skewed smiles at low strikes
    }
    EXPECT_GT(lowestError, 2.0 * highestAttained);
}

// The index volatility of a basket at a flat correlation rho.
double basketVolatility(const Basket& b, double rho) {
    return TessrinTest::flatCorrelationIndexVolatility(b.sigmas, b.weights, rho);
}

// An index out of reach by a point: flat 21 % over three names at 20 %,
// where correlation one gives 20 %. Every step misses by about a point,
// within the noise of any one bin's paths but far beyond that of the step's
// 10,000, and says that the smile is out of the model's reach.
TEST(LocalCorrelationCalibrationVerdict, AnIndexOutOfReachByAPointIsReportedAtEveryStep) {
    for (std::uint64_t seed : {1u, 2u}) {
        const DefaultFit fit = fitAtDefaults(flatBasket(3, 0.3), indexSmile(0.21, -0.3, 0.0), 10000, 0.25, seed);
        const Calibration& calibration = *fit.calibration;
        EXPECT_FALSE(calibration.attained()) << seed;
        ASSERT_FALSE(calibration.fitReports().empty());
        for (const Calibration::FitReport& report : calibration.fitReports()) {
            EXPECT_FALSE(report.attained) << seed << " step " << report.timeIndex;
            EXPECT_TRUE(report.outOfReach) << seed << " step " << report.timeIndex;
            EXPECT_LT(report.worstMiss, -0.9) << seed << " step " << report.timeIndex;
            EXPECT_GT(report.judgedBins, 10u);
            EXPECT_GT(report.missThreshold, 3.0);
        }
        EXPECT_NE(fit.warnings.find("the index smile is out of the model's reach there"), std::string::npos)
            << fit.warnings;
        EXPECT_EQ(fit.warnings.find("keep the fit from its target"), std::string::npos) << fit.warnings;
    }
}

// Bounds narrower than the smile needs. The correlation is 1 - g (1 -
// base) with g within the bounds, so they floor it at 1 - upperBound (1 -
// base): g at most 0.3 (correlations of at least 0.79) under a smile at the
// volatility of correlation 0.5; and the default bounds (g at most 1.5)
// with a base of 0.7, above the truth, which floor the correlation at 0.55
// under a smile at the volatility of correlation 0.3. The fit misses, and as
// the programme within the model's own limits reaches the smile, the
// warning names the bounds, never the model's reach.
TEST(LocalCorrelationCalibrationVerdict, BoundsNarrowerThanTheSmileNeedsAreNamed) {
    struct Case {
        double base, upperBound, truth;
        const char* bounds;
    };
    for (const Case& c : {Case{0.3, 0.3, 0.5, "the bounds [0, 0.3] of the correlation function ("},
                          Case{0.7, 1.5, 0.3, "the bounds [0, 1.5] of the correlation function ("}}) {
        SCOPED_TRACE(c.bounds);
        const Basket b = flatBasket(3, c.base);
        Calibration::Parameters params;
        params.upperBound = c.upperBound;
        const DefaultFit fit =
            fitAtDefaults(b, indexSmile(basketVolatility(b, c.truth), -0.3, 0.15), 10000, 0.25, 1, params);
        const Calibration& calibration = *fit.calibration;
        EXPECT_FALSE(calibration.attained());
        std::size_t missed = 0;
        for (const Calibration::FitReport& report : calibration.fitReports()) {
            EXPECT_FALSE(report.outOfReach) << "step " << report.timeIndex;
            if (report.attained) continue;
            ++missed;
            EXPECT_GT(report.worstMiss, 1.0) << "step " << report.timeIndex;  // correlation too high
        }
        EXPECT_GT(missed, calibration.fitReports().size() / 2);
        EXPECT_NE(fit.warnings.find(c.bounds), std::string::npos) << fit.warnings;
        EXPECT_NE(fit.warnings.find("keep the fit from its target there: the programme within the model's own "
                                    "limits reaches it"),
                  std::string::npos)
            << fit.warnings;
        EXPECT_EQ(fit.warnings.find("out of the model's reach"), std::string::npos) << fit.warnings;
    }
}

// Reachable smiles, fitted from eight seeds each at 10,000 paths over half
// a year: three names at 20 % and three at 20/24/28 % with weights
// 0.4/0.35/0.25, each under an SSVI smile at the volatility of correlation
// 0.5. Their sparse early tails, where the fit may sit on its bounds, are
// within the noise of their few paths: every fit attains its target.
TEST(LocalCorrelationCalibrationVerdict, ReachableSmilesAreAttainedFromEverySeed) {
    Basket unequal = flatBasket(3, 0.3);
    unequal.sigmas = {0.2, 0.24, 0.28};
    unequal.weights = {0.4, 0.35, 0.25};
    for (const Basket& b : {flatBasket(3, 0.3), unequal}) {
        const Surface index = indexSmile(basketVolatility(b, 0.5), -0.3, 0.15);
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            const DefaultFit fit = fitAtDefaults(b, index, 10000, 0.5, seed, Calibration::Parameters(), 1);
            EXPECT_TRUE(fit.calibration->attained()) << "volatility " << b.sigmas[2] << ", seed " << seed << "\n"
                                                     << fit.warnings;
        }
    }
}

// Four unequal names (15/25/35/45 %, weights 0.1/0.2/0.3/0.4, base
// correlation 0.4) under an index smile at the volatility of correlation
// 0.6 (30.3 %) with a slight skew, two years out: reachable everywhere
// (correlation one gives 35 %, the floor 0.1 of the bounds 23.2 %). At two
// years some 4 % of the 50,000 paths lie beyond the strike grid's top
// (twice the spot); they are judged against the local volatility at their
// own index level, not against that of the grid's last strike, and the fit
// attains its target at every step.
Basket fourUnequalNames() {
    Basket b = flatBasket(4, 0.4);
    b.sigmas = {0.15, 0.25, 0.35, 0.45};
    b.weights = {0.1, 0.2, 0.3, 0.4};
    return b;
}

TEST(LocalCorrelationCalibrationVerdict, ALongDatedReachableIndexIsAttainedOnManyPaths) {
    const Basket b = fourUnequalNames();
    const DefaultFit fit = fitAtDefaults(b, indexSmile(basketVolatility(b, 0.6), -0.3, 0.1), 50000, 2.0, 1);
    const Calibration& calibration = *fit.calibration;
    ASSERT_EQ(calibration.fitReports().size(), calibration.fittedSteps());
    ASSERT_GE(calibration.fitReports().size(), 22u);
    EXPECT_TRUE(calibration.attained()) << fit.warnings;
    for (const Calibration::FitReport& report : calibration.fitReports())
        EXPECT_LT(report.calibrationError, 0.5) << "step " << report.timeIndex;
}

// Three names at 20/35/50 % weighted 0.4/0.35/0.25 (base correlation 0.3)
// under an index smile whose right wing rises (SSVI of skew 0.3 and
// curvature 0.3) at the volatility of correlation 0.3, five years out. By
// then many paths lie beyond twice the spot, the end of the strike grid,
// where the index's local volatility keeps rising; held to the grid end's,
// the top bin asked for less than its paths need, and the fit missed there
// from the second year on, blaming the bounds. Held to the index's own
// local volatility where they are, no step misses at the grid's end, and
// none from the first year on. (The first weeks of this smile's steep
// short end are another matter: a step there may miss near the money.)
TEST(LocalCorrelationCalibrationVerdict, ARisingRightWingBeyondTheStrikeGridIsAttained) {
    Basket b = flatBasket(3, 0.3);
    b.sigmas = {0.2, 0.35, 0.5};
    b.weights = {0.4, 0.35, 0.25};
    const DefaultFit fit = fitAtDefaults(b, indexSmile(basketVolatility(b, 0.3), 0.3, 0.3), 50000, 5.0, 1);
    const Calibration& calibration = *fit.calibration;
    ASSERT_GE(calibration.fitReports().size(), 58u);
    const double top = calibration.strikeGrid().getGridPoints().back();
    for (const Calibration::FitReport& report : calibration.fitReports()) {
        EXPECT_TRUE(report.attained || report.missTo < 0.9 * top)
            << "step " << report.timeIndex << " misses up to strike " << report.missTo << "\n" << fit.warnings;
        if (report.time >= 1.0) {
            EXPECT_TRUE(report.attained) << "step " << report.timeIndex << "\n" << fit.warnings;
        }
    }
    EXPECT_GT(calibration.fitReports().back().judgedBins, 10u);
    // The tail grid reaches far beyond the grid's end, and the index's local
    // volatility rises along it at the last time.
    const std::vector<double>& tail = calibration.tailStrikes();
    ASSERT_FALSE(tail.empty());
    EXPECT_GT(tail.back(), 3.0 * top);
    const std::size_t last = calibration.tailLocalVol().size1() - 1;
    const auto tailVol = [&](double K) {
        const std::size_t j = static_cast<std::size_t>(std::lower_bound(tail.begin(), tail.end(), K) - tail.begin());
        return calibration.tailLocalVol()(last, j);
    };
    EXPECT_GT(tailVol(1.5 * top), tailVol(top) + 0.01);
}

// The basket of the index smile in support/BasketOwnSmile.h, at the base
// correlation of that smile: g = 1 everywhere reaches it, halfway inside the
// default bounds [0, 1.5] (correlations from 0.25 to 1).
Basket basketOfItsOwnSmile() {
    Basket b = flatBasket(3, TessrinTest::kBasketOwnSmileCorrelation);
    b.sigmas = TessrinTest::kBasketOwnSmileSigmas;
    b.weights = TessrinTest::kBasketOwnSmileWeights;
    return b;
}

// That smile fitted at every default on 50,000 paths over five years: no
// step may report a miss, and each step's root mean square miss stays within
// half a point. From three years on several per cent of the paths lie beyond
// twice the spot, the strike grid's end, where the index's local volatility
// keeps rising (6 % of the paths at four years, 7 % at five); held to the
// local volatility of the grid's end, the top bin asked for less than its
// paths need, and the fit missed there at 21 of its 66 steps from three
// years on, by 4 to 10 points, the model above its target, with a root mean
// square miss growing to 2 points.
TEST(LocalCorrelationCalibrationVerdict, TheBasketsOwnRisingRightWingIsAttainedAtEveryStep) {
    const Basket b = basketOfItsOwnSmile();
    const Surface index = TessrinTest::basketOwnSmile("IDX", kVal);
    // The smile's first expiry starts at the basket's volatility at the spot.
    const ptime oneMonth = DayCounter(DayCounter::Act365Fixed).date(kVal, 1.0 / 12.0);
    EXPECT_NEAR(index->calcImpliedVol(kVal, oneMonth, 1.0), basketVolatility(b, TessrinTest::kBasketOwnSmileCorrelation), 0.002);
    const DefaultFit fit = fitAtDefaults(b, index, 50000, 5.0, 1);
    const Calibration& calibration = *fit.calibration;
    ASSERT_EQ(calibration.fitReports().size(), calibration.fittedSteps());
    ASSERT_GE(calibration.fitReports().size(), 58u);
    for (const Calibration::FitReport& report : calibration.fitReports()) {
        EXPECT_TRUE(report.attained) << "step " << report.timeIndex << " (t = " << report.time << ") misses "
                                     << report.worstMiss << " at strike " << report.worstMissStrike << "\n"
                                     << fit.warnings;
        EXPECT_LT(report.calibrationError, 0.5) << "step " << report.timeIndex;
    }
    EXPECT_TRUE(calibration.attained());
    EXPECT_EQ(fit.warnings, "");
}

// Four names at 30 % and an index flat at 31 %, two years out: correlation
// one gives exactly 30 %, so the index is out of reach by a point at every
// strike and time. Its paths spread far in two years, yet every step
// reports the miss, says that it is out of the model's reach, and never
// blames the bounds.
TEST(LocalCorrelationCalibrationVerdict, ALongDatedIndexOutOfReachByAPointIsReportedAtEveryStep) {
    Basket b = flatBasket(4, 0.4);
    b.sigmas.assign(4, 0.3);
    const DefaultFit fit = fitAtDefaults(b, indexSmile(0.31, -0.3, 0.0), 10000, 2.0, 1);
    const Calibration& calibration = *fit.calibration;
    ASSERT_EQ(calibration.fitReports().size(), calibration.fittedSteps());
    ASSERT_GE(calibration.fitReports().size(), 22u);
    for (const Calibration::FitReport& report : calibration.fitReports()) {
        EXPECT_FALSE(report.attained) << "step " << report.timeIndex;
        EXPECT_TRUE(report.outOfReach) << "step " << report.timeIndex;
        EXPECT_EQ(report.boundBins, 0u) << "step " << report.timeIndex;
        EXPECT_LT(report.worstMiss, -0.9) << "step " << report.timeIndex;
        EXPECT_LT(report.stepMiss, -report.stepMissThreshold) << "step " << report.timeIndex;
    }
    EXPECT_EQ(fit.warnings.find("keep the fit from its target"), std::string::npos) << fit.warnings;
}

// The same names under an index at 31.5 % over one year, a miss of one and
// a half points that the programme within the model's own limits shares:
// correlation one is as far as any correlation goes, so the bounds are
// never to blame, at whatever margin the step is found.
TEST(LocalCorrelationCalibrationVerdict, AMarginalMissBeyondTheModelsReachNeverBlamesTheBounds) {
    Basket b = flatBasket(4, 0.4);
    b.sigmas.assign(4, 0.3);
    for (std::uint64_t seed : {1u, 2u}) {
        const DefaultFit fit = fitAtDefaults(b, indexSmile(0.315, -0.3, 0.0), 4000, 1.0, seed);
        std::size_t missed = 0;
        for (const Calibration::FitReport& report : fit.calibration->fitReports()) {
            if (report.attained) continue;
            ++missed;
            EXPECT_TRUE(report.outOfReach) << seed << " step " << report.timeIndex;
            EXPECT_EQ(report.boundBins, 0u) << seed << " step " << report.timeIndex;
        }
        EXPECT_GT(missed, 0u) << seed;
        EXPECT_EQ(fit.warnings.find("keep the fit from its target"), std::string::npos) << seed << "\n"
                                                                                         << fit.warnings;
    }
}

// Two names at 20 and 30 % weighted equally.
Basket twoNames(double rho) {
    Basket b = flatBasket(2, rho);
    b.sigmas = {0.2, 0.3};
    return b;
}

// The at-the-money implied volatility of the index values, undiscounted,
// with forward and strike 100.
double atTheMoneyVolatility(const std::vector<double>& values, double T) {
    const double price = TessrinTest::monteCarloCallPrice(values, 100.0).first;
    return Zureduzad::Finance::BlackScholes::calcImpliedVol(price, 100.0, T, 1.0, 100.0,
                                                            Zureduzad::Finance::OptionType::Call, 1e-10);
}

// A reachable index: the two names simulated from a base correlation of 0.3
// under a flat index at the volatility of correlation 0.6 (21.9 %), one
// year at 10,000 paths. The default fit's model meets the index's local
// volatility at the money within half a point at every step after the
// first three fitted ones, and, simulated afresh (100,000 paths, whose
// at-the-money volatility has a standard error of about 1.5 x 21.9 % /
// sqrt(100,000) = 0.1 points), reprices the index at the money within half
// a point at three, six and twelve months. Shifting every step's target by
// four times the implied-variance defect of the fit's own paths makes the
// model fit that noise: it swings from step to step, misses the index by
// more than half a point at the money, and the verdict, which judges the
// model against the index itself, reports it.
TEST(LocalCorrelationCalibrationVerdict, TheDefaultFitRepricesItsIndexAndAShiftedTargetIsReported) {
    const Basket b = twoNames(0.3);
    const double atm = basketVolatility(b, 0.6);
    const Surface index = indexSmile(atm, -0.3, 0.0);
    const DefaultFit fit = fitAtDefaults(b, index, 10000, 1.0, 1);
    expectAttainedWithinHalfAPointAtTheMoney(fit);
    const Calibration& calibration = *fit.calibration;
    EXPECT_LT(worstFreshModelMiss(calibration, b, 1.0), 0.5);
    for (const double months : {3.0, 6.0, 12.0}) {
        const double T = months / 12.0;
        const std::vector<double> values = fittedIndexValues(calibration.fittedModel(), b, T, 12, 7, 100000);
        EXPECT_NEAR(atTheMoneyVolatility(values, T), atm, 0.005) << months << " months";
    }

    Calibration::Parameters shifted;
    shifted.defectWeight = 4.0;
    shifted.maxDefectAveraging = 1.0;
    shifted.defectAtTheStep = false;
    const DefaultFit swinging = fitAtDefaults(b, index, 10000, 1.0, 1, shifted);
    EXPECT_FALSE(swinging.calibration->attained());
    double worst = 0.0;
    for (const Calibration::FitReport& report : swinging.calibration->fitReports())
        worst = std::max(worst, std::fabs(report.atTheMoneyMiss));
    EXPECT_GT(worst, 0.5);
    EXPECT_GT(worstFreshModelMiss(*swinging.calibration, b, 1.0), 0.5);
    EXPECT_NE(swinging.warnings.find("misses its target index local volatility"), std::string::npos);
}

// The undiscounted call on w0 S0 + w1 S1, two lognormal names at 100 without
// drift at volatilities s0, s1 and correlation rho, integrated exactly over
// the first name's Gaussian driver z: given z, the second name is lognormal,
// and the call is w1 times a Black call on it at strike (K - w0 S0) / w1, or
// its forward less that strike where that is not positive (trapezoid on
// [-9, 9], 2,401 nodes).
double twoNameBasketCall(double s0, double s1, double w0, double w1, double rho, double K, double T) {
    const auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    const double root = std::sqrt(T), v = s1 * root * std::sqrt(1.0 - rho * rho);
    const std::size_t n = 2401;
    const double h = 18.0 / static_cast<double>(n - 1);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double z = -9.0 + h * static_cast<double>(i);
        const double S0 = 100.0 * std::exp(-0.5 * s0 * s0 * T + s0 * root * z);
        const double F1 = 100.0 * std::exp(-0.5 * s1 * s1 * T + s1 * root * rho * z + 0.5 * v * v);
        const double strike = (K - w0 * S0) / w1;
        double call = w0 * S0 + w1 * F1 - K;
        if (strike > 0.0) {
            const double d1 = std::log(F1 / strike) / v + 0.5 * v;
            call = w1 * (F1 * N(d1) - strike * N(d1 - v));
        }
        sum += (i == 0 || i + 1 == n ? 0.5 : 1.0) * call * std::exp(-0.5 * z * z);
    }
    return sum * h / std::sqrt(2.0 * M_PI);
}

// The two names at 12 and 55 % of support/BasketOwnSmile.h, under their own
// index smile at correlation 0.4, fitted from a base correlation of 0.3 one
// year out at 10,000 paths. Their smile is held first to the exact basket:
// at the money within 0.05 points at one to twelve months (the quadrature
// above; at a month it is about the volatility of the lognormal sum,
// sqrt(0.25 x 0.12^2 + 0.25 x 0.55^2 + 2 x 0.25 x 0.4 x 0.12 x 0.55) =
// 30.40 %, where correlation 0.3 gives 29.85 %). The default fit then meets
// the index's local volatility at the money within half a point at every
// step after the first three fitted ones, attains every step, and, simulated
// afresh on 200,000 paths (a standard error of about 0.11 points), reprices
// the index at the money within 0.4 points at three, six, nine and twelve
// months: a model left at the base correlation misses by 0.5 or more.
TEST(LocalCorrelationCalibrationVerdict, TwoDistantNamesFittedAwayFromTheirCorrelationRepriceTheirOwnSmile) {
    Basket b = flatBasket(2, 0.3);
    b.sigmas = TessrinTest::kTwoNameBasketSigmas;
    b.weights = TessrinTest::kTwoNameBasketWeights;
    const double truth = TessrinTest::kTwoNameBasketCorrelation;
    const Surface index = TessrinTest::twoNameBasketOwnSmile("IDX", kVal);
    const DayCounter act365(DayCounter::Act365Fixed);
    const auto atTheMoney = [&](double T) { return index->calcImpliedVol(kVal, act365.date(kVal, T), 1.0); };
    const auto exact = [&](double T, double rho) {
        const double price = twoNameBasketCall(b.sigmas[0], b.sigmas[1], b.weights[0], b.weights[1], rho, 100.0, T);
        return Zureduzad::Finance::BlackScholes::calcImpliedVol(price, 100.0, T, 1.0, 100.0,
                                                                Zureduzad::Finance::OptionType::Call, 1e-12);
    };
    EXPECT_NEAR(exact(1.0 / 12.0, truth), basketVolatility(b, truth), 0.001);
    for (const double months : {1.0, 3.0, 6.0, 12.0}) {
        const double T = months / 12.0;
        EXPECT_NEAR(atTheMoney(T), exact(T, truth), 0.0005) << months << " months";
        EXPECT_GT(atTheMoney(T) - exact(T, 0.3), 0.005) << months << " months";
    }

    const DefaultFit fit = fitAtDefaults(b, index, 10000, 1.0, 1);
    expectAttainedWithinHalfAPointAtTheMoney(fit);
    const Calibration& calibration = *fit.calibration;
    EXPECT_LT(worstFreshModelMiss(calibration, b, 1.0), 0.5);
    for (const double months : {3.0, 6.0, 9.0, 12.0}) {
        const double T = months / 12.0;
        const std::vector<double> values = fittedIndexValues(calibration.fittedModel(), b, T, 12, 7, 200000);
        EXPECT_NEAR(atTheMoneyVolatility(values, T), atTheMoney(T), 0.004) << months << " months";
    }
}

// An index below what correlation -1 gives: the two names under a flat
// index at 3 %, where correlation -1 leaves |0.5 x 20 % - 0.5 x 30 %| = 5 %
// at the money. Every step misses, and every missed bin is blamed on the
// model's reach, never on the bounds: the warning does not claim that the
// programme within the model's limits reaches the index.
TEST(LocalCorrelationCalibrationVerdict, AnIndexBelowCorrelationMinusOneIsBlamedOnTheModelsReach) {
    EXPECT_NEAR(basketVolatility(twoNames(0.3), -1.0), 0.05, 1e-15);
    const DefaultFit fit = fitAtDefaults(twoNames(0.3), indexSmile(0.03, -0.3, 0.0), 10000, 0.5, 1);
    const std::vector<Calibration::FitReport>& reports = fit.calibration->fitReports();
    ASSERT_GT(reports.size(), 4u);
    for (const Calibration::FitReport& report : reports) {
        EXPECT_FALSE(report.attained) << "step " << report.timeIndex;
        EXPECT_TRUE(report.outOfReach) << "step " << report.timeIndex;
        EXPECT_EQ(report.boundBins, 0u) << "step " << report.timeIndex;
        EXPECT_EQ(report.withinReachBins, 0u) << "step " << report.timeIndex;
        EXPECT_GT(report.worstMiss, 1.5) << "step " << report.timeIndex;
    }
    EXPECT_EQ(fit.warnings.find("reaches it"), std::string::npos) << fit.warnings;
    EXPECT_NE(fit.warnings.find("the index smile is out of the model's reach there"), std::string::npos)
        << fit.warnings;
}

// A calibration that drops the processes the path generator hands it, so
// that it reads every variance as stored.
class StoredVariancesCalibration : public Calibration {
public:
    using Calibration::Calibration;
    void setScenarioProcesses(
        const std::vector<std::shared_ptr<const Zureduzad::Finance::PathGeneration::DiscretizedProcess> >&) override {}
};

// How a fit learns its constituents' processes: the host hands them, the
// path generator alone does, or nobody (the variances as stored).
enum class Reading { handed, fromScenario, asStored };

// Two names at 25 % under local volatility (Buehler processes of an SSVI
// smile of skew -0.7 and curvature 0.5) and an index under the same smile at
// the volatility of correlation 0.95: reachable, 0.3 points below what
// correlation one gives at the money. The names' states hold the variance of
// the step that reached the point, low where a name has just fallen (the
// skew is steepest in the first steps); read as it stands, the index seems
// to need correlations above one there, the fit misses by several points
// and its root mean square miss is some ten times that of a reachable
// smile. Read at the point, the variance of the step to come, every fit
// attains its target within its noise, whether the host hands the processes
// or the path generator alone does.
DefaultFit fitLocalVolNames(const Basket& b, const Surface& index, Reading reading, std::size_t paths, double T,
                            std::uint64_t seed) {
    Calibration::Parameters params;
    params.seed = seed;
    std::vector<Surface> surfaces;
    std::vector<Calibration::LocalVolProcess> processes;
    Scenario scenario;
    scenario.name = "base";
    for (std::size_t i = 0; i < b.spots.size(); ++i) {
        surfaces.push_back(ssviSurface("VOL" + std::to_string(i), b.sigmas[i], -0.7, 0.5));
        auto process = std::make_shared<Zureduzad::Finance::PathGeneration::DiscretizedBuehlerLocalVolProcess>(
            std::make_shared<const Zureduzad::Finance::BuehlerLocalVolParameters>(kVal, surfaces.back(), 0.0, 0.0), i,
            "UDL" + std::to_string(i), 1, true);
        processes.push_back(process);
        scenario.processes.push_back(process);
    }
    DefaultFit fit;
    if (reading == Reading::asStored)
        fit.calibration = std::make_shared<StoredVariancesCalibration>(kVal, act365(), "INDEX", b.names(), b.weights,
                                                                       false, 0.0, index, surfaces, params,
                                                                       b.correlation, b.spots, paths);
    else
        fit.calibration = std::make_shared<Calibration>(kVal, act365(), "INDEX", b.names(), b.weights, false, 0.0,
                                                        index, surfaces, params, b.correlation, b.spots, paths);
    if (reading == Reading::handed) fit.calibration->setConstituentProcesses(processes);
    scenario.rng = fit.calibration->generator();
    PathGeneratorParameter param;
    param.numberOfSimulations = paths;
    param.maxNumThreads = 2;
    param.numberOfTimeStepsPerYear = 12;
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    std::vector<double> means;
    Matrix moments;
    PathGenerator({scenario}, {0.0, T}, param)
        .evaluate(means, moments, {std::shared_ptr<PricingFunction>(fit.calibration)});
    fit.warnings = log.text();
    return fit;
}

std::vector<double> valuesOf(const Matrix& m) { return std::vector<double>(m.data().begin(), m.data().end()); }

TEST(LocalCorrelationCalibrationVerdict, SkewedLocalVolatilityNamesAreFittedOnTheVarianceOfTheComingStep) {
    Basket b = flatBasket(2, 0.4);
    b.sigmas = {0.25, 0.25};
    const Surface index = ssviSurface("IDX", basketVolatility(b, 0.95), -0.7, 0.5);
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        const DefaultFit fit = fitLocalVolNames(b, index, Reading::fromScenario, 10000, 1.0, seed);
        EXPECT_TRUE(fit.calibration->attained()) << "seed " << seed << "\n" << fit.warnings;
        EXPECT_LT(meanCalibrationError(*fit.calibration), 0.1) << "seed " << seed;
        if (seed > 1) continue;
        const DefaultFit asStored = fitLocalVolNames(b, index, Reading::asStored, 10000, 1.0, seed);
        EXPECT_FALSE(asStored.calibration->attained());
        EXPECT_GT(meanCalibrationError(*asStored.calibration), 0.3);
    }
}

// The fit reads each constituent's process whether or not the host hands
// it: local-volatility names are fitted to the bit alike either way (and
// otherwise than read as stored), constant-volatility names exactly as read
// as stored.
TEST(LocalCorrelationCalibrationStep, ConstituentProcessesAreReadWithoutBeingHanded) {
    Basket b = flatBasket(2, 0.4);
    b.sigmas = {0.25, 0.25};
    const Surface index = ssviSurface("IDX", basketVolatility(b, 0.9), -0.7, 0.5);
    const DefaultFit handed = fitLocalVolNames(b, index, Reading::handed, 2000, 0.5, 3);
    const DefaultFit fromScenario = fitLocalVolNames(b, index, Reading::fromScenario, 2000, 0.5, 3);
    const DefaultFit asStored = fitLocalVolNames(b, index, Reading::asStored, 2000, 0.5, 3);
    const std::vector<Matrix>& g = handed.calibration->gByStep();
    ASSERT_EQ(g.size(), fromScenario.calibration->gByStep().size());
    ASSERT_GE(g.size(), 7u);
    for (std::size_t k = 2; k < g.size(); ++k) {
        EXPECT_EQ(valuesOf(g[k]), valuesOf(fromScenario.calibration->gByStep()[k])) << k;
        EXPECT_EQ(handed.calibration->fitReports()[k - 2].calibrationError,
                  fromScenario.calibration->fitReports()[k - 2].calibrationError)
            << k;
    }
    EXPECT_NE(valuesOf(g.back()), valuesOf(asStored.calibration->gByStep().back()));

    Basket flat = threeNames();
    const Surface flatIndex = flatSurface("IDX", 100.0, 0.17);
    const auto read = makeCalibration(flat, flatIndex, smallGrids(), 500);
    const auto stored = std::make_shared<StoredVariancesCalibration>(kVal, act365(), "INDEX", flat.names(),
                                                                     flat.weights, false, 0.0, flatIndex,
                                                                     flat.surfaces(), smallGrids(), flat.correlation,
                                                                     flat.spots, 500);
    simulate(read, flat, 500, 0.5, 12);
    simulate(stored, flat, 500, 0.5, 12);
    for (std::size_t k = 2; k < read->gByStep().size(); ++k)
        EXPECT_EQ(valuesOf(read->gByStep()[k]), valuesOf(stored->gByStep()[k])) << k;

    // A scenario of other processes than one per constituent is refused at
    // the step, the step undone.
    DirectRun refused;
    refused.start();
    refused.calibration->setScenarioProcesses({skewedLocalVolName(0.2, kSmallTimes)});
    EXPECT_RAISES_STARTING(refused.step(1), "Exception Error: the scenario of the calibration has 1 processes for 3 "
                                            "constituents");
    EXPECT_EQ(refused.calibration->lastTimeIndex(), 0);
}

// Independent fits of reachable smiles (their seeds differ) at 3 and 10
// constituents, each repriced on fresh paths: averaged over the fits, the
// index calls from 80 to 120 are within the combined noise of fit and
// repricing, where the base correlation misses them. The fits attain their targets and settle
// positivity within each step: no warning at all at 3 constituents, none
// about indefinite matrices at 10.
struct ReachableFitCase {
    std::size_t constituents, fitPaths, repricingPaths;
    double rho;     // base correlation
    double atmVol;  // of the index, away from the base level sigma sqrt((1 + (n - 1) rho) / n)
};

class LocalCorrelationCalibrationDefaults : public testing::TestWithParam<ReachableFitCase> {};

TEST_P(LocalCorrelationCalibrationDefaults, IndependentFitsRepriceTheIndexSmileWithinTheirNoise) {
    const std::size_t n = GetParam().constituents, fitPaths = GetParam().fitPaths, fits = 3;
    const double rho = GetParam().rho, T = 0.5;
    const Basket b = flatBasket(n, rho);
    const Surface index = indexSmile(GetParam().atmVol, -0.3, 0.15);
    const ptime expiry = act365()->date(kVal, T);
    const std::vector<double> strikes{80.0, 90.0, 100.0, 110.0, 120.0};
    std::vector<double> miss(strikes.size(), 0.0), squares(strikes.size(), 0.0), noise(strikes.size(), 0.0);
    std::vector<double> market(strikes.size()), vega(strikes.size());
    for (std::size_t s = 0; s < strikes.size(); ++s) {
        const double vol = index->calcImpliedVol(kVal, expiry, strikes[s] / 100.0);
        using Zureduzad::Finance::BlackScholes::calcEuropeanPrice;
        market[s] = calcEuropeanPrice(strikes[s], T, 1.0, 100.0, vol, Zureduzad::Finance::OptionType::Call);
        vega[s] = (calcEuropeanPrice(strikes[s], T, 1.0, 100.0, vol + 1e-4, Zureduzad::Finance::OptionType::Call) -
                   market[s]) * 1e2;  // per volatility point
    }
    Matrix firstG;
    for (std::uint64_t seed = 1; seed <= fits; ++seed) {
        const DefaultFit fit = fitAtDefaults(b, index, fitPaths, T, seed);
        const auto model = fit.calibration->fittedModel();
        ASSERT_TRUE(model) << fit.warnings;
        EXPECT_TRUE(fit.calibration->attained()) << n << " constituents, seed " << seed << "\n" << fit.warnings;
        if (n == 3) {
            EXPECT_EQ(fit.warnings, "") << seed;
        } else {
            EXPECT_EQ(fit.warnings.find("indefinite"), std::string::npos) << seed << "\n" << fit.warnings;
        }
        // Other seeds, other paths, another fit.
        const Matrix& g = fit.calibration->gByStep().back();
        if (seed == 1) firstG = g;
        else EXPECT_NE(std::vector<double>(g.data().begin(), g.data().end()),
                       std::vector<double>(firstG.data().begin(), firstG.data().end()));

        const std::vector<double> values = fittedIndexValues(model, b, T, 12, 100 + seed, GetParam().repricingPaths);
        for (std::size_t s = 0; s < strikes.size(); ++s) {
            const auto [price, error] = TessrinTest::monteCarloCallPrice(values, strikes[s]);
            const double fitNoise = fitNoiseInPrice(vega[s], fitPaths);
            miss[s] += (price - market[s]) / fits;
            squares[s] += (price - market[s]) * (price - market[s]);
            noise[s] += fitNoise * fitNoise + error * error;
        }
    }
    // The index volatility at the base correlation: sigma^2 (1 + (n - 1) rho) / n.
    const double baseVol = 0.2 * std::sqrt((1.0 + (static_cast<double>(n) - 1.0) * rho) / static_cast<double>(n));
    for (std::size_t s = 0; s < strikes.size(); ++s) {
        // The noise of the mean of the fits: stated, or seen among the fits
        // if larger.
        const double spread = std::sqrt(std::max(squares[s] / fits - miss[s] * miss[s], 0.0) / (fits - 1.0));
        const double combined = std::max(std::sqrt(noise[s]) / fits, spread);
        EXPECT_NEAR(miss[s], 0.0, 4.0 * combined) << n << " constituents, strike " << strikes[s];
        if (strikes[s] >= 100.0) {  // the base correlation misses them by far
            const double basePrice = Zureduzad::Finance::BlackScholes::calcEuropeanPrice(
                strikes[s], T, 1.0, 100.0, baseVol, Zureduzad::Finance::OptionType::Call);
            EXPECT_GT(std::fabs(basePrice - market[s]), 5.0 * combined) << n << " constituents, strike " << strikes[s];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeAndTen, LocalCorrelationCalibrationDefaults,
                         testing::Values(ReachableFitCase{3, 10000, 40000, 0.3, 0.17},
                                         ReachableFitCase{10, 4000, 20000, 0.5, 0.13}),
                         [](const testing::TestParamInfo<ReachableFitCase>& info) {
                             return std::to_string(info.param.constituents) + "Constituents";
                         });

// ---------------------------------------------------------------------------
// Index term structures of flat smiles given by slices: the total variance
// has a kink at every slice expiry, so the step leaving an expiry must run at
// the index's forward variance after it, (w(t_2) - w(t_1)) / (t_2 - t_1),
// and not at a blend with the one before.

struct SliceTermCase {
    const char* name;
    std::vector<double> sigmas;  // of the constituents, equally weighted
    double rho;                  // base correlation
    std::vector<double> sliceTimes, sliceVols;  // at the money
    double skew = 0.0, eta = 0.0;               // an SSVI smile (gamma 0.5) where eta > 0; flat otherwise
};

// The slice dates (the days of the times under Act/365) as times.
std::vector<double> sliceDates(const SliceTermCase& c) {
    std::vector<double> times{0.0};
    for (double t : c.sliceTimes) times.push_back(act365()->yf(kVal, act365()->date(kVal, t)));
    return times;
}

// The index's total variance on flat smiles: sigma_1^2 t before the first
// slice, linear in time between slices.
double sliceTotalVariance(const SliceTermCase& c, double t) {
    const std::vector<double> times = sliceDates(c);
    double before = 0.0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double w = c.sliceVols[i - 1] * c.sliceVols[i - 1] * times[i];
        if (t <= times[i] + 1e-12) return before + (w - before) * (t - times[i - 1]) / (times[i] - times[i - 1]);
        before = w;
    }
    return before;
}

// The forward volatility of the step leaving each grid time, at every
// strike (the last time repeats the last step's): the index's own local
// volatility of each step on flat smiles.
Matrix forwardVolatilityPerStep(const SliceTermCase& c, const std::vector<double>& grid, std::size_t strikes) {
    Matrix vols(grid.size(), strikes);
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const std::size_t s = std::min(k, grid.size() - 2);
        const double v = (sliceTotalVariance(c, grid[s + 1]) - sliceTotalVariance(c, grid[s])) / (grid[s + 1] - grid[s]);
        for (std::size_t j = 0; j < strikes; ++j) vols(k, j) = std::sqrt(v);
    }
    return vols;
}

using TessrinTest::IndexAtDates;

// A slice case fitted as a user would: its names (equally weighted) under
// the index of its flat slices, 10,000 paths at 12 steps a year on `dates`
// (seed 1); the WARNING records of the fit kept.
struct SliceFit {
    Basket basket;
    std::vector<ptime> expiries;
    std::shared_ptr<Calibration> calibration;
    std::string warnings;
};

SliceFit fitSlices(const SliceTermCase& c, const std::vector<double>& dates) {
    SliceFit fit;
    fit.basket = flatBasket(c.sigmas.size(), c.rho);
    fit.basket.sigmas = c.sigmas;
    auto curve = std::make_shared<EquityForwardCurve>(kVal, 100.0, nullptr, nullptr, nullptr, nullptr, false);
    for (double t : c.sliceTimes) fit.expiries.push_back(act365()->date(kVal, t));
    const Surface index =
        c.eta > 0.0 ? std::make_shared<VolatilitySurface>("IDX", kVal, curve, DayCounter::Act365Fixed, fit.expiries,
                                                          c.sliceVols, c.skew, c.eta, 0.5)
                    : std::make_shared<VolatilitySurface>("IDX", kVal, curve, DayCounter::Act365Fixed, fit.expiries,
                                                          c.sliceVols);
    Calibration::Parameters params;
    params.seed = 1;
    fit.calibration = makeCalibration(fit.basket, index, params, 10000);
    TessrinTest::LogCapture warnings(Zureduzad::WARNING);
    simulateOn(fit.calibration, fit.basket, 10000, dates, 12, 2);
    fit.warnings = warnings.text();
    return fit;
}

class LocalCorrelationCalibrationSlices : public testing::TestWithParam<SliceTermCase> {};

// Fitted at 10,000 paths and 12 steps a year with the slice expiries as
// dates: the fitted model's own index local volatility at the money on every
// step leaving a slice expiry is within half a point of the forward
// volatility after the expiry (measured on 100,000 fresh paths of the model),
// and the at-the-money index calls on every slice, repriced on 100,000 fresh
// paths on the fit's grid, are within half a point of the slices'
// volatilities: two names at 35 % whose base correlation puts the first two
// steps (not fitted) 8.5 points below the first slice, and three names under
// a falling and under a rising term structure. Read at the time nodes, the
// step after three months of the two names aimed at 26.5 % where the forward
// volatility is 18.1 %, and the six-month call repriced 0.7 points high.
TEST_P(LocalCorrelationCalibrationSlices, StepsLeavingAnExpiryRunAtTheForwardVariance) {
    const SliceTermCase& c = GetParam();
    const std::vector<double> dates = sliceDates(c);
    const SliceFit fit = fitSlices(c, dates);
    const Basket& b = fit.basket;
    const auto& calibration = fit.calibration;
    ASSERT_TRUE(calibration->fittedModel());
    // Every step attains its target and the first slice is reached at the
    // money; the two names' three-month options at 90 and 95 %, which start
    // 8.5 points below the slice, stay 0.6 and 0.55 points low, beyond the
    // half point of their band, and the slices' verdict names them.
    EXPECT_TRUE(std::all_of(calibration->fitReports().begin(), calibration->fitReports().end(),
                            [](const Calibration::FitReport& r) { return r.attained; }))
        << fit.warnings;
    EXPECT_TRUE(calibration->startReport().reached);
    EXPECT_EQ(calibration->attained(), std::string(c.name) != "TwoNamesFalling") << fit.warnings;

    const auto model = calibration->fittedModel();
    const std::vector<double>& grid = model->timeGrid.getGridPoints();
    const Matrix expected = forwardVolatilityPerStep(c, grid, calibration->strikeGrid().size());
    auto measure = std::make_shared<TessrinTest::LocalCorrelationModelAtTheMoney>(
        model, b.weights, 100.0, calibration->strikeGrid().getGridPoints(), expected);
    runFittedModelOn(model, b, dates, 12, 11, 100000, measure);
    ASSERT_EQ(measure->times().size(), grid.size());
    for (std::size_t i = 1; i + 1 < dates.size(); ++i) {
        const std::size_t k = std::lower_bound(grid.begin(), grid.end(), dates[i] - 1e-9) - grid.begin();
        ASSERT_LT(k + 1, grid.size());
        EXPECT_NEAR(grid[k], dates[i], 1e-9);
        // What the step aims at: the forward volatility at every strike.
        for (std::size_t j = 0; j < expected.size2(); j += 50)
            EXPECT_NEAR(calibration->indexLocalVol()(k, j), expected(k, j), 1e-6) << dates[i] << " strike " << j;
        EXPECT_GT(measure->pathsInWindow()[k], 2000u) << "the step leaving " << dates[i];
        EXPECT_LT(std::fabs(measure->misses()[k]), 0.5) << "the step leaving " << dates[i];
    }
    // The same grid as the fit's, the index read on every slice expiry.
    auto atDates = std::make_shared<IndexAtDates>(b.weights);
    runFittedModelOn(model, b, dates, 12, 20, 100000, atDates);
    ASSERT_EQ(atDates->levels().size(), dates.size() - 1);
    for (std::size_t i = 1; i < dates.size(); ++i) {
        const double T = dates[i];
        const auto [price, error] = TessrinTest::monteCarloCallPrice(atDates->levels()[i - 1], 100.0);
        using Zureduzad::Finance::BlackScholes::calcEuropeanPrice;
        const double target = calcEuropeanPrice(100.0, T, 1.0, 100.0, c.sliceVols[i - 1], Zureduzad::Finance::OptionType::Call);
        const double vega = (calcEuropeanPrice(100.0, T, 1.0, 100.0, c.sliceVols[i - 1] + 1e-4, Zureduzad::Finance::OptionType::Call) - target) * 1e2;
        EXPECT_LT(std::fabs(price - target) / vega, 0.5) << "the call expiring at " << T << ", error " << error / vega;
    }
}

INSTANTIATE_TEST_SUITE_P(
    TermStructures, LocalCorrelationCalibrationSlices,
    testing::Values(SliceTermCase{"TwoNamesFalling", {0.35, 0.35}, -0.1, {0.25, 0.5, 1.0}, {0.32, 0.26, 0.24}},
                    SliceTermCase{"ThreeNamesFalling", {0.35, 0.35, 0.35}, 0.2, {0.1, 0.25, 0.5, 1.0},
                                  {0.24, 0.22, 0.205, 0.19}},
                    SliceTermCase{"ThreeNamesRising", {0.3, 0.25, 0.2}, 0.18, {0.25, 0.5, 1.0}, {0.17, 0.19, 0.2}}),
    [](const testing::TestParamInfo<SliceTermCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The fitted model is a function of time: each fitted step's correlation
// holds over the time it covers, so that a grid other than the fit's reads
// the model that was fitted. Priced through LocalVolMonteCarloPricer (flat
// surfaces, no rates: the law of the fit's lognormal names) at its default
// steps and at 12 and 200 steps a year on the dates {0, T} of a European,
// the index's at-the-money calls at every slice and a worst-of put at the
// last agree with the same model on the fit's own grid within half a point
// of the index's volatility and three standard errors of the difference.
// Read linearly in time between the fit's grid times, the model ran up to 2
// points off at the first slices (3 at a one-month slice).

// A price and its standard error.
struct Estimate {
    double value, error;
};

// The put max(K - x, 0) on values x, one per path.
Estimate monteCarloPut(const std::vector<double>& values, double strike) {
    std::vector<double> mirrored(values.size());
    for (std::size_t p = 0; p < values.size(); ++p) mirrored[p] = -values[p];
    const auto [price, error] = TessrinTest::monteCarloCallPrice(mirrored, -strike);
    return {price, error};
}

// Paid at expiry T on the basket `aggregation` of the names: the call at
// `strike` (payoff x - K above K) or the put (K - x below K).
std::shared_ptr<const Zureduzad::Finance::RainbowSpecification> europeanOn(
    const std::shared_ptr<Zureduzad::Finance::RainbowUnderlyingSpec>& aggregation, const ptime& expiry, double strike,
    bool call) {
    using namespace Zureduzad::Finance;
    constexpr double max = std::numeric_limits<double>::max();
    auto payoff = std::make_shared<Zureduzad::Numerics::Functions::GridFunction1D>(
        Grid1D(std::vector<double>{strike - 1.0, strike}), std::vector<double>{call ? -1.0 : 1.0, 0.0},
        Zureduzad::Numerics::Interpolation::LINEAR, Zureduzad::Numerics::Extrapolation::LINEAR);
    auto barrier = std::make_shared<RainbowBarrierSpec>(expiry, expiry, std::vector<ptime>(), call ? strike : -max,
                                                        call ? max : strike, 0, RainbowBarrierSpec::Activations(), true,
                                                        payoff, nullptr, expiry, ptime(), 0.0);
    return std::make_shared<RainbowSpecification>("EUR-ON-BASKET", "ISS", "SENIOR_UNSECURED", "EUR", expiry,
                                                  RainbowSpecification::Barriers{barrier},
                                                  RainbowSpecification::Underlyings{aggregation});
}

// The product priced by LocalVolMonteCarloPricer under the fitted model;
// stepsPerYear 0 keeps the pricer's default.
Estimate pricedThroughThePricer(const std::shared_ptr<const Zureduzad::Finance::RainbowSpecification>& spec,
                                const Basket& b,
                                const std::shared_ptr<Zureduzad::Finance::CorrelationModelLocalPairwise>& model,
                                std::uint64_t stepsPerYear, std::size_t paths, std::uint64_t seed) {
    using namespace Zureduzad::Finance;
    MonteCarloPricingParameter param;
    param.mcParam.numberOfSimulations = paths;
    param.mcParam.maxNumThreads = 2;
    param.mcParam.rngSeed = seed;
    if (stepsPerYear > 0) param.mcParam.numberOfTimeStepsPerYear = stepsPerYear;
    const std::size_t n = b.spots.size();
    PricingResults results;
    LocalVolMonteCarloPricer::price(results, kVal, spec, b.surfaces(), std::vector<double>(n, 0.0),
                                    LocalVolMonteCarloPricer::Surfaces(n, nullptr),
                                    std::make_shared<DiscountCurve>("DSC", kVal, 0.0, DayCounter::Act365Fixed), model,
                                    PricingRequest(), param);
    return {results.getPrice(), results.getPriceStdError()};
}

struct FittedGridCase {
    SliceTermCase slices;
    double worstStrike;  // of the worst-of put at the last slice
};

class LocalCorrelationFittedModelOnOtherGrids : public testing::TestWithParam<FittedGridCase> {};

TEST_P(LocalCorrelationFittedModelOnOtherGrids, RepricesAsOnTheFitsOwnGrid) {
    using Zureduzad::Finance::BlackScholes::calcEuropeanPrice;
    using Zureduzad::Finance::OptionType;
    using Zureduzad::Finance::RainbowUnderlyingSpec;
    const FittedGridCase& fc = GetParam();
    const SliceTermCase& c = fc.slices;
    const std::vector<double> dates = sliceDates(c);
    const SliceFit fit = fitSlices(c, dates);
    const Basket& b = fit.basket;
    const std::vector<ptime>& expiries = fit.expiries;
    const auto& calibration = fit.calibration;
    const auto model = calibration->fittedModel();
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->piecewiseConstantInTime);

    // The fit's own grid: the slice dates at 12 steps a year.
    // 40,000 paths through the pricer (20,000 at 200 steps a year, which
    // costs four times the default's): about 0.2 points of standard error at
    // the money.
    const std::size_t ownPaths = 100000;
    auto atDates = std::make_shared<IndexAtDates>(b.weights);
    runFittedModelOn(model, b, dates, 12, 5, ownPaths, atDates);
    auto worst = std::make_shared<IndexAtDates>(b.weights, true);
    runFittedModelOn(model, b, dates, 12, 6, ownPaths, worst);
    ASSERT_EQ(atDates->levels().size(), dates.size() - 1);

    const auto basket = std::make_shared<RainbowUnderlyingSpec>(
        b.names(), b.weights, std::vector<double>(), std::vector<double>(), std::vector<double>(b.spots.size(), 1.0),
        std::vector<double>(b.spots.size(), 1.0), std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(), 0.0, RainbowUnderlyingSpec::ReferenceValueType::None,
        RainbowUnderlyingSpec::TimeAggregationType::None, RainbowUnderlyingSpec::Dates(), 0.0,
        RainbowUnderlyingSpec::TimeAggregationType::None, RainbowUnderlyingSpec::Dates(),
        RainbowUnderlyingSpec::PastFixings(), RainbowUnderlyingSpec::AggregationType::Basket);
    const auto worstOf = RainbowUnderlyingSpec::createWorstOf(
        b.names(), std::vector<double>(b.spots.size(), 1.0), ptime(boost::posix_time::pos_infin),
        RainbowUnderlyingSpec::PastFixings());
    const auto within = [](const Estimate& priced, const Estimate& own, double vega, const std::string& what) {
        const double tolerance = 0.5 * vega + 3.0 * std::hypot(priced.error, own.error);
        EXPECT_LT(std::fabs(priced.value - own.value), tolerance)
            << what << ": " << (priced.value - own.value) / vega << " points off the fit's grid's price (errors "
            << priced.error / vega << " and " << own.error / vega << ")";
    };
    TessrinTest::LogCapture quiet(Zureduzad::ERROR);
    for (std::uint64_t steps : {std::uint64_t(0), std::uint64_t(12), std::uint64_t(200)}) {
        const std::string grid = steps == 0 ? "default steps" : std::to_string(steps) + " steps a year";
        const std::size_t paths = steps == 200 ? 20000 : 40000;
        for (std::size_t i = 1; i < dates.size(); ++i) {
            const double T = dates[i], vol = c.sliceVols[i - 1];
            // A point of volatility in price, at the money of the slice.
            const double vega = calcEuropeanPrice(100.0, T, 1.0, 100.0, vol + 0.005, OptionType::Call) -
                                calcEuropeanPrice(100.0, T, 1.0, 100.0, vol - 0.005, OptionType::Call);
            const auto [price, error] = TessrinTest::monteCarloCallPrice(atDates->levels()[i - 1], 100.0);
            within(pricedThroughThePricer(europeanOn(basket, expiries[i - 1], 100.0, true), b, model, steps, paths, 11 + i),
                   Estimate{price, error}, vega, "the index call at " + std::to_string(T) + ", " + grid);
        }
        const double T = dates.back(), vol = c.sliceVols.back(), K = fc.worstStrike;
        const double vega = calcEuropeanPrice(K, T, 1.0, 100.0, vol + 0.005, OptionType::Put) -
                            calcEuropeanPrice(K, T, 1.0, 100.0, vol - 0.005, OptionType::Put);
        within(pricedThroughThePricer(europeanOn(worstOf, expiries.back(), K, false), b, model, steps, paths, 31),
               monteCarloPut(worst->levels().back(), K), vega, "the worst-of put at " + std::to_string(K) + ", " + grid);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FittedCases, LocalCorrelationFittedModelOnOtherGrids,
    testing::Values(
        FittedGridCase{{"TwoNamesFalling", {0.35, 0.35}, -0.1, {0.25, 0.5, 1.0}, {0.32, 0.26, 0.24}}, 96.2},
        FittedGridCase{{"ThreeNamesHumped", {0.2, 0.25, 0.3}, 0.3, {0.25, 0.5, 1.0, 1.5}, {0.16, 0.2, 0.2, 0.17}},
                       96.2},
        FittedGridCase{{"ThreeNamesMonthly", {0.2, 0.25, 0.3}, 0.3, {1.0 / 12.0, 0.25, 0.5, 1.0}, {0.23, 0.17, 0.18, 0.19}},
                       92.0},
        FittedGridCase{{"TwoUnequalNamesRising", {0.2, 0.4}, 0.2, {0.25, 0.5, 1.0}, {0.2, 0.24, 0.26}}, 90.0}),
    [](const testing::TestParamInfo<FittedGridCase>& info) { return std::string(info.param.slices.name); });

// ---------------------------------------------------------------------------
// The first slice: the first two grid steps run at the base correlation and
// the first fitted steps make up what they missed only beyond the paths'
// noise, so a short first slice (a month at 12 steps a year: grid times 0,
// 0.009, 0.037 and the expiry, one fitted step before it) can be missed
// while every step attains its target. The verdict sets the model's
// at-the-money volatility to the slice's expiry against the slice's and
// reports the miss; a miss beyond half a point is not reached (a WARNING
// naming the expiry, the steps before it and the miss, attained() false).
// Held against the fitted model's at-the-money call repriced on 400,000
// fresh paths of the fit's grid, an independent figure: flat smiles, term
// structures and steep SSVI smiles. Judged on the fit's own paths, the steep
// short end read 1.04 +- 0.33 points, within half a point and three
// standard errors, and the verdict said reached; read where the paths that
// end at the money start each step, the model's local variance missed the
// skewed five names by a quarter of a point less than the repricing. The
// skewed five names lie 0.08 inside the bound, the others at least 0.12
// from it.

struct FirstSliceCase {
    SliceTermCase slices;
    bool reached;  // whether the fitted model reprices the first slice within half a point
};

class LocalCorrelationCalibrationFirstSlice : public testing::TestWithParam<FirstSliceCase> {};

// What the WARNING says of the steps before an expiry on the grid: the first
// two (or the one there is) at the base correlation, then the fitted ones,
// if any.
std::string stepsBefore(const std::vector<double>& grid, double expiry) {
    const std::size_t before = std::lower_bound(grid.begin(), grid.end(), expiry - 1e-10) - grid.begin();
    std::ostringstream text;
    if (before == 1)
        text << "its first grid step (to t = " << grid[1] << ") runs at the base correlation and ";
    else
        text << "its first two grid steps (to t = " << grid[2] << ") run at the base correlation and ";
    if (before <= 2)
        text << "no fitted step comes before the expiry;";
    else if (before == 3)
        text << "the fitted step before the expiry does not make up the difference;";
    else
        text << "the " << before - 2 << " fitted steps before the expiry do not make up the difference;";
    return text.str();
}

TEST_P(LocalCorrelationCalibrationFirstSlice, TheVerdictNamesAFirstSliceTheFitDoesNotReach) {
    using Zureduzad::Finance::BlackScholes::calcEuropeanPrice;
    using Zureduzad::Finance::OptionType;
    const FirstSliceCase& fc = GetParam();
    const SliceTermCase& c = fc.slices;
    const std::vector<double> dates = sliceDates(c);
    const SliceFit fit = fitSlices(c, dates);
    const auto& calibration = fit.calibration;
    const Calibration::StartReport& start = calibration->startReport();
    ASSERT_TRUE(start.judged);
    EXPECT_NEAR(start.sliceTime, dates[1], 1e-12);
    EXPECT_NEAR(start.time, dates[1], 1e-12);
    EXPECT_GT(start.pathsStandardError, 0.0);
    EXPECT_LT(start.pathsStandardError, 0.6);
    EXPECT_LT(std::fabs(start.pathsMiss - start.atTheMoneyMiss), 4.0 * start.pathsStandardError);

    auto atDates = std::make_shared<IndexAtDates>(fit.basket.weights);
    runFittedModelOn(calibration->fittedModel(), fit.basket, dates, 12, 9, 400000, atDates);
    const double T = dates[1], vol = c.sliceVols[0];
    const auto [price, error] = TessrinTest::monteCarloCallPrice(atDates->levels()[0], 100.0);
    const double target = calcEuropeanPrice(100.0, T, 1.0, 100.0, vol, OptionType::Call);
    const double vega = calcEuropeanPrice(100.0, T, 1.0, 100.0, vol + 0.005, OptionType::Call) -
                        calcEuropeanPrice(100.0, T, 1.0, 100.0, vol - 0.005, OptionType::Call);
    const double freshMiss = (price - target) / vega, freshError = error / vega;
    EXPECT_NEAR(start.atTheMoneyMiss, freshMiss, 0.05 + 3.0 * freshError)
        << "the paths' measure " << start.pathsMiss << " +- " << start.pathsStandardError;
    EXPECT_EQ(std::fabs(freshMiss) <= Calibration::kStartMissBound, fc.reached) << "fresh miss " << freshMiss;
    EXPECT_EQ(start.reached, fc.reached) << "miss " << start.atTheMoneyMiss << " (fresh " << freshMiss << " +- "
                                         << freshError << ")";
    const bool stepsAttained = std::all_of(calibration->fitReports().begin(), calibration->fitReports().end(),
                                           [](const Calibration::FitReport& r) { return r.attained; });
    const bool slicesReached = std::all_of(calibration->sliceReports().begin(), calibration->sliceReports().end(),
                                           [](const Calibration::SliceReport& r) { return r.reached; });
    EXPECT_EQ(calibration->attained(), start.reached && stepsAttained && slicesReached);
    const std::size_t warning = fit.warnings.find("does not reach the index's first slice");
    EXPECT_EQ(warning != std::string::npos, !start.reached) << fit.warnings;
    if (warning != std::string::npos) {
        std::ostringstream named, miss;
        named << "(expiry t = " << start.sliceTime << ")";
        miss << "misses the index's by " << start.atTheMoneyMiss << " volatility points";
        EXPECT_NE(fit.warnings.find(named.str(), warning), std::string::npos) << fit.warnings;
        EXPECT_NE(fit.warnings.find(miss.str(), warning), std::string::npos) << fit.warnings;
        EXPECT_NE(fit.warnings.find(stepsBefore(calibration->fittedModel()->timeGrid.getGridPoints(), dates[1]),
                                    warning),
                  std::string::npos)
            << fit.warnings;
    }
}

// A first slice beyond the simulation's last date is not judged, and the
// steps' verdicts alone make attained().
TEST(LocalCorrelationCalibrationFirstSliceBeyondTheDates, IsNotJudged) {
    const SliceTermCase c{"BeyondTheDates", {0.2, 0.25, 0.3}, 0.3, {1.0, 2.0}, {0.23, 0.19}};
    const SliceFit fit = fitSlices(c, {0.0, 0.25});
    const auto& calibration = fit.calibration;
    EXPECT_FALSE(calibration->startReport().judged);
    EXPECT_TRUE(calibration->startReport().reached);
    EXPECT_EQ(fit.warnings.find("first slice"), std::string::npos) << fit.warnings;
    const bool stepsAttained = std::all_of(calibration->fitReports().begin(), calibration->fitReports().end(),
                                           [](const Calibration::FitReport& r) { return r.attained; });
    EXPECT_TRUE(calibration->sliceReports().empty());
    EXPECT_EQ(calibration->attained(), stepsAttained);
}

// Repriced on 1,000,000 fresh paths of the fit's grid, the first slices miss
// by -0.84, -1.41, -1.28, -0.35, -0.02, -0.37, -2.59, -0.41, -1.10 and 0.02
// points, in order, the two-day and two-month ones aside (standard errors
// 0.03 to 0.04); on the 400,000 of the test those two miss by -2.59 and
// -2.96 (0.04 and 0.06), against a verdict of -2.64 and -2.93.
INSTANTIATE_TEST_SUITE_P(
    FirstSlices, LocalCorrelationCalibrationFirstSlice,
    testing::Values(
        // At the base correlation 0.3 the basket is at 18.4 %, 4.6 points
        // below the one-month slice at 23 %.
        FirstSliceCase{{"SteepShortEnd", {0.2, 0.25, 0.3}, 0.3, {1.0 / 12.0, 0.25, 0.5, 1.0}, {0.23, 0.17, 0.18, 0.19}},
                       false},
        FirstSliceCase{{"SteepShortEndFiveNames", {0.2, 0.225, 0.25, 0.275, 0.3}, 0.3, {1.0 / 12.0, 0.25, 0.5, 1.0},
                        {0.23, 0.17, 0.18, 0.19}},
                       false},
        FirstSliceCase{{"InvertedSteep", {0.2, 0.25, 0.3}, 0.3, {1.0 / 12.0, 0.25, 0.5, 1.0}, {0.235, 0.21, 0.2, 0.19}},
                       false},
        // 2.6 points above the basket at the base: made up within half a point.
        FirstSliceCase{{"Inverted", {0.2, 0.25, 0.3}, 0.3, {1.0 / 12.0, 0.25, 0.5, 1.0}, {0.21, 0.19, 0.18, 0.17}},
                       true},
        FirstSliceCase{{"FlatNearTheBasket", {0.2, 0.25, 0.3}, 0.3, {1.0 / 12.0, 0.25, 0.5, 1.0}, {0.185, 0.185, 0.19, 0.19}},
                       true},
        FirstSliceCase{{"FiveNamesFlat", {0.2, 0.225, 0.25, 0.275, 0.3}, 0.3, {1.0 / 12.0, 0.25, 0.5, 1.0},
                        {0.19, 0.19, 0.19, 0.19}},
                       true},
        // A first slice at 14 days: both unfitted steps lie before it, no
        // fitted one.
        FirstSliceCase{{"TwoWeeks", {0.2, 0.25, 0.3}, 0.3, {14.0 / 365.0, 0.25, 1.0}, {0.21, 0.19, 0.19}}, false},
        // At two days only the first step lies before the slice; at two
        // months three fitted steps do, and the slice is missed by 2.9.
        FirstSliceCase{{"TwoDays", {0.2, 0.25, 0.3}, 0.3, {2.0 / 365.0, 0.25, 1.0}, {0.21, 0.19, 0.19}}, false},
        FirstSliceCase{{"SteepTwoMonths", {0.2, 0.25, 0.3}, 0.3, {2.0 / 12.0, 0.5, 1.0}, {0.27, 0.19, 0.19}}, false},
        // Steep SSVI indices: what the skew does to the paths that end at
        // the money takes a quarter of a point or more off the at-the-money
        // volatility that the local variances read there would give.
        FirstSliceCase{{"SkewedFiveNames", {0.2, 0.25, 0.3, 0.35, 0.4}, 0.3, {2.0 / 12.0, 0.5, 1.0}, {0.24, 0.225, 0.22},
                        -0.6, 0.8},
                       true},
        FirstSliceCase{{"SkewedThreeNamesMonthly", {0.2, 0.25, 0.3}, 0.3, {1.0 / 12.0, 0.25, 1.0}, {0.21, 0.19, 0.185},
                        -0.7, 1.0},
                       false},
        // Three names at 35 % and 0.2 are at 23.9 % against a slice at 24 %.
        FirstSliceCase{{"ReachedAtTheBase", {0.35, 0.35, 0.35}, 0.2, {1.0 / 12.0, 0.25, 0.5, 1.0}, {0.24, 0.22, 0.205, 0.19}},
                       true}),
    [](const testing::TestParamInfo<FirstSliceCase>& info) { return std::string(info.param.slices.name); });

}  // namespace UniversalPairLocalCorrelationCalibrationFitTestUnit
}  // namespace
