#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/random/mersenne_twister.hpp>

#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/ErrorText.h"
#include "support/LognormalTestProcess.h"
#include "support/SampleCorrelation.h"
#include "support/TerminalPayoff.h"

namespace {
namespace UniversalPairLocalCorrelationGaussianGeneratorTestUnit {

using Zureduzad::Finance::PathGeneration::DiscretizedProcess;
using Zureduzad::Finance::PathGeneration::PathGenerator;
using Zureduzad::Finance::PathGeneration::PathGeneratorParameter;
using Zureduzad::Finance::PathGeneration::ProcessRandomNumberGenerator;
using Zureduzad::Finance::PathGeneration::Scenario;
using Zureduzad::Finance::PathGeneration::StateAccess;
using Zureduzad::Finance::PathGeneration::UniversalPairLocalCorrelationGaussianGenerator;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
typedef UniversalPairLocalCorrelationGaussianGenerator Generator;

Matrix filled(std::size_t n, double offDiagonal, double diagonal = 1.0) {
    Matrix c(n, n, offDiagonal);
    for (std::size_t i = 0; i < n; ++i) c(i, i) = diagonal;
    return c;
}

// g(k, l) = 0.1 k + 0.01 l + 0.5: every node distinguishable.
Matrix rampFunction(std::size_t m) {
    Matrix g(m, m);
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t l = 0; l < m; ++l) g(k, l) = 0.1 * k + 0.01 * l + 0.5;
    return g;
}

const Grid1D kMoneyness(std::vector<double>{0.8, 1.0, 1.2});

// A compressed state row with the given spots and `extra` further values per constituent.
StateAccess stateOf(const std::vector<double>& spots, std::size_t extra = 0) {
    return [spots, extra](std::vector<double>& out, std::size_t) {
        const std::size_t v = 1 + extra;
        out.assign(spots.size() * v, -7.0);
        for (std::size_t i = 0; i < spots.size(); ++i) out[i * v] = spots[i];
    };
}

std::shared_ptr<Matrix> scalesOf(std::size_t paths, const std::vector<double>& scales) {
    auto m = std::make_shared<Matrix>(paths, scales.size());
    for (std::size_t p = 0; p < paths; ++p)
        for (std::size_t i = 0; i < scales.size(); ++i) (*m)(p, i) = scales[i];
    return m;
}

TEST(UniversalPairLocalCorrelationGaussianGenerator, ConstructorChecksSizesInOrder) {
    const Matrix g = rampFunction(3);
    const Matrix c2 = filled(2, 0.3);
    const std::vector<double> F2{100.0, 50.0};
    struct Case {
        Matrix corr0, corr1;
        std::vector<double> F;
        Matrix gvalues;
        std::string error;
    };
    const Case cases[] = {
        {c2, c2, F2, Matrix(2, 3, 1.0), "Exception Error: #moneyness grid = 3 != #gvalues.size1 =2"},
        {c2, c2, F2, Matrix(3, 4, 1.0), "Exception Error: #moneyness grid = 3 != #gvalues.size2 =4"},
        {Matrix(2, 3, 0.0), c2, F2, g, "Exception Error: dim = 2 != #corr0.size2() =3"},
        {c2, filled(3, 0.1), F2, g, "Exception Error: dim = 2 != #corr1.size1() =3"},
        {c2, Matrix(2, 1, 0.0), F2, g, "Exception Error: dim = 2 != #corr1.size2() =1"},
        {c2, c2, {1.0}, g, "Exception Error: dim = 2 != #F.size1() =1"},
        {Matrix(0, 0), Matrix(0, 0), {}, g, "Exception Error: dim = 0, the generator needs at least one constituent"},
    };
    for (const Case& c : cases)
        EXPECT_RAISES(Generator(c.corr0, c.corr1, c.F, kMoneyness, c.gvalues, false, 1), c.error);
    Matrix nanBase = c2;
    nanBase(1, 0) = std::nan("");
    EXPECT_RAISES(Generator(nanBase, c2, F2, kMoneyness, g, false, 1),
                  "Exception Error: the correlation matrices and the correlation function must be finite");
    EXPECT_RAISES(Generator(c2, c2, F2, Grid1D(), Matrix(0, 0), false, 1),
                  "Exception Error: #moneyness grid = 0, the correlation function needs at least one node");

    Generator ok(c2, filled(2, -0.2), F2, kMoneyness, g, true, 5);
    EXPECT_EQ(ok.dimension(), 2u);
    EXPECT_EQ(ok.numberOfCorrelationFunctions(), 1u);
    EXPECT_TRUE(ok.flag());
    EXPECT_EQ(ok.getCholeskyDecompOfCurrentProxyCorrelationMatrix().size1(), 2u);
    EXPECT_EQ(Generator(9).dimension(), 0u);
}

// The blend at hand-chosen moneyness values; expected values computed here by
// bilinear interpolation of the ramp function.
TEST(UniversalPairLocalCorrelationGaussianGenerator, BlendsBaseAndWorstCaseByTheInterpolatedFunction) {
    const Matrix base = filled(3, 0.6);
    const Matrix worst = filled(3, -0.1);
    const Matrix g = rampFunction(3);
    const auto ramp = [](double k, double l) { return 0.1 * k + 0.01 * l + 0.5; };
    const auto blend = [](double gv) { return gv * 0.6 + (1.0 - gv) * -0.1; };
    struct Case {
        std::vector<double> moneyness;
        // fractional node position of each constituent
        std::vector<double> position;
    };
    const Case cases[] = {
        {{0.5, 0.7, 0.8}, {0.0, 0.0, 0.0}},    // at or below the first node: first row and column
        {{1.3, 2.0, 1.2}, {2.0, 2.0, 2.0}},    // at or above the last node: last row and column
        {{1.0, 0.9, 1.1}, {1.0, 0.5, 1.5}},    // on an inner node, and halfway between nodes
        {{0.85, 1.15, 0.95}, {0.25, 1.75, 0.75}},
    };
    std::vector<std::size_t> left, right;
    std::vector<double> weights;
    for (const Case& c : cases) {
        const std::vector<double> scales{100.0, 50.0, 10.0};
        std::vector<double> spots(3);
        for (std::size_t i = 0; i < 3; ++i) spots[i] = c.moneyness[i] * scales[i];
        Matrix out;
        Generator::computeCorrelationMatrix(out, spots, scales, g, kMoneyness, base, worst, left, right, weights);
        ASSERT_EQ(out.size1(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(out(i, i), 1.0);
            for (std::size_t j = 0; j < i; ++j) {
                const double expected = blend(ramp(c.position[i], c.position[j]));
                EXPECT_NEAR(out(i, j), expected, 1e-14) << i << " " << j << " " << c.moneyness[0];
                EXPECT_EQ(out(j, i), out(i, j));
            }
        }
    }
    // Constant functions select one matrix; only the lower triangles are read.
    Matrix upperNoise = base;
    upperNoise(0, 2) = 42.0;
    Matrix out;
    const std::vector<double> spots{90.0, 40.0, 13.0}, scales{100.0, 50.0, 10.0};
    Generator::computeCorrelationMatrix(out, spots, scales, Matrix(3, 3, 1.0), kMoneyness, upperNoise, worst, left,
                                        right, weights);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(out(i, j), i == j ? 1.0 : 0.6);
    Generator::computeCorrelationMatrix(out, spots, scales, Matrix(3, 3, 0.0), kMoneyness, base, worst, left, right,
                                        weights);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(out(i, j), i == j ? 1.0 : -0.1);
    // One constituent: the 1 x 1 unit matrix.
    Generator::computeCorrelationMatrix(out, {3.0}, {1.0}, g, kMoneyness, base, worst, left, right, weights);
    ASSERT_EQ(out.size1(), 1u);
    EXPECT_EQ(out(0, 0), 1.0);
}

TEST(UniversalPairLocalCorrelationGaussianGenerator, StoreFollowsTheGridAndTimeIndicesAreChecked) {
    Generator gen(filled(2, 0.3), filled(2, 0.0), {1.0, 1.0}, kMoneyness, rampFunction(3), false, 3);
    std::ostringstream address;
    address << &gen;
    // No step exists before set().
    EXPECT_RAISES(gen.setTime(0, stateOf({1.0, 1.0})), "Exception Error invalid time index 0 1 " + address.str());
    gen.set(0, 1, Grid1D(std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}), 10, nullptr);
    ASSERT_EQ(gen.numberOfCorrelationFunctions(), 5u);
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(gen.getG(k)(2, 1), rampFunction(3)(2, 1));
    EXPECT_RAISES(gen.setTime(5, stateOf({1.0, 1.0})), "Exception Error invalid time index 5 5 " + address.str());
    // The last grid point starts no step.
    EXPECT_RAISES(gen.setTime(4, stateOf({1.0, 1.0})), "Exception Error invalid time index 4 5 " + address.str());
    gen.setTime(3, stateOf({1.0, 1.0}));
    EXPECT_EQ(gen.currentTimeIndex(), 3u);
    EXPECT_RAISES(gen.setTime(7, stateOf({1.0, 1.0})), "Exception Error invalid time index 7 5 " + address.str());
    EXPECT_EQ(gen.currentTimeIndex(), 3u);

    EXPECT_RAISES(gen.getG(5), "Exception illegal time index 5 >= 5 " + address.str());
    EXPECT_RAISES(gen.setG(6, rampFunction(3)), "Exception illegal time index 6 >= 5 " + address.str());
    EXPECT_RAISES(gen.setG(1, rampFunction(2)), "Exception sizes missmatch");
    Matrix infinite = rampFunction(3);
    infinite(1, 2) = std::numeric_limits<double>::infinity();
    EXPECT_RAISES(gen.setG(1, infinite), "Exception Error: the correlation function must be finite");
    EXPECT_EQ(gen.getG(1)(0, 0), 0.5);
    EXPECT_EQ(gen.getG(1)(1, 2), rampFunction(3)(1, 2));

    // setG reaches every clone; a shorter grid drops functions from the end.
    auto clone = gen.clone();
    gen.setG(2, Matrix(3, 3, 0.25));
    EXPECT_EQ(static_cast<Generator&>(*clone).getG(2)(1, 1), 0.25);
    clone->set(1, 2, Grid1D(std::vector<double>{0.0, 1.0}), 10, nullptr);
    EXPECT_EQ(gen.numberOfCorrelationFunctions(), 2u);
    // A single point leaves one function and no step.
    gen.set(0, 1, Grid1D(std::vector<double>{0.5}), 10, nullptr);
    EXPECT_EQ(gen.numberOfCorrelationFunctions(), 1u);
    EXPECT_RAISES(gen.setTime(0, stateOf({1.0, 1.0})), "Exception Error invalid time index 0 1 " + address.str());
}

// One constituent: the increment is sqrt(dt) times the Box-Muller normal
// drawn from the share seed, the second value of each pair in the next draw.
TEST(UniversalPairLocalCorrelationGaussianGenerator, SingleConstituentDrawsScaledBoxMullerNormals) {
    Generator gen(Matrix(1, 1, 1.0), Matrix(1, 1, 1.0), {1.0}, kMoneyness, rampFunction(3), false, 11);
    gen.setPathMoneynessScales(scalesOf(4, {1.0}));
    gen.set(2, 3, Grid1D(std::vector<double>{0.0, 0.04, 0.2}), 4, nullptr);
    boost::random::mt19937 engine(2 + 3 * 11);
    std::vector<double> expected;
    for (int pair = 0; pair < 3; ++pair) {
        const double u1 = engine() / 4294967296.0;
        const double u2 = engine() / 4294967296.0;
        const double r = std::sqrt(-2.0 * std::log(1.0 - u2));
        expected.push_back(r * std::cos(2.0 * M_PI * u1));
        expected.push_back(r * std::sin(2.0 * M_PI * u1));
    }
    double value = 0.0;
    gen.setTime(0, stateOf({1.0}));
    for (std::size_t k = 0; k < 3; ++k) {
        gen.draw(&value, k, stateOf({1.0}, 2));
        EXPECT_NEAR(value, 0.2 * expected[k], 1e-15) << k;
    }
    gen.setTime(1, stateOf({1.0}));
    for (std::size_t k = 3; k < 6; ++k) {
        gen.draw(&value, 1, stateOf({1.0}));
        EXPECT_NEAR(value, 0.4 * expected[k], 1e-15) << k;
    }
    EXPECT_EQ(gen.getCholeskyDecompOfCurrentProxyCorrelationMatrix()(0, 0), 1.0);
}

TEST(UniversalPairLocalCorrelationGaussianGenerator, StreamsDependOnSeedAndThreadsOnly) {
    const auto drawsOf = [](std::uint64_t seed, std::size_t thread, std::size_t threads) {
        Generator gen(filled(2, 0.5), filled(2, 0.0), {1.0, 1.0}, kMoneyness, rampFunction(3), false, seed);
        gen.setPathMoneynessScales(scalesOf(2, {100.0, 100.0}));
        auto clone = gen.clone();
        clone->set(thread, threads, Grid1D(std::vector<double>{0.0, 1.0}), 2, nullptr);
        clone->setTime(0, stateOf({100.0, 90.0}));
        std::vector<double> out(8);
        for (std::size_t k = 0; k < 4; ++k) clone->draw(&out[2 * k], k % 2, stateOf({100.0, 90.0}));
        return out;
    };
    EXPECT_EQ(drawsOf(4, 1, 2), drawsOf(4, 1, 2));
    EXPECT_NE(drawsOf(4, 1, 2), drawsOf(5, 1, 2));  // the seed counts
    EXPECT_NE(drawsOf(4, 1, 2), drawsOf(4, 0, 2));
    EXPECT_NE(drawsOf(4, 1, 2), drawsOf(4, 1, 3));
}

TEST(UniversalPairLocalCorrelationGaussianGenerator, DrawErrors) {
    Generator gen(filled(2, 0.5), filled(2, 0.0), {1.0, 1.0}, kMoneyness, rampFunction(3), false, 1);
    gen.set(0, 1, Grid1D(std::vector<double>{0.0, 1.0}), 2, nullptr);
    gen.setTime(0, stateOf({1.0, 1.0}));
    double out[2];
    EXPECT_RAISES(gen.draw(out, 0, stateOf({1.0, 1.0})), "Exception Error: no moneyness scales for path 0");
    gen.setPathMoneynessScales(scalesOf(2, {1.0, 1.0}));
    EXPECT_RAISES(gen.draw(out, 2, stateOf({1.0, 1.0})), "Exception Error: no moneyness scales for path 2");
    const StateAccess ragged = [](std::vector<double>& v, std::size_t) { v.assign(5, 1.0); };
    EXPECT_RAISES(gen.draw(out, 0, ragged),
                  "Exception Error: the compressed state has a size 5 which is no multiple of 2");
    const StateAccess empty = [](std::vector<double>& v, std::size_t) { v.clear(); };
    EXPECT_RAISES(gen.draw(out, 0, empty), "Exception Error: the path state holds no spot per constituent");
    EXPECT_RAISES(gen.draw(out, 0, stateOf({1.0, std::nan("")})),
                  "Exception Error: the moneyness of constituent 1 is not a number: spot nan, scale 1");
    EXPECT_NO_THROW(gen.draw(out, 1, stateOf({1.0, 1.0}, 2)));
}

// Pairwise correlations that no correlation matrix has: the factor is the full
// root of a nearby correlation matrix instead of a failure.
TEST(UniversalPairLocalCorrelationGaussianGenerator, RepairsMatricesThatAreNotPositiveDefinite) {
    Matrix bad = filled(3, 0.9);
    bad(2, 0) = bad(0, 2) = -0.9;
    Generator gen(bad, bad, {1.0, 1.0, 1.0}, kMoneyness, Matrix(3, 3, 1.0), false, 1);
    gen.setPathMoneynessScales(scalesOf(1, {1.0, 1.0, 1.0}));
    gen.set(0, 1, Grid1D(std::vector<double>{0.0, 1.0}), 1, nullptr);
    gen.setTime(0, stateOf({1.0, 1.0, 1.0}));
    double out[3];
    gen.draw(out, 0, stateOf({1.0, 1.0, 1.0}));
    const Matrix& f = gen.getCholeskyDecompOfCurrentProxyCorrelationMatrix();
    EXPECT_NE(f(0, 2), 0.0);  // a full root, not a triangle
    for (std::size_t i = 0; i < 3; ++i) {
        double norm = 0.0;
        for (std::size_t k = 0; k < 3; ++k) norm += f(i, k) * f(i, k);
        EXPECT_NEAR(norm, 1.0, 1e-12);
        EXPECT_TRUE(std::isfinite(out[i]));
    }
    // The repaired correlations keep their signs and shrink in size.
    const auto rho = [&f](std::size_t i, std::size_t j) {
        double s = 0.0;
        for (std::size_t k = 0; k < 3; ++k) s += f(i, k) * f(j, k);
        return s;
    };
    EXPECT_GT(rho(1, 0), 0.0);
    EXPECT_LT(rho(2, 0), 0.0);
    EXPECT_LT(rho(1, 0), 0.9);
}

// The sample correlation of 10^6 draws of two constituents at moneyness
// (1.1, 0.9): the row of g follows constituent 1 (node position 0.5), the
// column constituent 0 (1.5), g = 0.565, rho = 0.565 * 0.7 + 0.435 * (-0.3)
// = 0.265.
TEST(UniversalPairLocalCorrelationGaussianGenerator, ReproducesTheTargetCorrelation) {
    Generator gen(filled(2, 0.7), filled(2, -0.3), {1.0, 1.0}, kMoneyness, rampFunction(3), false, 17);
    gen.setPathMoneynessScales(scalesOf(1, {100.0, 50.0}));
    gen.set(0, 1, Grid1D(std::vector<double>{0.0, 0.25}), 1, nullptr);
    gen.setTime(0, stateOf({110.0, 45.0}));
    const StateAccess state = stateOf({110.0, 45.0}, 2);
    const double g = 0.1 * 0.5 + 0.01 * 1.5 + 0.5;
    const double target = g * 0.7 + (1.0 - g) * -0.3;
    const std::size_t N = 1000000;
    const TessrinTest::PairMoments m =
        TessrinTest::samplePairMoments([&](double* out) { gen.draw(out, 0, state); }, N);
    EXPECT_NEAR(m.correlation, target, 4.0 * TessrinTest::correlationStandardError(target, N));
    EXPECT_NEAR(m.variance0, 0.25, 4.0 * 0.25 * std::sqrt(2.0 / N));  // variance dt
    EXPECT_NEAR(gen.currentCorrelationMatrix()(1, 0), target, 1e-15);
}

// Inside the path generator, on several shares: the functions the owner sets
// with setG after the clones are made govern their steps. The first half of
// the steps runs at the base correlation 0.5 (g = 1), the second half at the
// worst case -0.3 (g = 0), so Var(log S0/S1) = sum over steps of
// dt (s0^2 + s1^2 - 2 rho_k s0 s1).
TEST(UniversalPairLocalCorrelationGaussianGenerator, OwnerSetFunctionsReachTheClonesOfThePathGenerator) {
    const std::size_t paths = 40000;
    const double s0 = 0.2, s1 = 0.3;
    auto gen = std::make_shared<Generator>(filled(2, 0.5), filled(2, -0.3), std::vector<double>{100.0, 100.0},
                                           kMoneyness, Matrix(3, 3, 1.0), false, 8);
    gen->setPathMoneynessScales(scalesOf(paths, {100.0, 100.0}));
    Scenario scenario;
    scenario.name = "base";
    for (std::size_t i = 0; i < 2; ++i) {
        auto p = std::make_shared<TessrinTest::LognormalTestProcess>(100.0, 0.0, i == 0 ? s0 : s1);
        p->setRank(i);
        p->setDescriptions({"SPOT_" + std::to_string(i)});
        scenario.processes.push_back(p);
    }
    scenario.rng = gen;
    PathGeneratorParameter param;
    param.numberOfSimulations = paths;
    param.maxNumThreads = 3;
    param.numberOfTimeStepsPerYear = 4;
    param.rngSeed = 8;
    PathGenerator pg({scenario}, {0.0, 1.0}, param);
    const Grid1D& grid = pg.timeGrid();
    ASSERT_EQ(gen->numberOfCorrelationFunctions(), grid.size());
    const std::size_t steps = grid.size() - 1, half = steps / 2;
    for (std::size_t k = half; k < steps; ++k) gen->setG(k, Matrix(3, 3, 0.0));
    double variance = 0.0;
    for (std::size_t k = 0; k < steps; ++k) {
        const double rho = k < half ? 0.5 : -0.3;
        variance += (grid[k + 1] - grid[k]) * (s0 * s0 + s1 * s1 - 2.0 * rho * s0 * s1);
    }
    std::vector<double> means;
    Matrix moments;
    const auto logRatio = [](const std::vector<double>& spots) { return std::log(spots[0] / spots[1]); };
    pg.evaluate(means, moments, {std::make_shared<TessrinTest::TerminalPayoff>(logRatio)});
    const double sample = moments(0, 0) - means[0] * means[0];
    EXPECT_NEAR(sample, variance, 3.0 * variance * std::sqrt(2.0 / paths));
    // With every step at the base correlation the variance would be far off.
    EXPECT_GT(std::fabs(sample - (s0 * s0 + s1 * s1 - 2.0 * 0.5 * s0 * s1)), 10.0 * variance * std::sqrt(2.0 / paths));
}

}  // namespace UniversalPairLocalCorrelationGaussianGeneratorTestUnit
}  // namespace
