#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Numerics/ExpectError.h"
#include "Numerics/LinearAlgebra/SymmetricSchurDecomposition.h"

using namespace Zureduzad::Numerics::LinearAlgebra;

namespace {

Matrix make(std::size_t n, std::initializer_list<double> values) {
    Matrix m(n, n);
    auto it = values.begin();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) m(i, j) = *it++;
    return m;
}

void expectNear(const Matrix& a, const Matrix& b, double tol) {
    ASSERT_EQ(a.size1(), b.size1());
    ASSERT_EQ(a.size2(), b.size2());
    for (std::size_t i = 0; i < a.size1(); ++i)
        for (std::size_t j = 0; j < a.size2(); ++j) EXPECT_NEAR(a(i, j), b(i, j), tol) << i << "," << j;
}

}  // namespace

TEST(SymmetricSchur, SmallCasesWithKnownEigenvectors) {
    const double r = 1.0 / std::sqrt(2.0);
    const struct {
        Matrix A;
        std::vector<double> lambda;
        Matrix V;
    } cases[] = {
        {make(1, {-2.5}), {-2.5}, make(1, {1})},
        {make(3, {1, 0, 0, 0, 3, 0, 0, 0, 2}), {3, 2, 1}, make(3, {0, 0, 1, 1, 0, 0, 0, 1, 0})},
        {make(2, {2, 1, 1, 2}), {3, 1}, make(2, {r, r, r, -r})},
        {make(2, {2, 1, 5, 2}), {3, 1}, make(2, {r, r, r, -r})},  // lower triangle ignored
        {make(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), {1, 1, 1}, make(3, {1, 0, 0, 0, 1, 0, 0, 0, 1})},
        {make(2, {1, 0, 0, 1e-17}), {1, 0}, make(2, {1, 0, 0, 1})},
        {make(2, {0, 0, 0, 0}), {0, 0}, make(2, {1, 0, 0, 1})},
    };
    for (const auto& c : cases) {
        Matrix V;
        std::vector<double> lambda;
        SymmetricSchurDecomposition::compute(V, lambda, c.A);
        ASSERT_EQ(lambda.size(), c.lambda.size());
        for (std::size_t i = 0; i < lambda.size(); ++i) EXPECT_NEAR(lambda[i], c.lambda[i], 1e-15);
        expectNear(V, c.V, 1e-15);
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
            if (i > 0) EXPECT_GE(lambda[i - 1], lambda[i]);
        }
        EXPECT_NEAR(sum, trace, 1e-12);
        expectNear(Matrix(prod(Matrix(prod(V, D)), trans(V))), A, 1e-12);
        expectNear(Matrix(prod(trans(V), V)), boost::numeric::ublas::identity_matrix<double>(n), 1e-13);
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
    Matrix nan = make(2, {1, std::numeric_limits<double>::quiet_NaN(), 0, 1});
    EXPECT_RAISES(SymmetricSchurDecomposition::compute(V, lambda, nan),
                  "Assertion failed SymmetricSchurDecomposition::compute: number of iterations exceeded maximum "
                  "number of iterations");
}
