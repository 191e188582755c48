// Local variance from an implied volatility surface quoted in x-strike:
// Dupire's formula in total implied variance and log x-strike.
#pragma once

#include <memory>

#include "Finance/Model/LocalVolParameters.h"

namespace Zureduzad {
namespace Finance {

class VolatilitySurface;

class LocalVolParametersFromImpliedVol final : public LocalVolParameters {
public:
    // The day counter must be of the surface's type (the surface checks).
    LocalVolParametersFromImpliedVol(const boost::posix_time::ptime& referenceDate,
                                     const std::shared_ptr<const DayCounter>& dayCounter,
                                     const std::shared_ptr<const VolatilitySurface>& volSurface);
    ~LocalVolParametersFromImpliedVol();

    // Interior nodes by Dupire's formula, the local variance limited to
    // [kMinLocalVariance, kMaxLocalVariance] (a WARNING names the surface
    // when the cap binds); the edge rows and columns copy their neighbours.
    // Both grids need at least three points.
    void computeLocalVariance(Numerics::LinearAlgebra::Matrix& localVariance, const Numerics::Grid::Grid1D& timeGrid,
                              const Numerics::Grid::Grid1D& logXStrikeGrid,
                              const Numerics::Grid::Grid1D& xStrikeGrid) const override;

private:
    std::shared_ptr<const VolatilitySurface> volSurface_;
};

}  // namespace Finance
}  // namespace Zureduzad
