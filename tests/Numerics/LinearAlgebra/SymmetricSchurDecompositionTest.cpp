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
