#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/LinearAlgebra/MatrixTestUtils.h"
#include "Numerics/LinearAlgebra/SymmetricSchurDecomposition.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SymmetricSchurDecompositionTestUnit {

using namespace Zureduzad::Numerics::LinearAlgebra;

namespace {

using TessrinTest::expectMatrixNear;
using TessrinTest::squareMatrix;

}  // namespace

TEST(SymmetricSchur, SmallCasesWithKnownEigenvectors) {
    const double r = 1.0 / std::sqrt(2.0);
    const struct {
        Matrix A;
        std::vector<double> lambda;
        Matrix V;
    } cases[] = {
        {squareMatrix(1, {-2.5}), {-2.5}, squareMatrix(1, {1})},
        {squareMatrix(3, {1, 0, 0, 0, 3, 0, 0, 0, 2}), {3, 2, 1}, squareMatrix(3, {0, 0, 1, 1, 0, 0, 0, 1, 0})},
        {squareMatrix(2, {2, 1, 1, 2}), {3, 1}, squareMatrix(2, {r, r, r, -r})},
        {squareMatrix(2, {2, 1, 5, 2}), {3, 1}, squareMatrix(2, {r, r, r, -r})},  // lower triangle ignored
        {squareMatrix(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), {1, 1, 1}, squareMatrix(3, {1, 0, 0, 0, 1, 0, 0, 0, 1})},
        {squareMatrix(2, {1, 0, 0, 1e-17}), {1, 0}, squareMatrix(2, {1, 0, 0, 1})},
        {squareMatrix(2, {0, 0, 0, 0}), {0, 0}, squareMatrix(2, {1, 0, 0, 1})},
    };
    for (const auto& c : cases) {
        Matrix V;
        std::vector<double> lambda;
        SymmetricSchurDecomposition::compute(V, lambda, c.A);
        ASSERT_EQ(lambda.size(), c.lambda.size());
        for (std::size_t i = 0; i < lambda.size(); ++i) EXPECT_NEAR(lambda[i], c.lambda[i], 1e-15);
        expectMatrixNear(V, c.V, 1e-15);
    }
}

TEST(SymmetricSchur, ReconstructsLargerMatrices) {
    for (std::size_t n : {4, 9, 20}) {
        Matrix A(n, n);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i; j < n; ++j) A(i, j) = A(j, i) = std::sin(0.3 + i * 1.7 + j * j * 0.4);
        Matrix V;
        std::vector<double> lambda;
        SymmetricSchurDecomposition::compute(V, lambda, A);
        Matrix D(n, n, 0.0);
        double trace = 0.0, sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            D(i, i) = lambda[i];
            trace += A(i, i);
            sum += lambda[i];
            EXPECT_GE(V(0, i), 0.0);
            if (i > 0) {
                EXPECT_GE(lambda[i - 1], lambda[i]);
            }
        }
        EXPECT_NEAR(sum, trace, 1e-12);
        expectMatrixNear(Matrix(prod(Matrix(prod(V, D)), trans(V))), A, 1e-12);
        expectMatrixNear(Matrix(prod(trans(V), V)), boost::numeric::ublas::identity_matrix<double>(n), 1e-13);
    }
}

TEST(SymmetricSchur, ReusedWorkspaceGivesTheResultsOfFreshStorage) {
    // Sizes change and return, ties among eigenvalues included; every call
    // through one workspace must equal a call with fresh storage.
    Matrix random(5, 5);
    for (std::size_t i = 0; i < 5; ++i)
        for (std::size_t j = i; j < 5; ++j) random(i, j) = random(j, i) = std::cos(1.1 + i * 0.7 + j * 2.3);
    const Matrix matrices[] = {
        random,
        squareMatrix(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}),
        squareMatrix(2, {2, 1, 5, 2}),
        squareMatrix(3, {1, 0.5, 0.5, 0.5, 1, 0.5, 0.5, 0.5, 1}),
        squareMatrix(3, {1, 0.5, 0.5, 0.5, 1, 0.5, 0.5, 0.5, 1}),
        random,
    };
    SymmetricSchurDecomposition::Workspace workspace;
    Matrix V(7, 7, 3.0);
    std::vector<double> lambda(9, 3.0);
    for (const Matrix& A : matrices) {
        Matrix freshV;
        std::vector<double> freshLambda;
        SymmetricSchurDecomposition::compute(freshV, freshLambda, A);
        SymmetricSchurDecomposition::compute(V, lambda, A, workspace);
        EXPECT_EQ(lambda, freshLambda);
        ASSERT_EQ(V.size1(), freshV.size1());
        ASSERT_EQ(V.size2(), freshV.size2());
        for (std::size_t i = 0; i < V.size1(); ++i)
            for (std::size_t j = 0; j < V.size2(); ++j) EXPECT_EQ(V(i, j), freshV(i, j)) << i << " " << j;
    }
}

TEST(SymmetricSchur, Errors) {
    Matrix V;
    std::vector<double> lambda;
    EXPECT_RAISES(SymmetricSchurDecomposition::compute(V, lambda, Matrix(2, 3)),
                  "Assertion failed SymmetricSchurDecomposition::compute: number of matrix rows must equal number of "
                  "matrix columns!");
    EXPECT_RAISES(SymmetricSchurDecomposition::compute(V, lambda, Matrix(0, 0)),
                  "Assertion failed SymmetricSchurDecomposition::compute: null matrix given");
    Matrix nan = squareMatrix(2, {1, std::numeric_limits<double>::quiet_NaN(), 0, 1});
    EXPECT_RAISES(SymmetricSchurDecomposition::compute(V, lambda, nan),
                  "Assertion failed SymmetricSchurDecomposition::compute: number of iterations exceeded maximum "
                  "number of iterations");
}

}  // namespace SymmetricSchurDecompositionTestUnit
}  // namespace
