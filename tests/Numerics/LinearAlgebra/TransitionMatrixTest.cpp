#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include <Eigen/Dense>
#include <sstream>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/LinearAlgebra/MatrixTestUtils.h"
#include "Numerics/LinearAlgebra/TransitionMatrix.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace TransitionMatrixTestUnit {

using namespace Zureduzad::Numerics::LinearAlgebra;

namespace {

using TessrinTest::expectMatrixNear;
using TessrinTest::squareMatrix;

const Matrix kRating = squareMatrix(3, {0.90, 0.08, 0.02, 0.05, 0.85, 0.10, 0.0, 0.0, 1.0});

}  // namespace

TEST(TransitionMatrix, Validity) {
    const struct {
        Matrix P;
        bool valid;
    } cases[] = {
        {kRating, true},
        {squareMatrix(1, {1}), true},
        {squareMatrix(2, {0.5, 0.5 + 2e-10, 0, 1}), false},       // row sum 1 + 2e-10
        {squareMatrix(2, {0.5, 0.5 + 5e-11, 0, 1}), true},        // row sum 1 + 5e-11
        {squareMatrix(2, {1.1, -0.1, 0, 1}), false},              // entries outside [0, 1]
        {squareMatrix(2, {0.5, 0.5, 1e-9, 1 - 1e-9}), false},     // default state not absorbing
        {Matrix(2, 3, 0.0), false},
        {Matrix(0, 0), false},
    };
    for (const auto& c : cases) EXPECT_EQ(TransitionMatrixBase::isValidTransitionMatrix(c.P), c.valid);

    EXPECT_TRUE(TransitionMatrixBase::isValidGeneratorMatrix(squareMatrix(2, {-0.1, 0.1, 0, 0})));
    EXPECT_TRUE(TransitionMatrixBase::isValidGeneratorMatrix(Matrix(0, 0)));
    EXPECT_FALSE(TransitionMatrixBase::isValidGeneratorMatrix(squareMatrix(2, {0.1, -0.1, 0, 0})));
    EXPECT_FALSE(TransitionMatrixBase::isValidGeneratorMatrix(squareMatrix(2, {-0.1, 0.2, 0, 0})));
    EXPECT_FALSE(TransitionMatrixBase::isValidGeneratorMatrix(Matrix(1, 2, 0.0)));
}

TEST(TransitionMatrix, ExponentialClosedForms) {
    Matrix E;
    TransitionMatrixBase::exp(E, Matrix(3, 3, 0.0), 2.5);
    expectMatrixNear(E, boost::numeric::ublas::identity_matrix<double>(3), 0.0);
    TransitionMatrixBase::exp(E, kRating, 0.0);
    expectMatrixNear(E, boost::numeric::ublas::identity_matrix<double>(3), 0.0);
    // Two-state chain with rates a (0 -> 1) and b (1 -> 0).
    const double a = 0.3, b = 0.2, t = 1.7, s = a + b;
    TransitionMatrixBase::exp(E, squareMatrix(2, {-a, a, b, -b}), t);
    const double decay = std::exp(-s * t);
    expectMatrixNear(E, squareMatrix(2, {(b + a * decay) / s, a * (1 - decay) / s, b * (1 - decay) / s, (a + b * decay) / s}),
               1e-14);
    EXPECT_RAISES(TransitionMatrixBase::exp(E, Matrix(2, 3), 1.0),
                  "Exception Cannot compute exp for a non-squared matrix.");
}

TEST(TransitionMatrix, LogarithmAndGenerator) {
    Matrix L;
    TransitionMatrixBase::log(L, boost::numeric::ublas::identity_matrix<double>(3));
    expectMatrixNear(L, Matrix(3, 3, 0.0), 0.0);
    TransitionMatrixBase::computeGenerator(L, boost::numeric::ublas::identity_matrix<double>(3));
    expectMatrixNear(L, Matrix(3, 3, 0.0), 0.0);
    TransitionMatrixBase::computeGenerator(L, squareMatrix(1, {1}));
    expectMatrixNear(L, squareMatrix(1, {0}), 0.0);

    // log of the two-state closed form recovers the rates.
    const double a = 0.3, b = 0.2, s = a + b, decay = std::exp(-s);
    const Matrix P = squareMatrix(2, {(b + a * decay) / s, a * (1 - decay) / s, b * (1 - decay) / s, (a + b * decay) / s});
    TransitionMatrixBase::log(L, P);
    expectMatrixNear(L, squareMatrix(2, {-a, a, b, -b}), 1e-13);

    Matrix Q, E;
    TransitionMatrixBase::computeGenerator(Q, kRating);
    EXPECT_TRUE(TransitionMatrixBase::isValidGeneratorMatrix(Q));
    TransitionMatrixBase::exp(E, Q, 1.0);
    expectMatrixNear(E, kRating, 2e-3);  // regularisation moved the small negative entry
}

TEST(TransitionMatrix, GeneratorRoundTripWithoutRegularisation) {
    const Matrix P = squareMatrix(3, {0.95, 0.04, 0.01, 0.03, 0.92, 0.05, 0.0, 0.0, 1.0});
    Matrix Q, E;
    TransitionMatrixBase::computeGenerator(Q, P);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            if (i != j) {
                EXPECT_GE(Q(i, j), 0.0);
            }
    TransitionMatrixBase::exp(E, Q, 1.0);
    expectMatrixNear(E, P, 1e-14);
}

TEST(TransitionMatrix, RegularisationAndErrors) {
    Matrix Q = squareMatrix(3, {-0.1, -0.05, 0.15, 0.2, -0.2, 0.0, 0, 0, 0});
    Matrix row = squareMatrix(3, {0, 0, 0, -0.1, -0.05, 0.15, 0, 0, 0});  // diagonal in the middle
    TransitionMatrixBase::regularizeGeneratorDA(row);
    EXPECT_EQ(row(1, 0), 0.0);
    EXPECT_DOUBLE_EQ(row(1, 1), -0.15);
    EXPECT_EQ(row(1, 2), 0.15);

    Matrix L(2, 2, 7.0);
    EXPECT_RAISES(TransitionMatrixBase::computeGenerator(L, squareMatrix(2, {0.5, 0.5, 0.1, 0.9})),
                  "Exception Given matrix is not a valid transition matrix.");
    EXPECT_EQ(L(0, 0), 7.0);
    EXPECT_RAISES(TransitionMatrixBase::log(L, Matrix(2, 3)), "Exception Cannot compute log for a non-squared matrix.");
    // A row whose diagonal is below 0.5: P - I has norm 1.6 but spectral
    // radius 0.8, and the series converges to the logarithm.
    TransitionMatrixBase::computeGenerator(L, squareMatrix(2, {0.2, 0.8, 0, 1}));
    expectMatrixNear(L, squareMatrix(2, {std::log(0.2), -std::log(0.2), 0, 0}), 1e-11);
    // An eigenvalue -1 of P: (P - I)^k = (-2)^(k-1) (P - I) grows, and its
    // trace proves a spectral radius of at least 1 at once.
    const Matrix before = L;
    EXPECT_RAISES(TransitionMatrixBase::log(L, squareMatrix(2, {0, 1, 1, 0})),
                  "Exception Cannot compute log: the series does not converge, the spectral radius of P - I is not "
                  "below 1 ((P - I)^2 has the norm 4 and the trace 4 for 2 states).");
    expectMatrixNear(L, before, 0.0);  // untouched
    // An eigenvalue 0 of P (a state that always leaves): the powers of P - I
    // keep the norm 2, the series has no limit, and the term cap ends it.
    EXPECT_RAISES_STARTING(TransitionMatrixBase::log(L, squareMatrix(2, {0, 1, 0, 1})),
                           "Exception Cannot compute log: the series does not converge within 19999 terms, its "
                           "remainder may exceed inf > 1e-10.");
    expectMatrixNear(L, before, 0.0);
}

namespace {

// Independent logarithm of a diagonalisable matrix: eigen decomposition
// P = V D V^-1 (complex in general), principal logarithms of the eigenvalues.
Eigen::MatrixXcd eigenLog(const Matrix& P, Eigen::VectorXcd& lambda) {
    const Eigen::Index n = static_cast<Eigen::Index>(P.size1());
    Eigen::MatrixXd M(n, n);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j) M(i, j) = P(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
    const Eigen::EigenSolver<Eigen::MatrixXd> solver(M);
    lambda = solver.eigenvalues();
    const Eigen::MatrixXcd V = solver.eigenvectors();
    Eigen::VectorXcd logLambda(n);
    for (Eigen::Index i = 0; i < n; ++i) logLambda[i] = std::log(lambda[i]);
    return V * logLambda.asDiagonal() * V.inverse();
}

void expectLogAgreesWithEigen(const Matrix& P, double tolerance) {
    Eigen::VectorXcd lambda;
    const Eigen::MatrixXcd reference = eigenLog(P, lambda);
    Matrix L, E;
    TransitionMatrixBase::log(L, P);
    for (std::size_t i = 0; i < P.size1(); ++i)
        for (std::size_t j = 0; j < P.size2(); ++j) {
            const auto ij = static_cast<Eigen::Index>(i);
            const auto jj = static_cast<Eigen::Index>(j);
            EXPECT_NEAR(reference(ij, jj).imag(), 0.0, 1e-12) << i << " " << j;
            EXPECT_NEAR(L(i, j), reference(ij, jj).real(), tolerance) << i << " " << j;
        }
    // exp(log P) = P.
    TransitionMatrixBase::exp(E, L, 1.0);
    expectMatrixNear(E, P, tolerance);
}

double spectralRadiusOfPMinusI(const Eigen::VectorXcd& lambda) {
    double r = 0.0;
    for (Eigen::Index i = 0; i < lambda.size(); ++i) r = std::max(r, std::abs(lambda[i] - 1.0));
    return r;
}

}  // namespace

TEST(TransitionMatrix, LogarithmWhereverTheSeriesConverges) {
    // A state that stays with probability 0.1 (spectral radius of P - I 0.9,
    // norm 1.8): log P = [[ln 0.1, -ln 0.1], [0, 0]].
    Matrix L;
    TransitionMatrixBase::log(L, squareMatrix(2, {0.1, 0.9, 0, 1}));
    expectMatrixNear(L, squareMatrix(2, {std::log(0.1), -std::log(0.1), 0, 0}), 1e-10);
    // Spectral radius 0.95 and 0.995: slowly converging, still exact.
    for (double stay : {0.05, 0.005}) {
        TransitionMatrixBase::log(L, squareMatrix(2, {stay, 1 - stay, 0, 1}));
        expectMatrixNear(L, squareMatrix(2, {std::log(stay), -std::log(stay), 0, 0}), 1e-10);
    }
    // Two small real eigenvalues (0.328 and 0.122) in a three-state chain,
    // and a pair of complex eigenvalues.
    expectLogAgreesWithEigen(squareMatrix(3, {0.15, 0.05, 0.8, 0.1, 0.3, 0.6, 0, 0, 1}), 1e-10);
    expectLogAgreesWithEigen(squareMatrix(4, {0.6, 0.3, 0.05, 0.05, 0.05, 0.6, 0.3, 0.05, 0.3, 0.05, 0.6, 0.05, 0, 0, 0, 1}),
                             1e-10);

    // Random five-state chains with stay probabilities from 0.02 to 0.9: where
    // every eigenvalue lies within 0.99 of 1 the series agrees with the
    // eigen decomposition; where one lies beyond 1 it is refused.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> stay(0.02, 0.9), weight(0.0, 1.0);
    int converging = 0, diverging = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const std::size_t n = 5;
        Matrix P(n, n, 0.0);
        for (std::size_t i = 0; i + 1 < n; ++i) {
            P(i, i) = stay(rng);
            std::vector<double> w(n);
            double total = 0.0;
            for (std::size_t j = 0; j < n; ++j) total += w[j] = j == i ? 0.0 : weight(rng);
            for (std::size_t j = 0; j < n; ++j)
                if (j != i) P(i, j) = (1.0 - P(i, i)) * w[j] / total;
        }
        P(n - 1, n - 1) = 1.0;
        Eigen::VectorXcd lambda;
        eigenLog(P, lambda);
        const double radius = spectralRadiusOfPMinusI(lambda);
        if (radius < 0.99) {
            ++converging;
            SCOPED_TRACE(radius);
            expectLogAgreesWithEigen(P, 1e-9);
        } else if (radius > 1.0) {
            ++diverging;
            Matrix untouched(1, 1, 3.0);
            EXPECT_RAISES_STARTING(TransitionMatrixBase::log(untouched, P), "Exception Cannot compute log: the series "
                                                                           "does not converge");
            EXPECT_EQ(untouched(0, 0), 3.0);
        }
    }
    EXPECT_GT(converging, 10);
    EXPECT_GT(diverging, 3);
}

namespace {

// Independent exponential of a diagonalisable matrix: t Q = V diag(t lambda) V^-1.
Eigen::MatrixXd eigenExp(const Matrix& Q, double t) {
    const Eigen::Index n = static_cast<Eigen::Index>(Q.size1());
    Eigen::MatrixXd M(n, n);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j) M(i, j) = Q(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
    const Eigen::EigenSolver<Eigen::MatrixXd> solver(M);
    const Eigen::MatrixXcd V = solver.eigenvectors();
    Eigen::VectorXcd expLambda(n);
    for (Eigen::Index i = 0; i < n; ++i) expLambda[i] = std::exp(t * solver.eigenvalues()[i]);
    const Eigen::MatrixXcd E = V * expLambda.asDiagonal() * V.inverse();
    EXPECT_LT(E.imag().cwiseAbs().maxCoeff(), 1e-12);
    return E.real();
}

}  // namespace

// An 18-grade matrix whose low grades migrate fast: over 30 years the plain
// series summed terms of size 1e20 and gave probabilities far outside [0, 1].
// Every horizon agrees with the eigen decomposition, rows sum to one and no
// probability is negative.
TEST(TransitionMatrix, ExponentialAtLongHorizons) {
    const std::size_t n = 18;
    Matrix Q, E;
    TransitionMatrixBase::computeGenerator(Q, TessrinTest::agencyLikeOneYearMatrix(n));
    ASSERT_TRUE(TransitionMatrixBase::isValidGeneratorMatrix(Q));
    for (double t : {0.01, 1.0, 5.0, 10.0, 20.0, 30.0, 50.0, 100.0}) {
        SCOPED_TRACE(t);
        TransitionMatrixBase::exp(E, Q, t);
        const Eigen::MatrixXd reference = eigenExp(Q, t);
        double worst = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            double sum = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                worst = std::max(worst, std::fabs(E(i, j) - reference(static_cast<Eigen::Index>(i),
                                                                      static_cast<Eigen::Index>(j))));
                EXPECT_GE(E(i, j), 0.0) << i << " " << j;
                sum += E(i, j);
            }
            EXPECT_NEAR(sum, 1.0, 1e-15) << i;
        }
        EXPECT_LT(worst, 1e-13);
        EXPECT_EQ(E(n - 1, n - 1), 1.0);
    }
    // The default column over 30 years: close to certain default for the
    // lowest grades, still far from it for the best.
    TransitionMatrixBase::exp(E, Q, 30.0);
    EXPECT_GT(E(n - 2, n - 1), 0.95);
    EXPECT_LT(E(0, n - 1), 0.2);
}

TEST(TransitionMatrix, ExponentialRefusesNegativeOrUndefinedTimes) {
    Matrix E(1, 1, 7.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double t : {-1e-3, -2.0, nan, std::numeric_limits<double>::infinity()}) {
        std::ostringstream text;
        text << "Exception Cannot compute exp for the time " << t << ": it must be a finite number >= 0.";
        EXPECT_RAISES(TransitionMatrixBase::exp(E, kRating, t), text.str());
    }
    EXPECT_EQ(E(0, 0), 7.0);
    Matrix withNaN = kRating;
    withNaN(1, 0) = nan;
    EXPECT_RAISES(TransitionMatrixBase::exp(E, withNaN, 1.0),
                  "Exception Cannot compute exp of a matrix with an entry that is not a finite number.");
}

}  // namespace TransitionMatrixTestUnit
}  // namespace
