// Test helper: the sample moments of many draws of two correlated numbers.
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>

namespace TessrinTest {

struct PairMoments {
    double variance0 = 0.0, variance1 = 0.0, correlation = 0.0;
};

// count draws of two numbers, drawOne writing them to its argument.
inline PairMoments samplePairMoments(const std::function<void(double*)>& drawOne, std::size_t count) {
    double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    double out[2];
    for (std::size_t k = 0; k < count; ++k) {
        drawOne(out);
        sx += out[0];
        sy += out[1];
        sxx += out[0] * out[0];
        syy += out[1] * out[1];
        sxy += out[0] * out[1];
    }
    const double n = static_cast<double>(count);
    const double mx = sx / n, my = sy / n;
    PairMoments m;
    m.variance0 = sxx / n - mx * mx;
    m.variance1 = syy / n - my * my;
    m.correlation = (sxy / n - mx * my) / std::sqrt(m.variance0 * m.variance1);
    return m;
}

// Standard error of the sample correlation of count normal pairs.
inline double correlationStandardError(double rho, std::size_t count) {
    return (1.0 - rho * rho) / std::sqrt(static_cast<double>(count));
}

}  // namespace TessrinTest
