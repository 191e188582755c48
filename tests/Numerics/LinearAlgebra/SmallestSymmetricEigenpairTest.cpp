#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Eigenvalues>
#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/LinearAlgebra/MatrixTestUtils.h"
#include "Numerics/LinearAlgebra/SmallestSymmetricEigenpair.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SmallestSymmetricEigenpairTestUnit {

using namespace Zureduzad::Numerics::LinearAlgebra;

namespace {

using TessrinTest::squareMatrix;

// Q diag(lambda) Q^T for a random orthogonal Q of the seed.
Matrix withEigenvalues(const std::vector<double>& lambda, unsigned seed) {
    const Eigen::Index n = static_cast<Eigen::Index>(lambda.size());
    std::mt19937 engine(seed);
    std::normal_distribution<double> normal;
    Eigen::MatrixXd X(n, n);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j) X(i, j) = normal(engine);
    const Eigen::MatrixXd Q = Eigen::HouseholderQR<Eigen::MatrixXd>(X).householderQ();
    const Eigen::MatrixXd A = Q * Eigen::Map<const Eigen::VectorXd>(lambda.data(), n).asDiagonal() * Q.transpose();
    Matrix m(lambda.size(), lambda.size());
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j) m(i, j) = 0.5 * (A(i, j) + A(j, i));
    return m;
}

Eigen::MatrixXd toEigen(const Matrix& A) {
    Eigen::MatrixXd m(A.size1(), A.size2());
    for (std::size_t i = 0; i < A.size1(); ++i)
        for (std::size_t j = 0; j < A.size2(); ++j) m(i, j) = A(i, j);
    return m;
}

// max |A v - lambda v| and |1 - |v||.
void expectEigenpair(const Matrix& A, const SmallestSymmetricEigenpair& pair, double tol) {
    const Eigen::MatrixXd a = toEigen(A);
    const Eigen::VectorXd& v = pair.vector();
    EXPECT_NEAR(v.norm(), 1.0, 1e-14);
    EXPECT_GE(v(0), 0.0);
    EXPECT_LE((a * v - pair.smallest() * v).cwiseAbs().maxCoeff(), tol * std::max(a.cwiseAbs().maxCoeff(), 1.0));
}

}  // namespace

// Random symmetric matrices of sizes 1 to 12: the eigenvalues are the full
// solver's to rounding, the vector is its vector (up to the sign convention)
// where the smallest eigenvalue is well separated, and the full solver is
// never needed.
TEST(SmallestSymmetricEigenpair, AgreesWithTheFullSolverOnRandomMatrices) {
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (std::size_t n = 1; n <= 12; ++n) {
        SmallestSymmetricEigenpair pair(n);
        for (int trial = 0; trial < 20; ++trial) {
            const double size = std::pow(10.0, 4.0 * uniform(engine));
            Matrix A(n, n);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j <= i; ++j) A(i, j) = A(j, i) = size * uniform(engine);
            pair.compute(A);
            const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> full(toEigen(A));
            const Eigen::VectorXd& lambda = full.eigenvalues();
            const Eigen::Index last = static_cast<Eigen::Index>(n) - 1;
            const double rounding = 1e-15 * static_cast<double>(n) * size;
            EXPECT_NEAR(pair.smallest(), lambda(0), rounding) << n << " " << trial;
            EXPECT_NEAR(pair.largest(), lambda(last), rounding) << n << " " << trial;
            EXPECT_FALSE(pair.usedFullSolver());
            expectEigenpair(A, pair, 1e-13);
            if (n > 1 && lambda(1) - lambda(0) > 1e-3 * size) {
                const double overlap = std::fabs(pair.vector().dot(full.eigenvectors().col(0)));
                EXPECT_NEAR(overlap, 1.0, 1e-12) << n << " " << trial;
            }
        }
    }
}

// Known eigenvalues: near-singular and slightly indefinite correlation-like
// matrices, clusters, and repeated smallest eigenvalues, where any unit
// vector of the eigenspace is right.
TEST(SmallestSymmetricEigenpair, NearSingularIndefiniteAndRepeatedSmallestEigenvalues) {
    const std::vector<std::vector<double> > spectra = {
        {1e-12, 0.5, 1.0, 1.5, 2.0},
        {-1e-9, 0.2, 0.3, 4.5},
        {-0.05, 0.4, 0.9, 1.2, 1.3, 2.25},
        {0.0, 0.0, 1.0, 3.0},
        {0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 3.7},
        {0.3, 0.3 + 1e-13, 0.3 + 2e-13, 5.0, 6.0, 7.0},
        {2.0, 2.0, 2.0},
    };
    unsigned seed = 11;
    for (const std::vector<double>& spectrum : spectra) {
        const Matrix A = withEigenvalues(spectrum, seed++);
        SmallestSymmetricEigenpair pair(spectrum.size());
        pair.compute(A);
        EXPECT_NEAR(pair.smallest(), spectrum.front(), 1e-14 * spectrum.back()) << seed;
        EXPECT_NEAR(pair.largest(), spectrum.back(), 1e-14 * spectrum.back()) << seed;
        EXPECT_FALSE(pair.usedFullSolver()) << seed;
        expectEigenpair(A, pair, 1e-14);
    }
}

// Closed forms: the equicorrelation matrix of rho has 1 - rho on the
// vectors orthogonal to (1, ..., 1) and 1 + (n - 1) rho on it; a 2 x 2
// correlation has 1 - |r| on (1, -sign r) / sqrt 2; a diagonal matrix (its
// tridiagonal form falls apart) has a unit vector; the zero matrix any.
TEST(SmallestSymmetricEigenpair, ClosedForms) {
    for (std::size_t n : {3, 10, 25}) {
        for (double rho : {0.3, -0.02, 0.95}) {
            Matrix A(n, n, rho);
            for (std::size_t i = 0; i < n; ++i) A(i, i) = 1.0;
            SmallestSymmetricEigenpair pair(n);
            pair.compute(A);
            const double low = std::min(1.0 - rho, 1.0 + (n - 1.0) * rho);
            const double high = std::max(1.0 - rho, 1.0 + (n - 1.0) * rho);
            EXPECT_NEAR(pair.smallest(), low, 1e-14 * n);
            EXPECT_NEAR(pair.largest(), high, 1e-14 * n);
            expectEigenpair(A, pair, 4e-14);
            if (rho > 0.0) {
                EXPECT_NEAR(pair.vector().sum(), 0.0, 1e-13) << n << " " << rho;
            }
        }
    }
    for (double r : {0.6, -0.6, 1.0}) {
        SmallestSymmetricEigenpair pair(2);
        pair.compute(squareMatrix(2, {1.0, r, r, 1.0}));
        EXPECT_NEAR(pair.smallest(), 1.0 - std::fabs(r), 1e-15);
        EXPECT_NEAR(pair.vector()(0), std::sqrt(0.5), 1e-15);
        EXPECT_NEAR(pair.vector()(1), r > 0.0 ? -std::sqrt(0.5) : std::sqrt(0.5), 1e-15);
    }
    SmallestSymmetricEigenpair diagonal(3);
    diagonal.compute(squareMatrix(3, {3.0, 0.0, 0.0, 0.0, -1.0, 0.0, 0.0, 0.0, 2.0}));
    EXPECT_EQ(diagonal.smallest(), -1.0);
    EXPECT_EQ(diagonal.largest(), 3.0);
    EXPECT_NEAR(std::fabs(diagonal.vector()(1)), 1.0, 1e-15);
    diagonal.compute(Matrix(3, 3, 0.0));
    EXPECT_EQ(diagonal.smallest(), 0.0);
    EXPECT_NEAR(diagonal.vector().norm(), 1.0, 1e-15);
    SmallestSymmetricEigenpair one(1);
    one.compute(squareMatrix(1, {-2.5}));
    EXPECT_EQ(one.smallest(), -2.5);
    EXPECT_EQ(one.vector()(0), 1.0);
}

// Only the lower triangle is read; an entry that is no number gives no
// number; a matrix of another size raises.
TEST(SmallestSymmetricEigenpair, InputsTheLowerTriangleNaNAndSize) {
    SmallestSymmetricEigenpair pair(2);
    pair.compute(squareMatrix(2, {1.0, 99.0, 0.5, 1.0}));
    EXPECT_NEAR(pair.smallest(), 0.5, 1e-15);
    pair.compute(squareMatrix(2, {1.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 1.0}));
    EXPECT_TRUE(std::isnan(pair.smallest()));
    EXPECT_TRUE(std::isnan(pair.vector()(0)));
    EXPECT_RAISES_STARTING(pair.compute(Matrix(3, 3, 0.0)), "Exception");
    const std::string text = TessrinTest::quietErrorOf([&] { pair.compute(Matrix(3, 3, 0.0)); });
    EXPECT_NE(text.find("3x3 matrix, sized for 2x2"), std::string::npos) << text;
}

}  // namespace SmallestSymmetricEigenpairTestUnit
}  // namespace
