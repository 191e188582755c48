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
