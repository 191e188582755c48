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

    // What the dividends (times their tax factors) that go ex in each step
    // of the grid take from the spot S the step starts from, as
    // propDivs[e] S + cashDivs[e]: a dividend at time t, from the surface's
    // reference date, is paid in the step e with t_e < t <= t_(e+1), the
    // step that reaches the first grid time at which the spot has gone ex
    // (the forward curve counts a dividend gone ex at its ex-date). Several
    // in one step compose in time as the spot drops: two 5 % dividends take
    // 1 - 0.95^2 = 9.75 %, a cash amount c then a yield y take c + y (S - c).
    // Dividends at or before the first grid time (gone ex before the paths
    // start) or after the last one are left out. Both outputs get one entry
    // per grid point; the last, which starts no step, is 0.
    void computeDividends(std::vector<double>& cashDivs, std::vector<double>& propDivs,
                          const Numerics::Grid::Grid1D& timeGrid) const;
    // The step e of the grid with t_e < t <= t_(e+1); raises for a t outside
    // (t_0, t_last].
    static std::size_t stepPaying(const Numerics::Grid::Grid1D& timeGrid, double t);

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
