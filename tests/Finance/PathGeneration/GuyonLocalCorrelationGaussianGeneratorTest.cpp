#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>

#include "Finance/PathGeneration/GuyonLocalCorrelationGaussianGenerator.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/CholeskyDecomposition.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/LinearAlgebra/ProjectToCorrelation.h"
#include "support/ErrorText.h"
#include "support/GuyonTestSupport.h"

namespace {
namespace GuyonLocalCorrelationGaussianGeneratorTestUnit {

using Zureduzad::Finance::PathGeneration::GuyonLocalCorrelationGaussianGenerator;
using Zureduzad::Finance::PathGeneration::ProcessRandomNumberGenerator;
using Zureduzad::Finance::PathGeneration::StateAccess;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::CholeskyDecomposition;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using Zureduzad::Numerics::LinearAlgebra::ProjectToCorrelation;
using TessrinTest::guyonFlatCorrelation;
using TessrinTest::guyonMatrixOf;
using TessrinTest::guyonStateOfSpots;
using TessrinTest::guyonStateRow;

typedef GuyonLocalCorrelationGaussianGenerator Generator;

const Grid1D kIndexGrid(std::vector<double>{90.0, 100.0, 110.0});
const Grid1D kSimGrid(std::vector<double>{0.0, 0.25, 1.0});

Matrix rowOf(const std::vector<double>& values) { return guyonMatrixOf({values}); }

std::shared_ptr<const Matrix> weightsOf(std::size_t paths, std::size_t n, double w) {
    return std::make_shared<const Matrix>(paths, n, w);
}

// Every path has the given spots (and zero dividends).
Matrix corr0Of3() { return guyonMatrixOf({{1.0, 0.6, 0.3}, {0.6, 1.0, 0.4}, {0.3, 0.4, 1.0}}); }
Matrix corr1Of3() { return guyonMatrixOf({{1.0, 0.9, 0.8}, {0.9, 1.0, 0.85}, {0.8, 0.85, 1.0}}); }

// lambda(I) on the grid 90, 100, 110 with the row 0.2, 0.5, 0.8 (and other
// rows): I = sum spots * weights.
TEST(GuyonLocalCorrelationGaussianGenerator, LambdaLookUp) {
    struct Case {
        std::vector<double> spots, weights, row;
        std::vector<double> grid;
        double lambda;
    };
    const std::vector<Case> cases = {
        {{50.0, 50.0}, {1.0, 1.0}, {0.2, 0.5, 0.8}, {90.0, 100.0, 110.0}, 0.5},       // on a node
        {{95.0}, {1.0}, {0.2, 0.5, 0.8}, {90.0, 100.0, 110.0}, 0.35},                 // half way
        {{40.0, 30.0}, {2.0, 0.5}, {0.2, 0.5, 0.8}, {90.0, 100.0, 110.0}, 0.2 + 0.3 * 5.0 / 10.0},  // I = 95
        {{80.0}, {1.0}, {0.2, 0.5, 0.8}, {90.0, 100.0, 110.0}, 0.2},                  // below the grid
        {{90.0}, {1.0}, {0.2, 0.5, 0.8}, {90.0, 100.0, 110.0}, 0.2},                  // first node
        {{120.0}, {1.0}, {0.2, 0.5, 0.8}, {90.0, 100.0, 110.0}, 0.8},                 // above the grid
        {{100.0}, {1.0}, {0.0, 0.0, 0.0}, {90.0, 100.0, 110.0}, 1e-8},                // floored
        {{100.0}, {1.0}, {-0.5, -0.5, -0.5}, {90.0, 100.0, 110.0}, 1e-8},             // floored
        {{100.0}, {1.0}, {1.5, 2.0, 2.5}, {90.0, 100.0, 110.0}, 2.0},                 // above 1 kept
        {{50.0}, {1.0}, {0.7}, {100.0}, 0.7},                                         // one-point grid
        {{150.0}, {1.0}, {0.7}, {100.0}, 0.7},
        {{}, {}, {0.3, 0.6}, {-1.0, 1.0}, 0.45},                                      // no spots: I = 0
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        EXPECT_NEAR(Generator::computeLambda(c.spots, rowOf(c.row), Grid1D(c.grid), c.weights), c.lambda, 1e-14)
            << "case " << k;
    }
}

// The mixture reads only the strict lower triangles of A and B and sets a
// unit diagonal; the member form uses corr0 and corr1.
TEST(GuyonLocalCorrelationGaussianGenerator, MixtureOfTwoMatrices) {
    Matrix a = corr0Of3(), b = corr1Of3();
    a(0, 1) = a(0, 2) = a(1, 2) = 99.0;  // upper triangles are not read
    b(0, 1) = 77.0;
    a(1, 1) = b(2, 2) = 5.0;  // nor the diagonals
    const std::vector<double> spots{100.0, 100.0, 100.0}, weights{1.0 / 3, 1.0 / 3, 1.0 / 3};
    Matrix out(1, 1, 42.0);
    Generator::computeCorrelationMatrix(out, spots, rowOf({0.25, 0.25, 0.25}), kIndexGrid, weights, a, b);
    ASSERT_EQ(out.size1(), 3u);
    ASSERT_EQ(out.size2(), 3u);
    const Matrix c0 = corr0Of3(), c1 = corr1Of3();
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            const double expected = i == j ? 1.0 : 0.25 * c0(i, j) + 0.75 * c1(i, j);
            EXPECT_NEAR(out(i, j), expected, 1e-15) << i << "," << j;
        }

    Generator g(c0, c1, kIndexGrid, weightsOf(1, 3, 1.0 / 3), true, 1);
    Matrix member;
    g.computeCorrelationMatrix(member, spots, weights, rowOf({0.25, 0.25, 0.25}));
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(member(i, j), i == j ? 1.0 : out(i, j));
}

// The square root by a rank-one change of the base factor: the column-major
// factor agrees with a fresh Cholesky factorisation of rho0 + q 11^T, and
// lambda times it times its transpose is the mixture lambda rho0 + (1 -
// lambda) 11^T, for lambda below, at and above 1.
TEST(GuyonLocalCorrelationGaussianGenerator, RankOneSquareRootAgreesWithFreshFactor) {
    const Matrix rho0 = corr0Of3();
    Matrix l0(3, 3, 0.0);
    ASSERT_TRUE(CholeskyDecomposition::compute(l0, rho0));
    const Matrix r = boost::numeric::ublas::trans(l0);
    const std::vector<double> spots{100.0}, weights{1.0};
    for (double lambda : {1e-8, 0.05, 0.4, 1.0, 1.2, 1.5}) {
        Matrix out(3, 3, 0.0);
        std::vector<double> work(3, 0.0);
        bool full = true;
        const double s = Generator::computeSqrtCorrelationMatrix(out, {100.0, 0.0, 0.0}, rowOf({lambda}),
                                                                 Grid1D(std::vector<double>{100.0}), {1.0, 1.0, 1.0},
                                                                 rho0, Matrix(), r, work, full);
        EXPECT_FALSE(full) << lambda;
        EXPECT_NEAR(s, std::sqrt(lambda), 1e-15) << lambda;
        const double q = (1.0 - lambda) / lambda;
        Matrix shifted(3, 3), fresh(3, 3, 0.0);
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) shifted(i, j) = rho0(i, j) + q;
        ASSERT_TRUE(CholeskyDecomposition::compute(fresh, shifted)) << lambda;
        // The fresh factorisation of rho0 + q 11^T loses about q * eps in
        // its later pivots.
        const double tolerance = 1e-13 + 1e-14 * std::fabs(q);
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t i = c; i < 3; ++i)
                EXPECT_NEAR(out(c, i), fresh(i, c), tolerance) << lambda << " " << i << "," << c;
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j <= i; ++j) {
                double sum = 0.0;
                for (std::size_t c = 0; c <= j; ++c) sum += out(c, i) * out(c, j);
                EXPECT_NEAR(s * s * sum, i == j ? 1.0 : lambda * rho0(i, j) + 1.0 - lambda, 1e-12)
                    << lambda << " " << i << "," << j;
            }
    }
}

// lambda = 3 with rho0 off the diagonal 0.3 mixes to -1.1 off the diagonal:
// no correlation matrix, so the downdate fails; the result is then the full
// projected root of the mixture (and 1), not a half-updated factor.
TEST(GuyonLocalCorrelationGaussianGenerator, FailedDowndateFallsBackToProjection) {
    const Matrix rho0 = guyonFlatCorrelation(3, 0.3);
    Matrix l0(3, 3, 0.0);
    ASSERT_TRUE(CholeskyDecomposition::compute(l0, rho0));
    const Matrix r = boost::numeric::ublas::trans(l0);
    Matrix out(3, 3, 0.0);
    std::vector<double> work(3, 0.0);
    bool full = false;
    const double s3 = Generator::computeSqrtCorrelationMatrix(out, {1.0, 0.0, 0.0}, rowOf({3.0}),
                                                              Grid1D(std::vector<double>{0.0}), {1.0, 1.0, 1.0}, rho0,
                                                              Matrix(), r, work, full);
    EXPECT_TRUE(full);
    EXPECT_EQ(s3, 1.0);
    Matrix mixture = guyonFlatCorrelation(3, 3.0 * 0.3 - 2.0), projected;
    ProjectToCorrelation::projectToCorrelationMatrixCholesky(projected, nullptr, mixture, 1e-5);
    for (std::size_t i = 0; i < 3; ++i) {
        double norm = 0.0;
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(out(c, i), projected(i, c), 1e-15) << i << "," << c;
            norm += out(c, i) * out(c, i);
        }
        EXPECT_NEAR(norm, 1.0, 1e-12) << i;  // a correlation matrix: unit diagonal
    }
}

TEST(GuyonLocalCorrelationGaussianGenerator, ConstructionChecks) {
    const Matrix c3 = corr0Of3();
    struct Case {
        Matrix corr0, corr1;
        std::vector<double> grid;
        std::shared_ptr<const Matrix> weights;
        std::string message;
    };
    const std::vector<Case> cases = {
        {Matrix(3, 2, 0.0), c3, {100.0}, weightsOf(1, 3, 1.0), "Exception Error: dim = 3 != #corr0.size2() =2"},
        {c3, Matrix(2, 3, 0.0), {100.0}, weightsOf(1, 3, 1.0), "Exception Error: dim = 3 != #corr1.size1() =2"},
        {c3, Matrix(3, 4, 0.0), {100.0}, weightsOf(1, 3, 1.0), "Exception Error: dim = 3 != #corr1.size2() =4"},
        {Matrix(), Matrix(), {100.0}, weightsOf(1, 3, 1.0), "Exception Error: the correlation matrices are empty"},
        {c3, c3, {}, weightsOf(1, 3, 1.0), "Exception Error: the index grid is empty"},
        {c3, c3, {100.0}, nullptr,
         "Exception Error: the index weights need one row per path and at least 3 columns, not 0 x 0"},
        {c3, c3, {100.0}, weightsOf(4, 2, 1.0),
         "Exception Error: the index weights need one row per path and at least 3 columns, not 4 x 2"},
        {c3, c3, {100.0}, weightsOf(4, 3, std::nan("")), "Exception Error: the index weights hold a value that is not finite"},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        EXPECT_RAISES(Generator(c.corr0, c.corr1, Grid1D(c.grid), c.weights, false, 1), c.message) << "case " << k;
    }
    Matrix bad = c3;
    bad(2, 1) = std::numeric_limits<double>::infinity();
    EXPECT_RAISES(Generator(c3, bad, kIndexGrid, weightsOf(1, 3, 1.0), false, 1),
                  "Exception Error: the correlation matrices hold a value that is not finite");
}

// set: one lambda row per grid time (new rows repeat the last), the step
// roots; setTime refuses the last grid time; getG and setG check the index
// and the shape, and setG reaches every clone.
TEST(GuyonLocalCorrelationGaussianGenerator, LambdaStoreAndTimeIndices) {
    Generator g(corr0Of3(), corr1Of3(), kIndexGrid, weightsOf(2, 3, 1.0), false, 3);
    EXPECT_EQ(g.numberOfLambdaRows(), 1u);
    g.setG(0, rowOf({0.1, 0.2, 0.3}));
    auto clone = std::static_pointer_cast<Generator>(g.clone());
    clone->set(0, 1, kSimGrid, 2, nullptr);
    EXPECT_EQ(g.numberOfLambdaRows(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(g.getG(k)(0, 2), 0.3) << k;
    ASSERT_EQ(clone->sqrtTimeSteps().size(), 2u);
    EXPECT_DOUBLE_EQ(clone->sqrtTimeSteps()[0], 0.5);
    EXPECT_DOUBLE_EQ(clone->sqrtTimeSteps()[1], std::sqrt(0.75));

    g.setG(2, rowOf({0.7, 0.8, 0.9}));
    EXPECT_EQ(g.currentTimeIndex(), 2u);
    EXPECT_EQ(clone->getG(2)(0, 0), 0.7);
    EXPECT_EQ(clone->getG(1)(0, 0), 0.1);

    const StateAccess none;
    clone->setTime(1, none);
    EXPECT_EQ(clone->currentTimeIndex(), 1u);
    EXPECT_RAISES_STARTING(clone->setTime(2, none), "Exception Error invalid time index 2 3 ");
    EXPECT_RAISES_STARTING(clone->setTime(3, none), "Exception Error invalid time index 3 3 ");
    EXPECT_EQ(clone->currentTimeIndex(), 1u);
    EXPECT_RAISES_STARTING(g.getG(3), "Exception illegal time index 3 >= 3 ");
    EXPECT_RAISES_STARTING(g.setG(3, rowOf({1.0, 1.0, 1.0})), "Exception illegal time index 3 >= 3 ");
    EXPECT_RAISES(g.setG(1, rowOf({1.0, 1.0})), "Exception sizes missmatch 1 != 1 / 2 != 3");
    EXPECT_RAISES(g.setG(1, guyonMatrixOf({{1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}})),
                  "Exception sizes missmatch 2 != 1 / 3 != 3");
    EXPECT_RAISES(g.setG(1, rowOf({1.0, std::nan(""), 1.0})),
                  "Exception Error: the lambda row holds a value that is not finite");
    EXPECT_EQ(g.getG(1)(0, 1), 0.2);
}

// Draws reproduce sqrt(dt) L z with z from mt19937 seeded by thread index +
// thread count * construction seed and boost's normal distribution, L the
// lower Cholesky factor of the mixture (row i uses z_0 .. z_i).
TEST(GuyonLocalCorrelationGaussianGenerator, DrawsAreTheScaledFactorTimesNormals) {
    const Matrix c0 = corr0Of3(), c1 = corr1Of3();
    for (std::uint64_t seed : {0u, 5u, 123456u}) {
        Generator g(c0, c1, kIndexGrid, weightsOf(4, 3, 1.0 / 3.0), true, seed);
        g.setG(0, rowOf({0.2, 0.5, 0.8}));
        auto clone = std::static_pointer_cast<Generator>(g.clone());
        clone->set(1, 3, kSimGrid, 4, nullptr);
        clone->setTime(1, {});
        // I = 95: lambda 0.35 (rows added by set repeat row 0).
        const StateAccess state = guyonStateOfSpots({95.0, 95.0, 95.0});
        Matrix mixture(3, 3), l(3, 3);
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) mixture(i, j) = i == j ? 1.0 : 0.35 * c0(i, j) + 0.65 * c1(i, j);
        ASSERT_TRUE(CholeskyDecomposition::compute(l, mixture));
        boost::random::mt19937 engine(static_cast<std::uint32_t>(1 + 3 * seed));
        boost::random::normal_distribution<double> normal(0.0, 1.0);
        for (std::size_t path = 0; path < 4; ++path) {
            std::vector<double> out(3), z(3);
            clone->draw(out.data(), path, state);
            for (auto& v : z) v = normal(engine);
            EXPECT_FALSE(clone->lastDrawProjected());
            for (std::size_t i = 0; i < 3; ++i) {
                double sum = 0.0;
                for (std::size_t c = 0; c <= i; ++c) sum += l(i, c) * z[c];
                EXPECT_NEAR(out[i], std::sqrt(0.75) * sum, 1e-13) << seed << " " << path << " " << i;
                EXPECT_EQ(clone->lastDraw()[i], out[i]);
            }
        }
    }
}

// A mixture that is not positive definite draws from the projected root with
// full rows: row i uses every variate.
TEST(GuyonLocalCorrelationGaussianGenerator, MixtureNotPositiveDefiniteDrawsProjectedFullRows) {
    const Matrix c0 = guyonFlatCorrelation(3, -0.6), c1 = guyonFlatCorrelation(3, -0.6);
    Generator g(c0, c1, kIndexGrid, weightsOf(1, 3, 1.0), false, 9);
    g.set(0, 1, kSimGrid, 1, nullptr);
    g.setTime(0, {});
    Matrix projected;
    ProjectToCorrelation::projectToCorrelationMatrixCholesky(projected, nullptr, c0, 1e-5);
    boost::random::mt19937 engine(9u);
    boost::random::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> out(3), z(3);
    g.draw(out.data(), 0, guyonStateOfSpots({30.0, 30.0, 40.0}));
    for (auto& v : z) v = normal(engine);
    EXPECT_TRUE(g.lastDrawProjected());
    for (std::size_t i = 0; i < 3; ++i) {
        double sum = 0.0;
        for (std::size_t c = 0; c < 3; ++c) sum += projected(i, c) * z[c];
        EXPECT_NEAR(out[i], 0.5 * sum, 1e-13) << i;
        EXPECT_NEAR(g.getCholeskyDecompOfCurrentProxyCorrelationMatrix()(i, 2), projected(i, 2), 1e-15);
    }
}

// 10^6 draws have the covariance dt (lambda rho0 + (1 - lambda) rho1) within
// four standard errors: lambda from the row at the path's index level, the
// rows of ones after construction giving rho0 itself, and the floor 1e-8.
TEST(GuyonLocalCorrelationGaussianGenerator, ReproducesTargetCorrelation) {
    const Matrix c0 = corr0Of3(), c1 = corr1Of3();
    struct Case {
        std::vector<double> row;
        double lambda;
    };
    for (const Case& c : std::vector<Case>{{{0.2, 0.5, 0.8}, 0.35}, {{1.0, 1.0, 1.0}, 1.0}, {{0.0, 0.0, 0.0}, 1e-8}}) {
        Generator g(c0, c1, kIndexGrid, weightsOf(1, 3, 1.0 / 3.0), false, 11);
        g.setG(0, rowOf(c.row));
        g.set(0, 1, kSimGrid, 1, nullptr);
        g.setTime(1, {});
        const StateAccess state = guyonStateOfSpots({80.0, 95.0, 110.0});
        Matrix target(3, 3);
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                target(i, j) = 0.75 * (i == j ? 1.0 : c.lambda * c0(i, j) + (1.0 - c.lambda) * c1(i, j));
        TessrinTest::expectGuyonCovariance([&](double* x) { g.draw(x, 0, state); }, 3, target, 1000000);
    }
}

// Clones reseed from the thread index, the thread count and the
// construction seed: equal inputs give equal streams, another seed or share
// another stream.
TEST(GuyonLocalCorrelationGaussianGenerator, ClonesMixTheSeedIntoTheirStreams) {
    TessrinTest::expectGuyonStreamOfSeedAndShare([](std::uint64_t seed) {
        return std::make_shared<Generator>(corr0Of3(), corr1Of3(), kIndexGrid, weightsOf(1, 3, 1.0 / 3.0), false, seed);
    });
}

// The generator keeps its own copy of the weights: the caller's pointer and
// matrix may go or change; setWeights replaces them for every clone.
TEST(GuyonLocalCorrelationGaussianGenerator, HoldsItsOwnCopyOfTheWeights) {
    auto weights = std::make_shared<Matrix>(2, 3, 1.0 / 3.0);
    std::shared_ptr<const Matrix> callers = weights;
    Generator g(corr0Of3(), corr1Of3(), kIndexGrid, callers, false, 1);
    (*weights)(0, 0) = 50.0;
    callers.reset();
    weights.reset();
    EXPECT_EQ(g.weights()(0, 0), 1.0 / 3.0);
    g.setG(0, rowOf({0.2, 0.5, 0.8}));
    auto clone = std::static_pointer_cast<Generator>(g.clone());
    clone->set(0, 1, kSimGrid, 2, nullptr);
    clone->setTime(0, {});
    std::vector<double> out(3);
    clone->draw(out.data(), 1, guyonStateOfSpots({95.0, 95.0, 95.0}));
    Matrix mixture;
    clone->computeCorrelationMatrix(mixture, {95.0, 95.0, 95.0}, {1.0 / 3, 1.0 / 3, 1.0 / 3}, rowOf({0.2, 0.5, 0.8}));
    EXPECT_NEAR(mixture(1, 0), 0.35 * 0.6 + 0.65 * 0.9, 1e-15);

    g.setWeights(Matrix(2, 3, 0.0));  // index 0: lambda = row's first value
    EXPECT_EQ(clone->weights()(1, 2), 0.0);
    EXPECT_RAISES(g.setWeights(Matrix(2, 2, 0.0)),
                  "Exception Error: the index weights need one row per path and at least 3 columns, not 2 x 2");
    EXPECT_RAISES(clone->draw(out.data(), 2, guyonStateOfSpots({95.0, 95.0, 95.0})),
                  "Exception Error: no index weights for path 2, only 2 rows");
}

// A state row that is no multiple of n fails before any variate is drawn.
TEST(GuyonLocalCorrelationGaussianGenerator, StateRowOfWrongLengthFailsBeforeDrawing) {
    Generator g(corr0Of3(), corr1Of3(), kIndexGrid, weightsOf(1, 3, 1.0 / 3.0), false, 2);
    g.set(0, 1, kSimGrid, 1, nullptr);
    g.setTime(0, {});
    auto twin = g.clone();
    std::vector<double> out(3), reference(3);
    const StateAccess five = [](std::vector<double>& s, std::size_t) { s.assign(5, 100.0); };
    EXPECT_RAISES(g.draw(out.data(), 0, five),
                  "Exception Error: the compressed state has a size 5 which is no multiple of 3");
    const StateAccess empty = [](std::vector<double>& s, std::size_t) { s.clear(); };
    EXPECT_RAISES(g.draw(out.data(), 0, empty), "Exception Error: the state row is empty");
    g.draw(out.data(), 0, guyonStateOfSpots({100.0, 100.0, 100.0}));
    twin->draw(reference.data(), 0, guyonStateOfSpots({100.0, 100.0, 100.0}));
    EXPECT_EQ(out, reference);
    Generator blank(4);
    EXPECT_EQ(blank.dimension(), 0u);
    EXPECT_EQ(blank.weights()(0, 0), 1.0);
    EXPECT_RAISES(blank.draw(out.data(), 0, five), "Exception Error: the generator has no correlation matrices");
}

}  // namespace GuyonLocalCorrelationGaussianGeneratorTestUnit
}  // namespace
