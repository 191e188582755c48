// The Monte Carlo price of a call on simulated underlying values (one per
// path, undiscounted) and its standard error.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace TessrinTest {

inline std::pair<double, double> monteCarloCallPrice(const std::vector<double>& values, double strike) {
    double sum = 0.0, squares = 0.0;
    for (double v : values) {
        const double payoff = std::max(v - strike, 0.0);
        sum += payoff;
        squares += payoff * payoff;
    }
    const double N = static_cast<double>(values.size());
    const double price = sum / N;
    return {price, std::sqrt(std::max(squares / N - price * price, 0.0) / N)};
}

}  // namespace TessrinTest
