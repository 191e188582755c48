// The volatility of a weighted index of lognormal constituents at a flat
// correlation: sqrt(sum_ij w_i w_j sigma_i sigma_j rho_ij), rho_ii = 1.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace TessrinTest {

inline double flatCorrelationIndexVolatility(const std::vector<double>& sigmas, const std::vector<double>& weights,
                                             double correlation) {
    double variance = 0.0;
    for (std::size_t i = 0; i < sigmas.size(); ++i)
        for (std::size_t j = 0; j < sigmas.size(); ++j)
            variance += weights[i] * weights[j] * sigmas[i] * sigmas[j] * (i == j ? 1.0 : correlation);
    return std::sqrt(variance);
}

}  // namespace TessrinTest
