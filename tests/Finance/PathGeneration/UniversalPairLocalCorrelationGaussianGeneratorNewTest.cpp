#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGeneratorNew.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/ErrorText.h"
#include "support/LognormalTestProcess.h"
#include "support/SampleCorrelation.h"
#include "support/TerminalPayoff.h"

namespace {
namespace UniversalPairLocalCorrelationGaussianGeneratorNewTestUnit {

using namespace Zureduzad::Finance::PathGeneration;
using Zureduzad::Finance::CorrelationModel;
using Zureduzad::Finance::CorrelationModelConstant;
using Zureduzad::Finance::CorrelationModelLocalPairwise;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using TessrinTest::LognormalTestProcess;
typedef UniversalPairLocalCorrelationGaussianGeneratorNew Generator;

Matrix filled(std::size_t n, double offDiagonal) {
    Matrix c(n, n, offDiagonal);
    for (std::size_t i = 0; i < n; ++i) c(i, i) = 1.0;
    return c;
}

// g(k, l) = 0.1 k + 0.01 l + 0.5 on three nodes.
Matrix rampFunction() {
    Matrix g(3, 3);
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t l = 0; l < 3; ++l) g(k, l) = 0.1 * k + 0.01 * l + 0.5;
    return g;
}

CorrelationModelLocalPairwise modelOf(const Matrix& base, const Matrix& worst, const std::vector<double>& scales) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < scales.size(); ++i) ids.push_back("S" + std::to_string(i));
    return CorrelationModelLocalPairwise(base, worst, ids, Grid1D(std::vector<double>{0.9, 1.0, 1.1}), scales);
}

StateAccess stateOf(const std::vector<double>& spots, std::size_t valuesPerConstituent = 1) {
    return [spots, valuesPerConstituent](std::vector<double>& out, std::size_t) {
        out.assign(spots.size() * valuesPerConstituent, 0.5);
        for (std::size_t i = 0; i < spots.size(); ++i) out[i * valuesPerConstituent] = spots[i];
    };
}

const Grid1D kSimulationGrid(std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0, 2.5});

// The function of each step is the blend at the step's start time: before
// the first point the first, after the last the last, halfway the average.
TEST(UniversalPairLocalCorrelationGaussianGeneratorNew, InterpolatesTheFunctionsInTimeAtTheStepStart) {
    CorrelationModelLocalPairwise model = modelOf(filled(2, 0.5), filled(2, 0.0), {1.0, 1.0});
    model.addLocalCorrelationFunction(0.5, Matrix(3, 3, 0.2));
    model.addLocalCorrelationFunction(1.5, Matrix(3, 3, 0.6));
    Generator gen(model, false, 1);
    gen.set(0, 1, kSimulationGrid, 1, nullptr);
    const double expected[] = {0.2, 0.2, 0.4, 0.6, 0.6};
    for (std::size_t k = 0; k < 5; ++k) {
        gen.setTime(k, stateOf({1.0, 1.0}));
        EXPECT_NEAR(gen.currentCorrelationFunction()(2, 1), expected[k], 1e-15) << k;
    }
    std::ostringstream address;
    address << &gen;
    // The last grid point starts no step; nor does anything before set().
    EXPECT_RAISES(gen.setTime(5, stateOf({1.0, 1.0})), "Exception Error invalid time index 5 6 " + address.str());
    Generator unset(model, false, 1);
    std::ostringstream unsetAddress;
    unsetAddress << &unset;
    EXPECT_RAISES(unset.setTime(0, stateOf({1.0, 1.0})),
                  "Exception Error invalid time index 0 0 " + unsetAddress.str());

    // One time point holds at every step.
    CorrelationModelLocalPairwise single = modelOf(filled(2, 0.5), filled(2, 0.0), {1.0, 1.0});
    single.addLocalCorrelationFunction(7.0, Matrix(3, 3, 0.3));
    Generator one(single, false, 1);
    one.set(0, 1, kSimulationGrid, 1, nullptr);
    for (std::size_t k = 0; k < 5; ++k) {
        one.setTime(k, stateOf({1.0, 1.0}));
        EXPECT_EQ(one.currentCorrelationFunction()(0, 2), 0.3);
    }
    // Without any function the first step fails.
    Generator none(modelOf(filled(2, 0.5), filled(2, 0.0), {1.0, 1.0}), false, 1);
    none.set(0, 1, kSimulationGrid, 1, nullptr);
    EXPECT_RAISES(none.setTime(0, stateOf({1.0, 1.0})), "Exception Error: interpolation on empty grid!");
}

// A model made step by step holds function k from its time point k to the
// next, the first before the grid, the last after it. A step reads the
// average of what it covers, weighted by the time each function holds of it;
// on the model's own grid (also off by rounding) it reads each function as it
// stands. Values a0..a3 at 0, 0.25, 0.5 and 1: the expected reads are the
// time averages worked out by hand.
TEST(UniversalPairLocalCorrelationGaussianGeneratorNew, AModelMadeStepByStepHoldsEachFunctionOverItsStep) {
    const double a[] = {0.9, 0.2, 0.7, 0.1};
    const std::vector<double> points{0.0, 0.25, 0.5, 1.0};
    CorrelationModelLocalPairwise model = modelOf(filled(2, 0.5), filled(2, 0.0), {1.0, 1.0});
    for (std::size_t k = 0; k < 4; ++k) model.addLocalCorrelationFunction(points[k], rampFunction() * a[k]);
    model.setPiecewiseConstantInTime(true);
    struct Case {
        const char* what;
        std::vector<double> grid;
        std::vector<double> expected;  // per step, the multiple of the ramp
    };
    const Case cases[] = {
        {"the model's own grid", {0.0, 0.25, 0.5, 1.0, 1.5}, {a[0], a[1], a[2], a[3]}},
        {"the model's grid off by rounding", {0.0, 0.25 + 1e-13, 0.5 - 1e-13, 1.0 + 1e-13}, {a[0], a[1], a[2]}},
        {"finer steps and steps across points",
         {0.0, 0.1, 0.2, 0.3, 0.75, 1.25},
         {a[0], a[0], (a[0] + a[1]) / 2.0, (0.2 * a[1] + 0.25 * a[2]) / 0.45, (a[2] + a[3]) / 2.0}},
        {"one step over all", {0.0, 2.0}, {(0.25 * a[0] + 0.25 * a[1] + 0.5 * a[2] + 1.0 * a[3]) / 2.0}},
        {"after the last point", {1.2, 1.7}, {a[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Generator gen(model, false, 1);
        gen.set(0, 1, Grid1D(c.grid), 1, nullptr);
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            gen.setTime(k, stateOf({1.0, 1.0}));
            const Matrix& g = gen.currentCorrelationFunction();
            for (std::size_t i = 0; i < 3; ++i)
                for (std::size_t j = 0; j < 3; ++j)
                    EXPECT_NEAR(g(i, j), rampFunction()(i, j) * c.expected[k], 1e-14) << k << " " << i << " " << j;
        }
    }
    // On the model's own grid each step reads its function bit for bit.
    Generator own(model, false, 1);
    own.set(0, 1, Grid1D(cases[0].grid), 1, nullptr);
    for (std::size_t k = 0; k < 4; ++k) {
        own.setTime(k, stateOf({1.0, 1.0}));
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                EXPECT_EQ(own.currentCorrelationFunction()(i, j), model.local_correlation_function[k](i, j));
    }
    // Before the first point the first function holds.
    CorrelationModelLocalPairwise late = modelOf(filled(2, 0.5), filled(2, 0.0), {1.0, 1.0});
    late.addLocalCorrelationFunction(0.25, Matrix(3, 3, 0.8));
    late.addLocalCorrelationFunction(0.4, Matrix(3, 3, 0.3));
    late.setPiecewiseConstantInTime(true);
    Generator early(late, false, 1);
    early.set(0, 1, Grid1D(std::vector<double>{0.0, 0.5}), 1, nullptr);
    early.setTime(0, stateOf({1.0, 1.0}));
    EXPECT_NEAR(early.currentCorrelationFunction()(1, 2), (0.4 * 0.8 + 0.1 * 0.3) / 0.5, 1e-15);
}

// Scales equal to the spots put every constituent on the node at moneyness 1.
TEST(UniversalPairLocalCorrelationGaussianGeneratorNew, ReadsTheMoneynessOfTheModelScales) {
    CorrelationModelLocalPairwise model = modelOf(filled(3, 0.8), filled(3, -0.2), {100.0, 40.0, 7.0});
    model.addLocalCorrelationFunction(0.0, rampFunction());
    Generator gen(model, false, 1);
    gen.set(0, 1, kSimulationGrid, 1, nullptr);
    gen.setTime(0, stateOf({100.0, 40.0, 7.0}));
    std::vector<double> out(3);
    gen.draw(out.data(), 0, stateOf({100.0, 40.0, 7.0}, 3));
    const double g = 0.1 * 1 + 0.01 * 1 + 0.5;
    for (std::size_t i = 1; i < 3; ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NEAR(gen.currentCorrelationMatrix()(i, j), g * 0.8 + (1.0 - g) * -0.2, 1e-15);
    // Below and above the grid: the first and last nodes.
    gen.draw(out.data(), 0, stateOf({50.0, 80.0, 7.0}));
    const double g10 = 0.1 * 2 + 0.01 * 0 + 0.5;  // row of constituent 1 (above), column of 0 (below)
    EXPECT_NEAR(gen.currentCorrelationMatrix()(1, 0), g10 * 0.8 + (1.0 - g10) * -0.2, 1e-15);

    const StateAccess ragged = [](std::vector<double>& v, std::size_t) { v.assign(4, 1.0); };
    EXPECT_RAISES(gen.draw(out.data(), 0, ragged),
                  "Exception Error: the compressed state has a size 4 which is no multiple of 3");
}

// Draws depend on the seed and the share only; a clone continues the stream.
TEST(UniversalPairLocalCorrelationGaussianGeneratorNew, StreamsDependOnSeedAndThreadsOnly) {
    CorrelationModelLocalPairwise model = modelOf(filled(2, 0.5), filled(2, 0.0), {1.0, 1.0});
    model.addLocalCorrelationFunction(0.0, rampFunction());
    const auto drawsOf = [&model](std::uint64_t seed, std::size_t thread, std::size_t threads) {
        auto gen = model.createProcessRandomNumberGenerator(seed)->clone();
        gen->set(thread, threads, kSimulationGrid, 4, nullptr);
        gen->setTime(1, stateOf({1.0, 1.0}));
        std::vector<double> out(6);
        for (std::size_t k = 0; k < 3; ++k) gen->draw(&out[2 * k], k, stateOf({1.05, 0.95}));
        return out;
    };
    EXPECT_EQ(drawsOf(4, 1, 2), drawsOf(4, 1, 2));
    EXPECT_NE(drawsOf(4, 1, 2), drawsOf(5, 1, 2));  // the seed counts
    EXPECT_NE(drawsOf(4, 0, 2), drawsOf(4, 1, 2));
    EXPECT_NE(drawsOf(4, 1, 2), drawsOf(4, 1, 3));

    Generator gen(model, false, 2);
    gen.set(0, 1, kSimulationGrid, 4, nullptr);
    gen.setTime(0, stateOf({1.0, 1.0}));
    double a[2], b[2];
    gen.draw(a, 0, stateOf({1.0, 1.0}));
    auto copy = gen.clone();
    gen.draw(a, 1, stateOf({1.0, 1.0}));
    copy->draw(b, 1, stateOf({1.0, 1.0}));
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
}

// The sample correlation of 10^6 draws at moneyness (0.95, 1.05): row by
// constituent 1 (node position 1.5), column by constituent 0 (0.5),
// g = 0.655, rho = 0.655 * 0.7 + 0.345 * (-0.4) = 0.3205.
TEST(UniversalPairLocalCorrelationGaussianGeneratorNew, ReproducesTheTargetCorrelation) {
    CorrelationModelLocalPairwise model = modelOf(filled(2, 0.7), filled(2, -0.4), {100.0, 20.0});
    model.addLocalCorrelationFunction(0.0, rampFunction());
    Generator gen(model, false, 23);
    gen.set(0, 1, kSimulationGrid, 1, nullptr);
    gen.setTime(0, stateOf({95.0, 21.0}));
    const StateAccess state = stateOf({95.0, 21.0}, 3);
    const double g = 0.1 * 1.5 + 0.01 * 0.5 + 0.5;
    const double target = g * 0.7 + (1.0 - g) * -0.4;
    const std::size_t N = 1000000;
    const TessrinTest::PairMoments m =
        TessrinTest::samplePairMoments([&](double* out) { gen.draw(out, 0, state); }, N);
    EXPECT_NEAR(m.correlation, target, 4.0 * TessrinTest::correlationStandardError(target, N));
    EXPECT_NEAR(m.variance1, 0.5, 4.0 * 0.5 * std::sqrt(2.0 / N));
}

double basketPrice(const CorrelationModel& model, std::uint64_t seed, std::uint64_t threads) {
    std::vector<std::shared_ptr<DiscretizedProcess> > processes;
    const double spots[] = {100.0, 80.0, 120.0}, vols[] = {0.2, 0.3, 0.25};
    for (std::size_t i = 0; i < 3; ++i) {
        auto p = std::make_shared<LognormalTestProcess>(spots[i], 0.02, vols[i]);
        p->setRank(i);
        p->setDescriptions({"SPOT_S" + std::to_string(i)});
        processes.push_back(p);
    }
    Scenario s;
    s.name = "base";
    s.processes = processes;
    s.rng = model.createProcessRandomNumberGenerator(seed);
    PathGeneratorParameter param;
    param.numberOfSimulations = 4000;
    param.maxNumThreads = threads;
    param.numberOfTimeStepsPerYear = 12;
    param.rngSeed = seed;
    PathGenerator pg({s}, {0.0, 0.5, 1.0}, param);
    std::vector<double> means;
    Matrix moments;
    // Discounted call on the equally weighted basket.
    const auto call = [](const std::vector<double>& spots) {
        double basket = 0.0;
        for (double spot : spots) basket += spot / spots.size();
        return std::exp(-0.02) * std::max(basket - 100.0, 0.0);
    };
    pg.evaluate(means, moments, {std::make_shared<TessrinTest::TerminalPayoff>(call)});
    return means[0];
}

// A correlation function that is 1 everywhere gives the base correlation:
// the same increments, bit for bit, as the constant model at the same seed.
TEST(UniversalPairLocalCorrelationGaussianGeneratorNew, ConstantFunctionPricesAsTheConstantModel) {
    Matrix base = filled(3, 0.4);
    base(2, 0) = base(0, 2) = -0.25;
    Matrix worst = filled(3, 0.9);
    CorrelationModelLocalPairwise pairwise = modelOf(base, worst, {100.0, 80.0, 120.0});
    pairwise.addLocalCorrelationFunction(0.25, Matrix(3, 3, 1.0));
    pairwise.addLocalCorrelationFunction(0.75, Matrix(3, 3, 1.0));
    const CorrelationModelConstant constant(base);
    const std::uint64_t maxThreads = std::max<std::uint64_t>(1, std::thread::hardware_concurrency());
    for (std::uint64_t threads : {1u, 2u, 3u}) {
        if (threads > maxThreads) continue;
        for (std::uint64_t seed : {0u, 42u}) {
            const double expected = basketPrice(constant, seed, threads);
            EXPECT_EQ(basketPrice(pairwise, seed, threads), expected) << threads << " " << seed;
        }
    }
    // A function that is not 1 moves the price.
    CorrelationModelLocalPairwise other = modelOf(base, worst, {100.0, 80.0, 120.0});
    other.addLocalCorrelationFunction(0.25, Matrix(3, 3, 0.0));
    EXPECT_NE(basketPrice(other, 42, 1), basketPrice(constant, 42, 1));
    EXPECT_GT(basketPrice(other, 42, 1), basketPrice(constant, 42, 1));  // higher correlation, dearer basket call
}

}  // namespace UniversalPairLocalCorrelationGaussianGeneratorNewTestUnit
}  // namespace
