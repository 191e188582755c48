// Test helpers for the Guyon local-correlation generators: those of the
// basket process and the moment check of correlated draws.
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/GuyonBasketTestProcess.h"

namespace TessrinTest {

// The sample means and second moments of count draws of n numbers agree with
// 0 and the target covariance, each within four standard errors of its
// estimator (normal fourth moments).
inline void expectGuyonCovariance(const std::function<void(double*)>& drawOne, std::size_t n,
                                  const Zureduzad::Numerics::LinearAlgebra::Matrix& target, std::size_t count) {
    std::vector<double> sum(n, 0.0), x(n, 0.0);
    Zureduzad::Numerics::LinearAlgebra::Matrix sumsq(n, n, 0.0);
    for (std::size_t k = 0; k < count; ++k) {
        drawOne(x.data());
        for (std::size_t i = 0; i < n; ++i) {
            sum[i] += x[i];
            for (std::size_t j = 0; j <= i; ++j) sumsq(i, j) += x[i] * x[j];
        }
    }
    const double c = static_cast<double>(count);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(sum[i] / c, 0.0, 4.0 * std::sqrt(target(i, i) / c)) << i;
        for (std::size_t j = 0; j <= i; ++j) {
            const double se = std::sqrt((target(i, i) * target(j, j) + target(i, j) * target(i, j)) / c);
            EXPECT_NEAR(sumsq(i, j) / c, target(i, j), 4.0 * se) << i << "," << j;
        }
    }
}

}  // namespace TessrinTest
