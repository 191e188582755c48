// The curves of the Buehler dividend model S(t) = a(t) X(t) + D(t) on a
// simulation grid: D(t) the value at t of the cash dividends that go ex after
// t, a(t) = F(t) - D(t) with F the forward, and the constant quanto drift
// term (quanto correlation times FX volatility, only for an FX volatility
// above 0). Immutable once built.
#pragma once

#include <memory>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Model/GridCurveFunction.h"

namespace Zureduzad {
namespace Finance {

class ForwardCurve;

class BuehlerParameters {
public:
    // The forward curve must be set. The cash dividends are checked against
    // 30% of the spot whatever the forward curve was built with.
    BuehlerParameters(const boost::posix_time::ptime& refDate, const std::shared_ptr<const ForwardCurve>& forwardCurve,
                      const std::shared_ptr<const DayCounter>& dayCounter, double qtoCorr, double fxVol);

    const GridCurveFunction& aCurve() const { return aCurve_; }
    const GridCurveFunction& divCurve() const { return divCurve_; }
    // Empty unless fxVol > 0.
    const GridCurveFunction& quantoCurve() const { return quantoCurve_; }

    // The three curves of a forward curve, bound to refDate and the day
    // counter; the Buehler local-volatility parameters build theirs alike.
    static void bindCurves(const boost::posix_time::ptime& refDate,
                           const std::shared_ptr<const ForwardCurve>& forwardCurve,
                           const std::shared_ptr<const DayCounter>& dayCounter, double qtoCorr, double fxVol,
                           GridCurveFunction& aCurve, GridCurveFunction& divCurve, GridCurveFunction& quantoCurve);

private:
    GridCurveFunction aCurve_;
    GridCurveFunction divCurve_;
    GridCurveFunction quantoCurve_;
};

}  // namespace Finance
}  // namespace Zureduzad
