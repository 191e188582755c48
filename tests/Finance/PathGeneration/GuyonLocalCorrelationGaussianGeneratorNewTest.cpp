#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>

#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Model/CorrelationModelLocalGuyon.h"
#include "Finance/PathGeneration/GuyonLocalCorrelationGaussianGeneratorNew.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/CholeskyDecomposition.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/LinearAlgebra/ProjectToCorrelation.h"
#include "support/ErrorText.h"
#include "support/GuyonTestSupport.h"

namespace {
namespace GuyonLocalCorrelationGaussianGeneratorNewTestUnit {

using Zureduzad::Finance::CorrelationModelConstant;
using Zureduzad::Finance::CorrelationModelLocalGuyon;
using Zureduzad::Finance::PathGeneration::DiscretizedProcess;
using Zureduzad::Finance::PathGeneration::GuyonLocalCorrelationGaussianGeneratorNew;
using Zureduzad::Finance::PathGeneration::PathGenerator;
using Zureduzad::Finance::PathGeneration::PathGeneratorParameter;
using Zureduzad::Finance::PathGeneration::ProcessRandomNumberGenerator;
using Zureduzad::Finance::PathGeneration::Scenario;
using Zureduzad::Finance::PathGeneration::StateAccess;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::CholeskyDecomposition;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using Zureduzad::Numerics::LinearAlgebra::ProjectToCorrelation;
using TessrinTest::guyonFlatCorrelation;
using TessrinTest::guyonMatrixOf;
using TessrinTest::guyonStateOfSpots;
using TessrinTest::guyonStateRow;

typedef GuyonLocalCorrelationGaussianGeneratorNew Generator;

const Grid1D kSimGrid(std::vector<double>{0.0, 0.25, 1.0});

Matrix rho0Of3() { return guyonMatrixOf({{1.0, 0.6, 0.3}, {0.6, 1.0, 0.4}, {0.3, 0.4, 1.0}}); }

// A model of three constituents whose lambda is the same at every time and
// index level.
CorrelationModelLocalGuyon flatModel(double lambda, const Matrix& rho0 = rho0Of3(),
                                     const std::vector<double>& weights = {1.0 / 3, 1.0 / 3, 1.0 / 3}) {
    const std::size_t n = rho0.size1();
    return CorrelationModelLocalGuyon(rho0, guyonFlatCorrelation(n, 0.99), Matrix(1, 1, lambda), {0.0}, {100.0},
                                      "IDX", std::vector<std::string>(n, "U"), weights);
}

// A clone of the model's generator prepared for share 0 of 1 over the grid.
std::shared_ptr<Generator> preparedClone(const CorrelationModelLocalGuyon& model, std::size_t paths,
                                         const Grid1D& grid = kSimGrid, std::uint64_t seed = 1) {
    auto g = std::static_pointer_cast<Generator>(model.createProcessRandomNumberGenerator(seed)->clone());
    g->set(0, 1, grid, paths, nullptr);
    return g;
}

// The lambda row of a step is the table interpolated linearly in time at the
// step's start, flat outside the time grid; the last grid time is refused.
TEST(GuyonLocalCorrelationGaussianGeneratorNew, LambdaRowInterpolatedInTime) {
    const CorrelationModelLocalGuyon model(rho0Of3(), rho0Of3(), guyonMatrixOf({{0.2, 0.3}, {0.6, 0.9}}), {0.5, 1.0},
                                           {90.0, 110.0}, "IDX", {"A", "B", "C"}, {1.0, 1.0, 1.0});
    auto g = preparedClone(model, 1, Grid1D(std::vector<double>{0.0, 0.5, 0.75, 1.0, 1.5, 2.0}));
    struct Case {
        std::size_t k;
        double first, second;
    };
    for (const Case& c : std::vector<Case>{{0, 0.2, 0.3}, {1, 0.2, 0.3}, {2, 0.4, 0.6}, {3, 0.6, 0.9}, {4, 0.6, 0.9}}) {
        g->setTime(c.k, {});
        EXPECT_NEAR(g->currentLambdaRow()(0, 0), c.first, 1e-15) << c.k;
        EXPECT_NEAR(g->currentLambdaRow()(0, 1), c.second, 1e-15) << c.k;
    }
    ASSERT_EQ(g->sqrtTimeSteps().size(), 5u);
    EXPECT_DOUBLE_EQ(g->sqrtTimeSteps()[2], 0.5);
    EXPECT_RAISES_STARTING(g->setTime(5, {}), "Exception Error invalid time index 5 6 ");
    EXPECT_RAISES_STARTING(g->setTime(9, {}), "Exception Error invalid time index 9 6 ");
}

// Every path starts from the model's weights; at each step they grow by
// 1 + D / max(S, 0.01) from the path's start-of-step state (S gone ex, D paid
// in the step that reached it: the basket reinvests D), once per step however
// often the path is drawn; a new set() starts again.
TEST(GuyonLocalCorrelationGaussianGeneratorNew, WeightsGrowByTheDividendRatio) {
    const CorrelationModelLocalGuyon model = flatModel(0.5, guyonFlatCorrelation(2, 0.3), {0.5, 0.25});
    auto g = preparedClone(model, 3, Grid1D(std::vector<double>{0.0, 0.25, 0.5, 1.0}));
    ASSERT_EQ(g->pathWeights().size1(), 3u);
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(g->pathWeights()(p, 0), 0.5);
        EXPECT_EQ(g->pathWeights()(p, 1), 0.25);
    }
    std::vector<double> out(2);
    g->setTime(0, {});
    // Path 1: 2 paid on 98 after it, 39.995 on 40.
    g->draw(out.data(), 1, guyonStateOfSpots({98.0, 40.0}, {2.0, 39.995}));
    EXPECT_DOUBLE_EQ(g->pathWeights()(1, 0), 0.5 * 100.0 / 98.0);
    EXPECT_DOUBLE_EQ(g->pathWeights()(1, 1), 0.25 * 79.995 / 40.0);
    g->draw(out.data(), 1, guyonStateOfSpots({100.0, 40.0}, {50.0, 0.0}));  // same step: no second growth
    EXPECT_DOUBLE_EQ(g->pathWeights()(1, 0), 0.5 * 100.0 / 98.0);
    EXPECT_EQ(g->pathWeights()(0, 0), 0.5);  // other paths untouched
    g->draw(out.data(), 0, guyonStateOfSpots({10.0, 10.0}, {0.0, 5.0}));
    // A spot near 0 is floored at 0.01.
    g->draw(out.data(), 2, guyonStateOfSpots({0.001, 10.0}, {0.005, 0.0}));
    EXPECT_DOUBLE_EQ(g->pathWeights()(2, 0), 0.5 * 1.5);
    EXPECT_EQ(g->pathWeights()(2, 1), 0.25);
    g->setTime(1, {});
    g->draw(out.data(), 1, guyonStateOfSpots({81.0, 30.0}, {9.0, 10.0}));
    EXPECT_DOUBLE_EQ(g->pathWeights()(1, 0), 0.5 * 100.0 / 98.0 * 90.0 / 81.0);
    EXPECT_DOUBLE_EQ(g->pathWeights()(1, 1), 0.25 * 79.995 / 40.0 * 40.0 / 30.0);
    EXPECT_DOUBLE_EQ(g->pathWeights()(0, 1), 0.25 * 1.5);
    g->setTime(2, {});
    // Path 2 was not drawn in step 1: its weights cannot be brought forward.
    EXPECT_RAISES(g->draw(out.data(), 2, guyonStateOfSpots({10.0, 10.0})),
                  "Exception Error: path 2 was not drawn in every step since set(); its index weights cannot be "
                  "brought forward");
    EXPECT_RAISES(g->draw(out.data(), 3, guyonStateOfSpots({10.0, 10.0})),
                  "Exception Error: path 3 beyond the 3 paths of set()");
    g->set(0, 1, Grid1D(std::vector<double>{0.0, 0.25, 0.5, 1.0}), 3, nullptr);
    EXPECT_EQ(g->pathWeights()(1, 1), 0.25);
}

// setTime reads no state at all, and a draw reads the state of its own path
// only: no thread ever reads a path that another thread is stepping.
TEST(GuyonLocalCorrelationGaussianGeneratorNew, ReadsOnlyTheDrawnPathsState) {
    auto g = preparedClone(flatModel(0.5), 8);
    const StateAccess forbidden = [](std::vector<double>&, std::size_t) { FAIL() << "setTime read a state"; };
    std::vector<std::size_t> reads;
    const StateAccess recording = [&reads](std::vector<double>& out, std::size_t path) {
        reads.push_back(path);
        out = guyonStateRow({100.0, 100.0, 100.0}, {});
    };
    std::vector<double> out(3);
    for (std::size_t k = 0; k < 2; ++k) {
        g->setTime(k, forbidden);
        for (std::size_t p = 4; p < 8; ++p) g->draw(out.data(), p, recording);
    }
    EXPECT_EQ(reads, (std::vector<std::size_t>{4, 5, 6, 7, 4, 5, 6, 7}));
}

// Three state values per constituent are needed (spot, variance, dividend).
TEST(GuyonLocalCorrelationGaussianGeneratorNew, StateWithoutDividendsIsRefused) {
    auto g = preparedClone(flatModel(0.5), 1);
    g->setTime(0, {});
    std::vector<double> out(3);
    const StateAccess two = [](std::vector<double>& s, std::size_t) { s.assign(6, 100.0); };
    EXPECT_RAISES(g->draw(out.data(), 0, two), "Exception Error illegal state dimension 9 != 6");
    const StateAccess seven = [](std::vector<double>& s, std::size_t) { s.assign(7, 100.0); };
    EXPECT_RAISES(g->draw(out.data(), 0, seven),
                  "Exception Error: the compressed state has a size 7 which is no multiple of 3");
    auto unset = std::static_pointer_cast<Generator>(flatModel(0.5).createProcessRandomNumberGenerator(1));
    EXPECT_RAISES(unset->draw(out.data(), 0, guyonStateOfSpots({1.0, 1.0, 1.0})),
                  "Exception Error: setTime() has not been called");
    Generator blank(4);
    EXPECT_EQ(blank.dimension(), 0u);
    EXPECT_EQ(blank.pathWeights()(0, 0), 1.0);
    EXPECT_RAISES(blank.set(0, 1, kSimGrid, 1, nullptr), "Exception Error: the generator has no correlation matrices");
}

// The factor of a draw, the base factor changed by one rank-one step, agrees
// with a fresh Cholesky factorisation of rho0 + q 11^T, q = (1 - lambda) /
// lambda; the draw is sqrt(lambda dt) times it times the normals.
TEST(GuyonLocalCorrelationGaussianGeneratorNew, DrawsUseTheRankOneUpdatedFactor) {
    const Matrix rho0 = rho0Of3();
    for (double lambda : {0.3, 1.0, 1.2}) {
        const std::uint64_t seed = 17;
        auto g = preparedClone(flatModel(lambda), 2, kSimGrid, seed);
        g->setTime(1, {});
        boost::random::mt19937 engine(static_cast<std::uint32_t>(0 + 1 * seed));
        boost::random::normal_distribution<double> normal(0.0, 1.0);
        const double q = (1.0 - lambda) / lambda;
        Matrix shifted(3, 3), fresh(3, 3, 0.0);
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) shifted(i, j) = rho0(i, j) + q;
        ASSERT_TRUE(CholeskyDecomposition::compute(fresh, shifted));
        for (std::size_t p = 0; p < 2; ++p) {
            std::vector<double> out(3), z(3);
            g->draw(out.data(), p, guyonStateOfSpots({100.0, 100.0, 100.0}));
            for (auto& v : z) v = normal(engine);
            EXPECT_FALSE(g->lastDrawProjected());
            EXPECT_NEAR(g->lastLambda(), lambda, 1e-15);
            const Matrix& factor = g->getCholeskyDecompOfCurrentProxyCorrelationMatrix();
            for (std::size_t i = 0; i < 3; ++i) {
                double sum = 0.0;
                for (std::size_t c = 0; c <= i; ++c) {
                    EXPECT_NEAR(factor(c, i), fresh(i, c), 1e-14) << lambda << " " << i << "," << c;
                    sum += fresh(i, c) * z[c];
                }
                EXPECT_NEAR(out[i], std::sqrt(lambda * 0.75) * sum, 1e-13) << lambda << " " << i;
            }
        }
    }
}

// lambda = 3 over rho0 with 0.3 off the diagonal mixes to -1.1: the downdate
// fails and the draw uses the full projected root of the mixture.
TEST(GuyonLocalCorrelationGaussianGeneratorNew, FailedDowndateDrawsFromTheProjection) {
    auto g = preparedClone(flatModel(3.0, guyonFlatCorrelation(3, 0.3)), 1, kSimGrid, 6);
    g->setTime(0, {});
    std::vector<double> out(3), z(3);
    g->draw(out.data(), 0, guyonStateOfSpots({100.0, 100.0, 100.0}));
    EXPECT_TRUE(g->lastDrawProjected());
    EXPECT_NEAR(g->lastLambda(), 3.0, 1e-15);
    Matrix projected;
    ProjectToCorrelation::projectToCorrelationMatrixCholesky(projected, nullptr, guyonFlatCorrelation(3, -1.1), 1e-5);
    boost::random::mt19937 engine(6u);
    boost::random::normal_distribution<double> normal(0.0, 1.0);
    for (auto& v : z) v = normal(engine);
    for (std::size_t i = 0; i < 3; ++i) {
        double sum = 0.0;
        for (std::size_t c = 0; c < 3; ++c) sum += projected(i, c) * z[c];
        EXPECT_NEAR(out[i], 0.5 * sum, 1e-13) << i;
        EXPECT_TRUE(std::isfinite(out[i]));
    }
}

// 10^6 draws have the covariance dt (lambda rho0 + (1 - lambda) 11^T) within
// four standard errors, for constant weights and lambda below and above 1,
// and for lambda read at the path's index level.
TEST(GuyonLocalCorrelationGaussianGeneratorNew, ReproducesTargetCorrelation) {
    const Matrix rho0 = rho0Of3();
    struct Case {
        CorrelationModelLocalGuyon model;
        std::vector<double> spots;
        double lambda;
    };
    const std::vector<Case> cases = {
        {flatModel(0.5), {100.0, 100.0, 100.0}, 0.5},
        {flatModel(1.2), {100.0, 100.0, 100.0}, 1.2},
        // I = (80 + 95 + 110) / 3 = 95: half way between 0.1 and 0.7.
        {CorrelationModelLocalGuyon(rho0, rho0, guyonMatrixOf({{0.1, 0.7}}), {0.0}, {90.0, 100.0}, "IDX",
                                    {"A", "B", "C"}, {1.0 / 3, 1.0 / 3, 1.0 / 3}),
         {80.0, 95.0, 110.0}, 0.4},
    };
    for (const Case& c : cases) {
        auto g = preparedClone(c.model, 1, kSimGrid, 23);
        g->setTime(1, {});
        const StateAccess state = guyonStateOfSpots(c.spots);
        Matrix target(3, 3);
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                target(i, j) = 0.75 * (i == j ? 1.0 : c.lambda * rho0(i, j) + 1.0 - c.lambda);
        // One path drawn again and again within the step keeps its weights.
        TessrinTest::expectGuyonCovariance([&](double* x) { g->draw(x, 0, state); }, 3, target, 1000000);
    }
}

// Clones reseed from the share and the model's seed.
TEST(GuyonLocalCorrelationGaussianGeneratorNew, ClonesMixTheSeedIntoTheirStreams) {
    TessrinTest::expectGuyonStreamOfSeedAndShare(
        [](std::uint64_t seed) { return flatModel(0.5).createProcessRandomNumberGenerator(seed); });
}

// In the path generator: three constituents carrying spot, variance and
// dividend, on several threads.
struct Basket {
    std::vector<std::shared_ptr<DiscretizedProcess> > processes;
    explicit Basket(double dividendFraction) {
        const double spots[3] = {100.0, 80.0, 120.0}, sigmas[3] = {0.2, 0.3, 0.25};
        for (std::size_t i = 0; i < 3; ++i) {
            auto p = std::make_shared<TessrinTest::GuyonBasketTestProcess>(spots[i], sigmas[i], dividendFraction);
            p->setRank(i);
            const std::string id = std::to_string(i);
            p->setDescriptions({"SPOT_" + id, "VARIANCE_" + id, "TOTALDIVIDEND_" + id});
            processes.push_back(p);
        }
    }
};

Matrix finalStates(const std::shared_ptr<ProcessRandomNumberGenerator>& rng, double dividendFraction,
                   std::uint64_t threads, std::uint64_t paths = 300) {
    Scenario s;
    s.name = "base";
    s.processes = Basket(dividendFraction).processes;
    s.rng = rng;
    PathGeneratorParameter param;
    param.numberOfSimulations = paths;
    param.maxNumThreads = threads;
    param.numberOfTimeStepsPerYear = 20;
    PathGenerator pg({s}, {0.0, 0.5, 1.0}, param);
    pg.step();
    pg.step();
    return pg.state(0);
}

// With lambda 1 everywhere the Guyon generator is the constant-correlation
// generator over rho0 (same seeding, same factor, same normals), up to the
// rounding of the scaling, at any number of threads.
TEST(GuyonLocalCorrelationGaussianGeneratorNew, LambdaOneMatchesConstantCorrelationInThePathGenerator) {
    const Matrix rho0 = rho0Of3();
    for (std::uint64_t threads : {1u, 3u}) {
        const Matrix guyon = finalStates(flatModel(1.0).createProcessRandomNumberGenerator(5), 0.01, threads);
        const Matrix constant =
            finalStates(CorrelationModelConstant(rho0).createProcessRandomNumberGenerator(5), 0.01, threads);
        ASSERT_EQ(guyon.size1(), constant.size1());
        ASSERT_EQ(guyon.size2(), 9u);
        for (std::size_t i = 0; i < guyon.size1(); ++i)
            for (std::size_t j = 0; j < 9; ++j)
                EXPECT_NEAR(guyon(i, j), constant(i, j), 1e-10 * std::fabs(constant(i, j))) << i << "," << j;
    }
}

// Paths depend on the seed and the number of threads only: repeated runs
// with an index-dependent lambda and growing weights are identical.
TEST(GuyonLocalCorrelationGaussianGeneratorNew, PathsDependOnSeedAndThreadsOnly) {
    const Matrix rho0 = rho0Of3();
    const CorrelationModelLocalGuyon model(rho0, rho0, guyonMatrixOf({{1.0, 0.3, 1.1}, {0.8, 0.2, 1.3}}), {0.0, 1.0},
                                           {90.0, 100.0, 110.0}, "IDX", {"A", "B", "C"}, {0.3, 0.4, 0.3});
    const Matrix a = finalStates(model.createProcessRandomNumberGenerator(9), 0.02, 4, 1000);
    const Matrix b = finalStates(model.createProcessRandomNumberGenerator(9), 0.02, 4, 1000);
    const Matrix other = finalStates(model.createProcessRandomNumberGenerator(10), 0.02, 4, 1000);
    bool same = true, differs = false;
    for (std::size_t i = 0; i < a.size1(); ++i)
        for (std::size_t j = 0; j < a.size2(); ++j) {
            same = same && a(i, j) == b(i, j);
            differs = differs || a(i, j) != other(i, j);
            EXPECT_TRUE(std::isfinite(a(i, j)));
        }
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs);
}

}  // namespace GuyonLocalCorrelationGaussianGeneratorNewTestUnit
}  // namespace
