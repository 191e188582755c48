// The market the local correlation fit benchmarks share: an index and its
// constituents at 100 on forward curves without rates or dividends, their
// volatility surfaces flat or an SSVI smile, and a flat base correlation.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Numerics/LinearAlgebra/Matrix.h"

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

}  // namespace TessrinBench
