// Compressed states of lognormal baskets for the local correlation
// calibration: spot, variance 0.04 and no dividends per constituent, with
// log returns over t sharing one factor with weight sqrt(0.5), drawn from a
// fixed seed.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>

#include "Numerics/LinearAlgebra/Matrix.h"

namespace TessrinTest {

inline Zureduzad::Numerics::LinearAlgebra::Matrix localCorrelationBasketStates(std::size_t paths, std::size_t n,
                                                                               double t) {
    std::mt19937 engine(17);
    std::normal_distribution<double> normal;
    Zureduzad::Numerics::LinearAlgebra::Matrix state(paths, 3 * n, 0.0);
    for (std::size_t p = 0; p < paths; ++p) {
        const double common = normal(engine);
        for (std::size_t i = 0; i < n; ++i) {
            const double z = std::sqrt(0.5) * (common + normal(engine));
            state(p, 3 * i) = 100.0 * std::exp(0.2 * std::sqrt(t) * z - 0.02 * t);
            state(p, 3 * i + 1) = 0.04;
        }
    }
    return state;
}

}  // namespace TessrinTest
