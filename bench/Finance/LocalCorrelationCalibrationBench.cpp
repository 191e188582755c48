// One fitted step of the local correlation calibration (moneyness grid of 25
// points, strike grid of 400, the positivity cuts on every path) for 10^4 and
// 5 10^4 paths of 3 and 10 constituents; the states are lognormal baskets at
// t = 0.25 drawn from a fixed seed; every setting at its default. Every
// setting times the same ten steps (2 to 11), so that the settings compare
// like with like.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/LocalCorrelationBasketStates.h"

namespace {

using Zureduzad::Finance::DayCounter;
using Zureduzad::Finance::EquityForwardCurve;
using Zureduzad::Finance::VolatilitySurface;
typedef Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction
    LocalCorrelationCalibrationBenchFit;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

const boost::posix_time::ptime kLocalCorrelationCalibrationBenchDate(boost::gregorian::date(2024, 1, 15));

std::shared_ptr<const VolatilitySurface> localCorrelationCalibrationBenchSurface(const std::string& id, double spot,
                                                                                  double vol) {
    auto curve = std::make_shared<EquityForwardCurve>(kLocalCorrelationCalibrationBenchDate, spot, nullptr, nullptr,
                                                      nullptr, nullptr, false);
    return std::make_shared<VolatilitySurface>(id, kLocalCorrelationCalibrationBenchDate, curve,
                                               DayCounter::Act365Fixed, vol);
}

void BM_LocalCorrelationCalibrationFittedStep(benchmark::State& bench) {
    const std::size_t paths = static_cast<std::size_t>(bench.range(0));
    const std::size_t n = static_cast<std::size_t>(bench.range(1));
    std::vector<std::string> names;
    std::vector<std::shared_ptr<const VolatilitySurface> > surfaces;
    for (std::size_t i = 0; i < n; ++i) {
        names.push_back("S" + std::to_string(i));
        surfaces.push_back(localCorrelationCalibrationBenchSurface("V" + std::to_string(i), 100.0, 0.2));
    }
    Matrix correlation(n, n, 0.3);
    for (std::size_t i = 0; i < n; ++i) correlation(i, i) = 1.0;
    const LocalCorrelationCalibrationBenchFit::Parameters params;  // every default: L = 25, K = 400
    auto calibration = std::make_shared<LocalCorrelationCalibrationBenchFit>(
        kLocalCorrelationCalibrationBenchDate, std::make_shared<const DayCounter>(DayCounter::Act365Fixed), "INDEX",
        names, std::vector<double>(n, 1.0 / n), false, 0.0,
        localCorrelationCalibrationBenchSurface("INDEX", 100.0, 0.17), surfaces, params, correlation,
        std::vector<double>(n, 100.0), paths);
    std::vector<double> times;
    for (std::size_t k = 0; k < 64; ++k) times.push_back(0.25 + 0.01 * k);
    times[0] = 0.0;
    const Grid1D grid(times);
    calibration->generator()->set(0, 1, grid, paths, nullptr);
    const Matrix start = TessrinTest::localCorrelationBasketStates(paths, n, 0.0);
    const Matrix state = TessrinTest::localCorrelationBasketStates(paths, n, 0.25);

    const auto restart = [&]() {
        calibration->initialize(start, grid, {}, {}, {0, paths});
        calibration->updateFwd(state, 1, Matrix());
    };
    restart();
    std::size_t k = 2;
    for (auto _ : bench) {
        if (k == times.size()) {
            bench.PauseTiming();
            restart();
            k = 2;
            bench.ResumeTiming();
        }
        calibration->updateFwd(state, k++, Matrix());
    }
    // Means over the timed steps (those since the last restart).
    double corrective = 0.0, indefinite = 0.0, cuts = 0.0, bounds = 0.0, attained = 0.0;
    const auto& reports = calibration->fitReports();
    for (const auto& report : reports) {
        corrective += static_cast<double>(report.correctionIterations);
        indefinite += static_cast<double>(report.indefinitePaths);
        cuts += static_cast<double>(report.activeCuts);
        bounds += static_cast<double>(report.activeBounds);
        attained += report.attained ? 1.0 : 0.0;
    }
    const double steps = static_cast<double>(std::max<std::size_t>(reports.size(), 1));
    bench.counters["correctiveSolves"] = corrective / steps;
    bench.counters["indefinitePaths"] = indefinite / steps;
    bench.counters["activeCuts"] = cuts / steps;
    bench.counters["activeBounds"] = bounds / steps;
    bench.counters["attained"] = attained / steps;
}

BENCHMARK(BM_LocalCorrelationCalibrationFittedStep)
    ->ArgNames({"paths", "n"})
    ->Args({10000, 3})
    ->Args({50000, 3})
    ->Args({10000, 10})
    ->Args({50000, 10})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
