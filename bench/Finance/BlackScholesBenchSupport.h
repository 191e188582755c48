// Random inputs of the Black call that its benchmarks share.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace BlackBench {

struct Inputs {
    std::vector<double> strike, maturity, df, vol;
};

// Log-moneyness in [-width, width], volatilities from minVol to 1.
inline Inputs randomInputs(std::size_t n, double width = 1.0, double minVol = 0.05) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> m(-width, width), t(0.01, 10.0), d(0.5, 1.0), v(minVol, 1.0);
    Inputs in;
    for (std::size_t i = 0; i < n; ++i) {
        in.strike.push_back(100.0 * std::exp(m(rng)));
        in.maturity.push_back(t(rng));
        in.df.push_back(d(rng));
        in.vol.push_back(v(rng));
    }
    return in;
}

}  // namespace BlackBench
