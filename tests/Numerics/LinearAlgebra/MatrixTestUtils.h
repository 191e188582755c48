// Test helpers for dense matrices: a square matrix from its entries in row
// order, and an entry-wise comparison.
#pragma once

#include <cmath>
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

// A one-year transition matrix of n grades (the last one default) shaped like
// a published agency matrix: stay probabilities from 0.92 down to 0.50,
// one-year default probabilities from 1e-4 up to 0.28, the rest spread over
// the neighbouring grades (two thirds downwards) with weights falling by a
// factor 0.3 per grade. Its low grades migrate fast: over 30 years the
// exponent t Q of its generator has a norm near 50.
inline Zureduzad::Numerics::LinearAlgebra::Matrix agencyLikeOneYearMatrix(std::size_t n) {
    Zureduzad::Numerics::LinearAlgebra::Matrix P(n, n, 0.0);
    const double last = static_cast<double>(n - 2);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double x = static_cast<double>(i) / last;
        const double stay = 0.92 - 0.42 * x * x;
        const double pd = 1e-4 * std::pow(2800.0, x);
        double up = 0.0, down = 0.0;
        for (std::size_t j = 0; j + 1 < n; ++j) {
            const double w = std::pow(0.3, std::fabs(static_cast<double>(j) - static_cast<double>(i)) - 1.0);
            if (j < i) up += w;
            if (j > i) down += w;
        }
        const double rest = 1.0 - stay - pd;
        const double upShare = i == 0 ? 0.0 : (i + 2 == n ? 1.0 : 1.0 / 3.0);
        for (std::size_t j = 0; j + 1 < n; ++j) {
            const double w = std::pow(0.3, std::fabs(static_cast<double>(j) - static_cast<double>(i)) - 1.0);
            if (j < i) P(i, j) = rest * upShare * w / up;
            if (j > i) P(i, j) = rest * (1.0 - upShare) * w / down;
        }
        P(i, i) = stay;
        P(i, n - 1) = pd;
    }
    P(n - 1, n - 1) = 1.0;
    return P;
}

}  // namespace TessrinTest
