#include <cmath>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "support/HeldMemory.h"
#include "Numerics/LinearAlgebra/MatrixTestUtils.h"
#include "Numerics/LinearAlgebra/ProjectToCorrelation.h"
#include "Numerics/LinearAlgebra/SymmetricSchurDecomposition.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ProjectToCorrelationTestUnit {

using namespace Zureduzad::Numerics::LinearAlgebra;

namespace {

using TessrinTest::expectMatrixNear;
using TessrinTest::squareMatrix;

std::vector<double> eigenvalues(const Matrix& A) {
    Matrix V;
    std::vector<double> lambda;
    SymmetricSchurDecomposition::compute(V, lambda, A);
    return lambda;
}

// A symmetric matrix with unit diagonal that is not positive semidefinite.
const Matrix kInvalid = squareMatrix(3, {1, 0.9, 0.7, 0.9, 1, -0.9, 0.7, -0.9, 1});

}  // namespace

TEST(ProjectToCorrelation, ValidCorrelationComesBackUnchanged) {
    const Matrix A = squareMatrix(3, {1, 0.3, 0.2, 0.3, 1, 0.1, 0.2, 0.1, 1});
    Matrix out;
    ProjectToCorrelation::projectToCorrelationMatrix(out, A, 100, 1e-5, 0.01, {});
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(out(i, j), A(i, j), 1e-14);
}

TEST(ProjectToCorrelation, ProjectsAnInvalidMatrix) {
    ASSERT_LT(eigenvalues(kInvalid).back(), 0.0);
    Matrix out;
    ProjectToCorrelation::projectToCorrelationMatrix(out, kInvalid, 1000, 1e-8, 0.01, {});
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out(i, i), 1.0);
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(out(i, j), out(j, i));
            EXPECT_LE(std::fabs(out(i, j)), 1.0);
        }
    }
    EXPECT_GT(eigenvalues(out).back(), 0.0099 - 1e-6);
    // Held pair (0, 1): exactly the input's value in both places.
    ProjectToCorrelation::projectToCorrelationMatrix(out, kInvalid, 1000, 1e-8, 0.01, {{0, 1}});
    EXPECT_EQ(out(0, 1), 0.9);
    EXPECT_EQ(out(1, 0), 0.9);
    EXPECT_GT(eigenvalues(out).back(), -1e-6);
}

TEST(ProjectToCorrelation, Errors) {
    Matrix out(1, 1, 5.0);
    EXPECT_RAISES(ProjectToCorrelation::projectToCorrelationMatrix(out, Matrix(2, 3), 10, 1e-5, 0.01, {}),
                  "Assertion failed projectToCorrelationMatrix: number of rows does not equal number of columns!");
    Matrix A = squareMatrix(2, {1, 0, 1e-16, 1});
    EXPECT_RAISES(ProjectToCorrelation::projectToCorrelationMatrix(out, A, 10, 1e-5, 0.01, {}),
                  "Assertion failed projectToCorrelationMatrix: matrix is not symmetric");
    EXPECT_EQ(out(0, 0), 5.0);
    A(1, 0) = 5e-17;
    EXPECT_NO_THROW(ProjectToCorrelation::projectToCorrelationMatrix(out, A, 10, 1e-5, 0.01, {}));
    EXPECT_RAISES(ProjectToCorrelation::projectToCorrelationMatrix(out, A, 0, 1e-5, 0.01, {}),
                  "Assertion failed projectToCorrelationMatrix: algorithm did not converge!");
    EXPECT_RAISES(ProjectToCorrelation::projectToCorrelationMatrix(out, kInvalid, 2, 1e-12, 0.01, {}),
                  "Assertion failed projectToCorrelationMatrix: algorithm did not converge!");
    EXPECT_RAISES(ProjectToCorrelation::projectToCorrelationMatrix(out, Matrix(0, 0), 10, 1e-5, 0.01, {}),
                  "Assertion failed SymmetricSchurDecomposition::compute: null matrix given");
    EXPECT_RAISES(ProjectToCorrelation::projectToCorrelationMatrix(out, kInvalid, 10, 1e-5, 0.01, {{0, 3}}),
                  "Assertion failed projectToCorrelationMatrix: held element (0, 3) outside the 3x3 matrix");
}

TEST(ProjectToCorrelation, FloorAndToleranceMustBeNumbers) {
    // Every comparison with NaN is false: a NaN floor kept negative
    // eigenvalues and a NaN tolerance stopped after one step, so the result
    // was no correlation matrix.
    const double nan = std::nan(""), inf = HUGE_VAL;
    Matrix out(1, 1, 5.0), B(1, 1, 5.0);
    for (double floor : {nan, inf, -inf}) {
        std::ostringstream text;
        text << floor;
        EXPECT_RAISES(ProjectToCorrelation::projectToCorrelationMatrix(out, kInvalid, 1000, 1e-8, floor, {}),
                      "Assertion failed projectToCorrelationMatrix: eigenvalue floor " + text.str() +
                          " is not a finite number");
        EXPECT_RAISES(ProjectToCorrelation::projectToPositiveDefinite(out, kInvalid, floor),
                      "Assertion failed projectToPositiveDefinite: eigenvalue floor " + text.str() +
                          " is not a finite number");
        EXPECT_RAISES(ProjectToCorrelation::projectToCorrelationMatrixCholesky(B, nullptr, kInvalid, floor),
                      "Assertion failed projectToCorrelationMatrixCholesky: eigenvalue floor " + text.str() +
                          " is not a finite number");
    }
    for (double tol : {nan, inf}) {
        std::ostringstream text;
        text << tol;
        EXPECT_RAISES(ProjectToCorrelation::projectToCorrelationMatrix(out, kInvalid, 1000, tol, 0.01, {}),
                      "Assertion failed projectToCorrelationMatrix: tolerance " + text.str() +
                          " is not a finite number");
    }
    EXPECT_EQ(out(0, 0), 5.0);
    EXPECT_EQ(B(0, 0), 5.0);
}

TEST(ProjectToCorrelation, PositiveDefiniteProjection) {
    Matrix out;
    ProjectToCorrelation::projectToPositiveDefinite(out, squareMatrix(2, {1, 2, 2, 1}), 0.5);
    // Eigenvalues 3 and -1 (floored to 0.5) with eigenvectors (1, 1)/sqrt2 and (1, -1)/sqrt2.
    EXPECT_NEAR(out(0, 0), 1.75, 1e-15);
    EXPECT_NEAR(out(0, 1), 1.25, 1e-15);
    EXPECT_NEAR(out(1, 1), 1.75, 1e-15);
}

TEST(ProjectToCorrelation, CholeskySubstitute) {
    Matrix B;
    std::vector<double> v(5, 9.0);
    EXPECT_EQ(ProjectToCorrelation::projectToCorrelationMatrixCholesky(
                  B, &v, boost::numeric::ublas::identity_matrix<double>(2), 1e-5),
              1.0);
    EXPECT_EQ(v, (std::vector<double>{1, 0}));
    EXPECT_EQ(B(0, 0), 1.0);
    EXPECT_EQ(B(0, 1), 0.0);
    EXPECT_EQ(B(1, 1), 1.0);

    const double ratio = ProjectToCorrelation::projectToCorrelationMatrixCholesky(B, &v, squareMatrix(2, {1, 2, 2, 1}), 1e-5);
    EXPECT_NEAR(ratio, -1.0 / 3.0, 1e-15);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0], 1 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(v[1], -1 / std::sqrt(2.0), 1e-15);
    const double t = 1.0 / std::sqrt(1.5 + 0.5e-5);
    EXPECT_NEAR(B(0, 0), std::sqrt(3.0) * t / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(B(0, 1), std::sqrt(1e-5) * t / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(B(1, 0), std::sqrt(3.0) * t / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(B(1, 1), -std::sqrt(1e-5) * t / std::sqrt(2.0), 1e-15);
    const Matrix C = prod(B, trans(B));
    const double r = (1.5 - 0.5e-5) / (1.5 + 0.5e-5);
    EXPECT_NEAR(C(0, 0), 1.0, 1e-15);
    EXPECT_NEAR(C(0, 1), r, 1e-15);
    EXPECT_NEAR(C(1, 1), 1.0, 1e-15);

    // Without the vector output; a positive definite matrix is reproduced.
    const Matrix A = squareMatrix(3, {1, 0.3, 0.2, 0.3, 1, 0.1, 0.2, 0.1, 1});
    EXPECT_GT(ProjectToCorrelation::projectToCorrelationMatrixCholesky(B, nullptr, A, 1e-5), 0.0);
    const Matrix BB = prod(B, trans(B));
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(BB(i, j), A(i, j), 1e-14);
}

TEST(ProjectToCorrelation, CholeskySubstituteWithAReusedWorkspace) {
    const Matrix matrices[] = {kInvalid, squareMatrix(2, {1, 2, 2, 1}), kInvalid,
                               squareMatrix(3, {1, 0.3, 0.2, 0.3, 1, 0.1, 0.2, 0.1, 1})};
    ProjectToCorrelation::CholeskyWorkspace workspace;
    Matrix B;
    std::vector<double> v;
    for (const Matrix& A : matrices) {
        Matrix freshB;
        std::vector<double> freshV;
        const double fresh = ProjectToCorrelation::projectToCorrelationMatrixCholesky(freshB, &freshV, A, 1e-5);
        EXPECT_EQ(ProjectToCorrelation::projectToCorrelationMatrixCholesky(B, &v, A, 1e-5, workspace), fresh);
        EXPECT_EQ(v, freshV);
        ASSERT_EQ(B.size1(), freshB.size1());
        for (std::size_t i = 0; i < B.size1(); ++i)
            for (std::size_t j = 0; j < B.size2(); ++j) EXPECT_EQ(B(i, j), freshB(i, j)) << i << " " << j;
    }
}

// The memory a projection holds at its peak is what the check estimates
// before it starts, within 15 %, at three sizes and from each to the next.
TEST(ProjectToCorrelation, MemoryEstimateIsTheMemoryHeld) {
    if (!TessrinTest::kHeldMemoryMeasurable) GTEST_SKIP() << "the address sanitizer holds memory of its own";
    std::vector<TessrinTest::HeldMemory> held;
    for (const std::size_t n : {250, 500, 1000}) {
        // Off-diagonal 0.5 and one pair at -0.99: not semidefinite, so that
        // the projection moves it; one iteration reaches the peak.
        Matrix a(n, n, 0.5);
        for (std::size_t i = 0; i < n; ++i) a(i, i) = 1.0;
        a(0, 1) = a(1, 0) = -0.99;
        held.push_back(TessrinTest::heldMemoryOf([&a] {
            Matrix out;
            try {
                ProjectToCorrelation::projectToCorrelationMatrix(out, a, 1, 1e-12, 1e-8, {});
            } catch (const std::exception&) {  // not converged in one iteration
            }
        }));
    }
    TessrinTest::expectEstimatesHeld(held);
}

}  // namespace ProjectToCorrelationTestUnit
}  // namespace
