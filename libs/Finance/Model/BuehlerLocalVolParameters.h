// What the Buehler local-volatility process needs from one implied
// volatility surface: S(t) = a(t) exp(x(t)) + D(t) with x the log x-strike
// under local volatility. Holds the initial spot, the curves a, D and the
// quanto drift term, the local-volatility parameters and the surface, from
// whose dividend table it books the dividends on a simulation grid.
// Immutable once built.
#pragma once

#include <memory>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Model/GridCurveFunction.h"
#include "Finance/Model/LocalVolParameters.h"
#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Finance {

class VolatilitySurface;

class BuehlerLocalVolParameters {
public:
    // The surface must be set and carry a forward curve; its day counter is used.
    BuehlerLocalVolParameters(const boost::posix_time::ptime& refDate,
                              const std::shared_ptr<const VolatilitySurface>& volSurface, double qtoCorr,
                              double fxVol);

    // The cash and proportional dividend amounts (times their tax factors)
    // paid in each step of the grid: a dividend at a grid time t_k is booked
    // at k, one strictly between t_k and t_(k+1) at k - 1. Dividends before
    // the surface's reference date, at or after the last grid time, or whose
    // booking index would fall before the grid are left out. Both outputs
    // get one entry per grid point.
    void computeDividends(std::vector<double>& cashDivs, std::vector<double>& propDivs,
                          const Numerics::Grid::Grid1D& timeGrid) const;

    double spot() const { return spot_; }
    const GridCurveFunction& aCurve() const { return aCurve_; }
    const GridCurveFunction& divCurve() const { return divCurve_; }
    // Empty unless fxVol > 0.
    const GridCurveFunction& quantoCurve() const { return quantoCurve_; }
    const std::shared_ptr<const LocalVolParameters>& localVol() const { return localVol_; }
    const std::shared_ptr<const VolatilitySurface>& volSurface() const { return volSurface_; }

private:
    double spot_ = 0.0;
    GridCurveFunction aCurve_;
    GridCurveFunction divCurve_;
    GridCurveFunction quantoCurve_;
    std::shared_ptr<const LocalVolParameters> localVol_;
    std::shared_ptr<const VolatilitySurface> volSurface_;
};

}  // namespace Finance
}  // namespace Zureduzad
