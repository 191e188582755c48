// Shared pieces of the volatility benchmarks: the ten-expiry SSVI term
// structure and random (expiry, x-strike) points.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "CurveBenchSupport.h"

namespace TessrinBench {

// Expiries 3 i^2 months after kRef, ATMF volatilities 0.3 - 0.01 i, i = 1..10.
inline void ssviTerm(std::vector<boost::posix_time::ptime>& expiries, std::vector<double>& vols) {
    expiries.clear();
    vols.clear();
    for (int i = 1; i <= 10; ++i) {
        expiries.push_back(kRef + boost::gregorian::months(3 * i * i));
        vols.push_back(0.3 - 0.01 * i);
    }
}

struct VolPoint {
    boost::posix_time::ptime expiry;
    double x;
};

// Expiries from a week to 30 years, x-strikes log-uniform in [xLow, xHigh].
inline std::vector<VolPoint> randomVolPoints(std::size_t n, unsigned seed, double xLow, double xHigh) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<long> seconds(7L * 86400, 30L * 365 * 86400);
    std::uniform_real_distribution<double> logX(std::log(xLow), std::log(xHigh));
    std::vector<VolPoint> points(n);
    for (VolPoint& p : points) p = {kRef + boost::posix_time::seconds(seconds(rng)), std::exp(logX(rng))};
    return points;
}

}  // namespace TessrinBench
