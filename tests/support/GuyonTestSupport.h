// Test helpers for the Guyon local-correlation generators: those of the
// basket process and the moment check of correlated draws.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Finance/PathGeneration/ProcessRandomNumberGenerator.h"
#include "Numerics/Grid/Grid1D.h"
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

// A clone of a generator of three constituents reseeded in set() draws a
// stream fixed by the construction seed, the share and the share count:
// equal inputs give equal first draws, another seed, share or count another.
inline void expectGuyonStreamOfSeedAndShare(
    const std::function<std::shared_ptr<Zureduzad::Finance::PathGeneration::ProcessRandomNumberGenerator>(
        std::uint64_t)>& makeGenerator) {
    auto firstDraw = [&makeGenerator](std::uint64_t seed, std::size_t thread, std::size_t threads) {
        auto clone = makeGenerator(seed)->clone();
        clone->set(thread, threads, Zureduzad::Numerics::Grid::Grid1D(std::vector<double>{0.0, 0.25, 1.0}), 1,
                   nullptr);
        clone->setTime(0, {});
        std::vector<double> out(3);
        clone->draw(out.data(), 0, guyonStateOfSpots({100.0, 100.0, 100.0}));
        return out;
    };
    EXPECT_EQ(firstDraw(7, 1, 4), firstDraw(7, 1, 4));
    EXPECT_NE(firstDraw(7, 1, 4), firstDraw(8, 1, 4));
    EXPECT_NE(firstDraw(7, 1, 4), firstDraw(7, 0, 4));
    EXPECT_NE(firstDraw(7, 1, 4), firstDraw(7, 1, 2));
}

}  // namespace TessrinTest
