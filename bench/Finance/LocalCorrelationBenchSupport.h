// The market the local correlation fit benchmarks share: an index and its
// constituents at 100 on forward curves without rates or dividends, their
// volatility surfaces flat or an SSVI smile, and a flat base correlation;
// and how they run a fit and reprice its index.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Finance/Specification/OptionType.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/MonteCarloCallPrice.h"
#include "support/TerminalPayoff.h"

namespace TessrinBench {

inline const boost::posix_time::ptime kLocalCorrelationBenchDate(boost::gregorian::date(2024, 1, 15));

// The surface `id` of an underlying at 100: flat at atm where eta is 0,
// otherwise the SSVI smile of that skew and curvature eta (power 0.5) with
// atm at its pillars of one and two years.
inline std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> localCorrelationBenchSurface(const std::string& id,
                                                                                               double atm,
                                                                                               double skew = 0.0,
                                                                                               double eta = 0.0) {
    using Zureduzad::Finance::DayCounter;
    using Zureduzad::Finance::VolatilitySurface;
    const auto curve = std::make_shared<Zureduzad::Finance::EquityForwardCurve>(
        kLocalCorrelationBenchDate, 100.0, nullptr, nullptr, nullptr, nullptr, false);
    if (eta == 0.0)
        return std::make_shared<const VolatilitySurface>(id, kLocalCorrelationBenchDate, curve, DayCounter::Act365Fixed,
                                                         atm);
    const DayCounter act365(DayCounter::Act365Fixed);
    return std::make_shared<const VolatilitySurface>(
        id, kLocalCorrelationBenchDate, curve, DayCounter::Act365Fixed,
        std::vector<boost::posix_time::ptime>{act365.date(kLocalCorrelationBenchDate, 1.0),
                                              act365.date(kLocalCorrelationBenchDate, 2.0)},
        std::vector<double>{atm, atm}, skew, eta, 0.5);
}

// Constituents S0, S1, ... with flat surfaces V0, V1, ... at their
// volatilities, every pair at the base correlation rho.
struct LocalCorrelationBenchBasket {
    std::vector<std::string> names;
    std::vector<std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> > surfaces;
    Zureduzad::Numerics::LinearAlgebra::Matrix correlation;
};

inline LocalCorrelationBenchBasket localCorrelationBenchBasket(const std::vector<double>& sigmas, double rho) {
    const std::size_t n = sigmas.size();
    LocalCorrelationBenchBasket basket;
    for (std::size_t i = 0; i < n; ++i) {
        basket.names.push_back("S" + std::to_string(i));
        basket.surfaces.push_back(localCorrelationBenchSurface("V" + std::to_string(i), sigmas[i]));
    }
    basket.correlation = Zureduzad::Numerics::LinearAlgebra::Matrix(n, n, rho);
    for (std::size_t i = 0; i < n; ++i) basket.correlation(i, i) = 1.0;
    return basket;
}

// The path generator's settings of a fit: paths paths, 12 steps a year on
// its refined grid, one thread (fits run side by side).
inline Zureduzad::Finance::PathGeneration::PathGeneratorParameter localCorrelationBenchFitting(std::size_t paths) {
    Zureduzad::Finance::PathGeneration::PathGeneratorParameter fitting;
    fitting.numberOfSimulations = paths;
    fitting.numberOfTimeStepsPerYear = 12;
    fitting.maxNumThreads = 1;
    return fitting;
}

// Simulates the scenario over [0, T] on paths paths with the pricing
// function (a fit that runs while the paths are simulated).
inline void runLocalCorrelationBenchPaths(const Zureduzad::Finance::PathGeneration::Scenario& scenario, double T,
                                          std::size_t paths,
                                          const std::shared_ptr<Zureduzad::Finance::PathGeneration::PricingFunction>& f) {
    std::vector<double> means;
    Zureduzad::Numerics::LinearAlgebra::Matrix moments;
    Zureduzad::Finance::PathGeneration::PathGenerator({scenario}, {0.0, T}, localCorrelationBenchFitting(paths))
        .evaluate(means, moments, {f});
}

// The index levels, sum weights_i S_i(T), of paths fresh paths of the
// scenario (a fitted model's): one per path.
inline std::vector<double> localCorrelationBenchTerminalIndex(const Zureduzad::Finance::PathGeneration::Scenario& scenario,
                                                              const std::vector<double>& weights, double T,
                                                              std::size_t paths) {
    auto terminal = std::make_shared<TessrinTest::TerminalPayoff>([&weights](const std::vector<double>& spots) {
        double level = 0.0;
        for (std::size_t i = 0; i < spots.size(); ++i) level += weights[i] * spots[i];
        return level;
    });
    runLocalCorrelationBenchPaths(scenario, T, paths, terminal);
    return terminal->results();
}

// The repriced call on the index at strike K and maturity T (index levels
// from localCorrelationBenchTerminalIndex, the index at 100 without rates)
// against the index surface's: the miss of its price and the standard error
// of the price, both in volatility points (divided by the vega).
struct LocalCorrelationBenchCallMiss {
    double miss = 0.0, standardError = 0.0;
};

inline LocalCorrelationBenchCallMiss localCorrelationBenchCallMiss(const std::vector<double>& levels,
                                                                   const Zureduzad::Finance::VolatilitySurface& index,
                                                                   double K, double T) {
    using Zureduzad::Finance::BlackScholes::calcEuropeanPrice;
    using Zureduzad::Finance::OptionType;
    const auto [price, error] = TessrinTest::monteCarloCallPrice(levels, K);
    const Zureduzad::Finance::DayCounter act365(Zureduzad::Finance::DayCounter::Act365Fixed);
    const double vol = index.calcImpliedVol(kLocalCorrelationBenchDate, act365.date(kLocalCorrelationBenchDate, T),
                                            K / 100.0);
    const double market = calcEuropeanPrice(K, T, 1.0, 100.0, vol, OptionType::Call);
    const double vega = (calcEuropeanPrice(K, T, 1.0, 100.0, vol + 1e-4, OptionType::Call) - market) * 1e2;
    LocalCorrelationBenchCallMiss result;
    result.miss = (price - market) / vega;
    result.standardError = error / vega;
    return result;
}

}  // namespace TessrinBench
