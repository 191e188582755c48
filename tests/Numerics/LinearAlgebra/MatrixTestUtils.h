// Test helpers for dense matrices: a square matrix from its entries in row
// order, and an entry-wise comparison.
#pragma once

#include <cstddef>
#include <initializer_list>

#include <gtest/gtest.h>

#include "Numerics/LinearAlgebra/Matrix.h"

namespace TessrinTest {

inline Zureduzad::Numerics::LinearAlgebra::Matrix squareMatrix(std::size_t n, std::initializer_list<double> values) {
    Zureduzad::Numerics::LinearAlgebra::Matrix m(n, n);
    auto it = values.begin();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) m(i, j) = *it++;
    return m;
}

inline void expectMatrixNear(const Zureduzad::Numerics::LinearAlgebra::Matrix& a,
                             const Zureduzad::Numerics::LinearAlgebra::Matrix& b, double tol) {
    ASSERT_EQ(a.size1(), b.size1());
    ASSERT_EQ(a.size2(), b.size2());
    for (std::size_t i = 0; i < a.size1(); ++i)
        for (std::size_t j = 0; j < a.size2(); ++j) EXPECT_NEAR(a(i, j), b(i, j), tol) << i << "," << j;
}

}  // namespace TessrinTest
