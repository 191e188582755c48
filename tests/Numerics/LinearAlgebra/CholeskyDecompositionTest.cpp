#include <cmath>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/LinearAlgebra/MatrixTestUtils.h"
#include "Numerics/LinearAlgebra/CholeskyDecomposition.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CholeskyDecompositionTestUnit {

using namespace Zureduzad::Numerics::LinearAlgebra;

namespace {

using TessrinTest::expectMatrixNear;
using TessrinTest::squareMatrix;

// A symmetric positive definite test matrix: B B^T + n I.
Matrix spd(std::size_t n) {
    Matrix B(n, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) B(i, j) = std::sin(1.0 + i * 7.0 + j * 3.0);
    Matrix A = prod(B, trans(B));
    for (std::size_t i = 0; i < n; ++i) A(i, i) += double(n);
    return A;
}

Matrix lowerOf(const Matrix& S) {  // the factor stored transposed
    return trans(S);
}

}  // namespace

TEST(Cholesky, ReconstructsAndFollowsClosedForms) {
    for (std::size_t n : {1, 2, 5, 12}) {
        const Matrix A = spd(n);
        Matrix L(n, n, 7.0);
        ASSERT_TRUE(CholeskyDecomposition::compute(L, A));
        expectMatrixNear(prod(L, trans(L)), A, 1e-12 * n);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j) EXPECT_EQ(L(i, j), 0.0);
    }
    Matrix A(2, 2), L(2, 2);
    A(0, 0) = 1, A(1, 0) = 0.5, A(1, 1) = 1, A(0, 1) = 123.0;  // upper triangle ignored
    ASSERT_TRUE(CholeskyDecomposition::compute(L, A));
    EXPECT_EQ(L(0, 0), 1.0);
    EXPECT_EQ(L(1, 0), 0.5);
    EXPECT_DOUBLE_EQ(L(1, 1), std::sqrt(0.75));
    Matrix empty(0, 0);
    EXPECT_TRUE(CholeskyDecomposition::compute(empty, Matrix(0, 0)));
}

TEST(Cholesky, PivotThresholdReportsFalse) {
    Matrix ones(2, 2, 1.0), L(2, 2);
    EXPECT_FALSE(CholeskyDecomposition::compute(L, ones));
    EXPECT_EQ(L(0, 0), 1.0);
    EXPECT_EQ(L(1, 0), 1.0);
    EXPECT_EQ(L(1, 1), 0.0);
    Matrix tiny(1, 1, 1e-16), one(1, 1);
    EXPECT_FALSE(CholeskyDecomposition::compute(one, tiny));
    tiny(0, 0) = 1e-15;
    EXPECT_TRUE(CholeskyDecomposition::compute(one, tiny));
    EXPECT_EQ(one(0, 0), std::sqrt(1e-15));
}

TEST(Cholesky, DimensionErrors) {
    Matrix L(2, 2);
    std::vector<double> D(1);
    EXPECT_RAISES(CholeskyDecomposition::compute(L, Matrix(2, 3)), "Exception input matrix not quadratic 2 3");
    EXPECT_RAISES(CholeskyDecomposition::compute(L, Matrix(3, 3)),
                  "Exception result matrix does not have correct dimensions 2 2 must be 3");
    EXPECT_RAISES(CholeskyDecomposition::compute(L, D, Matrix(2, 2), 1e-12),
                  "Exception result vector for diagonals does not have correct dimension 1 must be 2");
    EXPECT_RAISES(CholeskyDecomposition::computeLowRankApproximation(L, Matrix(1, 2), 0.1),
                  "Exception input matrix not quadratic 1 2");
    std::vector<double> x(3);
    EXPECT_RAISES(CholeskyDecomposition::computeRankOneUpdate(L, Matrix(2, 3), x), "Exception illegal input matrix 2 3");
    EXPECT_RAISES(CholeskyDecomposition::computeRankOneDowndateColumnMajor(L, Matrix(2, 2), x, 1e-15),
                  "Exception illegal input vector 2 3");
}

TEST(Cholesky, LdlFactorAcceptsNegativePivots) {
    Matrix A(2, 2), L(2, 2);
    A(0, 0) = 4, A(1, 0) = 2, A(0, 1) = 2, A(1, 1) = -3;
    std::vector<double> D(2);
    ASSERT_TRUE(CholeskyDecomposition::compute(L, D, A, 1e-12));
    EXPECT_EQ(D, (std::vector<double>{4, -4}));
    EXPECT_EQ(L(0, 0), 1.0);
    EXPECT_EQ(L(1, 0), 0.5);
    EXPECT_EQ(L(1, 1), 1.0);
    EXPECT_EQ(L(0, 1), 0.0);
    const Matrix B = spd(6);
    Matrix L6(6, 6);
    std::vector<double> D6(6);
    ASSERT_TRUE(CholeskyDecomposition::compute(L6, D6, B, 1e-12));
    Matrix Dm(6, 6, 0.0);
    for (int i = 0; i < 6; ++i) Dm(i, i) = D6[i];
    expectMatrixNear(Matrix(prod(Matrix(prod(L6, Dm)), trans(L6))), B, 1e-11);
    Matrix singular(2, 2, 1.0);
    EXPECT_FALSE(CholeskyDecomposition::compute(L, D, singular, 1e-12));
    EXPECT_EQ(D[1], 0.0);
}

TEST(Cholesky, RankOneUpdatesAndDowndatesInBothLayouts) {
    const std::size_t n = 5;
    const Matrix A = spd(n);
    Matrix L(n, n);
    ASSERT_TRUE(CholeskyDecomposition::compute(L, A));
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = 0.3 * std::cos(double(i));
    Matrix vvT(n, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) vvT(i, j) = v[i] * v[j];

    Matrix up(n, n, 0.0), upCM(n, n, 0.0), down(n, n, 0.0), downCM(n, n, 0.0);
    std::vector<double> x = v;
    CholeskyDecomposition::computeRankOneUpdate(up, L, x);
    expectMatrixNear(prod(up, trans(up)), A + vvT, 1e-12);
    x = v;
    CholeskyDecomposition::computeRankOneUpdateColumnMajor(upCM, Matrix(trans(L)), x);
    expectMatrixNear(lowerOf(upCM), up, 0.0);  // same arithmetic, transposed storage

    x = v;
    ASSERT_TRUE(CholeskyDecomposition::computeRankOneDowndate(down, up, x, 1e-15));
    expectMatrixNear(down, L, 1e-12);
    x = v;
    ASSERT_TRUE(CholeskyDecomposition::computeRankOneDowndateColumnMajor(downCM, upCM, x, 1e-15));
    expectMatrixNear(lowerOf(downCM), down, 0.0);

    // x = 0 leaves the factor unchanged.
    std::vector<double> zero(n, 0.0);
    Matrix same;
    CholeskyDecomposition::computeRankOneUpdate(same, L, zero);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j <= i; ++j) EXPECT_EQ(same(i, j), L(i, j));
    ASSERT_TRUE(CholeskyDecomposition::computeRankOneDowndate(same, L, zero, 1.0));

    // |x[0]| = L[0][0] gives 1 - s^2 = 0 at the first step.
    std::vector<double> edge(n, 0.0);
    edge[0] = L(0, 0);
    EXPECT_FALSE(CholeskyDecomposition::computeRankOneDowndate(same, L, edge, 1e-15));
}

TEST(Cholesky, LowRankApproximation) {
    testing::internal::CaptureStdout();
    Matrix L(3, 3);
    Matrix I = boost::numeric::ublas::identity_matrix<double>(3);
    EXPECT_TRUE(CholeskyDecomposition::computeLowRankApproximation(L, I, 0.5));
    expectMatrixNear(L, I, 0.0);

    Matrix D(3, 3, 0.0);
    D(0, 0) = 4, D(1, 1) = 1, D(2, 2) = 9;
    EXPECT_TRUE(CholeskyDecomposition::computeLowRankApproximation(L, D, 2.0));
    Matrix expected(3, 3, 0.0);
    expected(2, 0) = 3;  // pivot 2 first
    expected(0, 1) = 2;  // then pivot 0; the remaining 1 is below 2
    expectMatrixNear(L, expected, 0.0);

    Matrix empty(0, 0);
    EXPECT_TRUE(CholeskyDecomposition::computeLowRankApproximation(empty, Matrix(0, 0), 0.1));

    // A rank-2 matrix is reproduced by two columns.
    Matrix B(4, 2);
    for (int i = 0; i < 4; ++i) B(i, 0) = 1.0 + i, B(i, 1) = std::cos(double(i));
    const Matrix A = prod(B, trans(B));
    Matrix L4(4, 4);
    CholeskyDecomposition::computeLowRankApproximation(L4, A, 1e-10);
    expectMatrixNear(prod(L4, trans(L4)), A, 1e-9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MM 3\nMM 2\nMM 0\nMM 2\n");
}

}  // namespace CholeskyDecompositionTestUnit
}  // namespace
