// Test helper: the pieces that Monte Carlo pricing data tests fill their data
// with: a two-asset basket rainbow product, a flat surface over its own
// forward curve, and a matrix from rows.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace TessrinTest {

// "RB": one barrier at expiry on the equal-weight basket of A and B.
inline std::shared_ptr<const Zureduzad::Finance::RainbowSpecification> basketRainbowAB(
    const boost::posix_time::ptime& expiry) {
    using namespace Zureduzad::Finance;
    constexpr double max = std::numeric_limits<double>::max();
    auto u = std::make_shared<RainbowUnderlyingSpec>(
        std::vector<std::string>{"A", "B"}, std::vector<double>{0.5, 0.5}, std::vector<double>(),
        std::vector<double>(), std::vector<double>{1, 1}, std::vector<double>{1, 1}, max, -max, 0.0,
        RainbowUnderlyingSpec::ReferenceValueType::None, RainbowUnderlyingSpec::TimeAggregationType::None,
        RainbowUnderlyingSpec::Dates(), 0.0, RainbowUnderlyingSpec::TimeAggregationType::None,
        RainbowUnderlyingSpec::Dates(), RainbowUnderlyingSpec::PastFixings(),
        RainbowUnderlyingSpec::AggregationType::Basket);
    auto b = std::make_shared<RainbowBarrierSpec>(expiry, expiry, std::vector<boost::posix_time::ptime>(), 0.0, max, 0,
                                                  RainbowBarrierSpec::Activations(), true, nullptr, nullptr, expiry,
                                                  boost::posix_time::ptime(), 0.0);
    return std::make_shared<RainbowSpecification>("RB", "ISS", "SENIOR_UNSECURED", "EUR", expiry,
                                                  RainbowSpecification::Barriers{b},
                                                  RainbowSpecification::Underlyings{u});
}

// A flat surface at sigma over a spot of 100 growing at 3%.
inline std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> flatSurface(const std::string& id,
                                                                                const boost::posix_time::ptime& ref,
                                                                                double sigma) {
    using namespace Zureduzad::Finance;
    auto ir = std::make_shared<DiscountCurve>(id + "-IR", ref, 0.03, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(ref, 100.0, ir, nullptr, nullptr, nullptr, true);
    return std::make_shared<VolatilitySurface>(id, ref, fwd, DayCounter::Act365Fixed, sigma);
}

// Rows of the matrix; the column count is that of the first row.
inline std::shared_ptr<const Zureduzad::Numerics::LinearAlgebra::Matrix> matrixOfRows(
    const std::vector<std::vector<double> >& rows) {
    auto m = std::make_shared<Zureduzad::Numerics::LinearAlgebra::Matrix>(rows.size(),
                                                                          rows.empty() ? 0 : rows[0].size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) (*m)(i, j) = rows[i][j];
    return m;
}

}  // namespace TessrinTest
