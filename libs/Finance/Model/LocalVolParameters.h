// Local volatility of the x-strike process of the Buehler dividend model:
// x = (S - D(t)) / (F(t) - D(t)), with F the forward and D the discounted
// cash dividends still to be paid after t. A variant supplies the local
// variance on a time x log x-strike grid; the base maps it onto a time x
// spot grid, as the x-strike volatility or as the spot volatility
// (x-strike volatility times (S - D(t)) / S).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class ForwardCurve;

class LocalVolParameters {
public:
    LocalVolParameters(const boost::posix_time::ptime& referenceDate,
                       const std::shared_ptr<const DayCounter>& dayCounter);

    // Resizes to (time points) x (log x-strikes) and fills the local variance
    // of the x-strike process; xStrikeGrid holds exp of the log grid.
    virtual void computeLocalVariance(Numerics::LinearAlgebra::Matrix& localVariance,
                                      const Numerics::Grid::Grid1D& timeGrid,
                                      const Numerics::Grid::Grid1D& logXStrikeGrid,
                                      const Numerics::Grid::Grid1D& xStrikeGrid) const = 0;

    // Resizes to (time points) x (spot points): the spot local volatility
    // (xStrikeVol false) or the x-strike one (true) at every node.
    virtual void computeLocalVolatilitySminusDdivS(Numerics::LinearAlgebra::Matrix& localVol,
                                                   const Numerics::Grid::Grid1D& timeGrid,
                                                   const Numerics::Grid::Grid1D& spotGrid,
                                                   const std::shared_ptr<const ForwardCurve>& forwardCurve,
                                                   bool xStrikeVol) const;

    // Resizes to (time points - 1) x (log x-strikes): the local variance of
    // the x-strike process over each interval [t_k, t_k+1] of the time grid,
    // the one a step of a scheme takes over its whole interval. Here the
    // mean of the two ends' values; a variant that knows more (the total
    // variance, say) takes it over the interval itself.
    virtual void computeStepLocalVariance(Numerics::LinearAlgebra::Matrix& localVariance,
                                          const Numerics::Grid::Grid1D& timeGrid,
                                          const Numerics::Grid::Grid1D& logXStrikeGrid,
                                          const Numerics::Grid::Grid1D& xStrikeGrid) const;

    // As computeLocalVolatilitySminusDdivS, with one row per interval of the
    // time grid (at least two points): the interval's local variance, mapped
    // onto the spots with the forward and the dividends at its midpoint. The
    // x-strikes are the spot nodes' own at the forward and dividends of the
    // first time point and of the first one on or after each ex-date, each
    // set for the steps up to the next, extended to span the spot grid at
    // the forwards of those steps' time points: they stay where they are
    // when the intervals are refined.
    void computeStepLocalVolatilitySminusDdivS(Numerics::LinearAlgebra::Matrix& localVol,
                                               const Numerics::Grid::Grid1D& timeGrid,
                                               const Numerics::Grid::Grid1D& spotGrid,
                                               const std::shared_ptr<const ForwardCurve>& forwardCurve,
                                               bool xStrikeVol) const;

    const boost::posix_time::ptime& getReferenceDate() const { return referenceDate_; }

    // Range of the local variance that Dupire's formula may give. Below the
    // floor the quotient is noise around zero; above the cap (local
    // volatility 1000 %) it is a denominator near zero (a smile close to
    // butterfly arbitrage) rather than a volatility. Every surface up to the
    // cap, flat or not, keeps its own volatility; both pricing schemes stay
    // stable there (the PDE's steps are implicit, the Monte Carlo steps ln S).
    static constexpr double kMinLocalVariance = 1e-6;
    static constexpr double kMaxLocalVariance = 100.0;
    // The WARNING record of a local variance limited to the cap: who limited
    // it, the surface, at how many of how many nodes, and the largest local
    // volatility found, so that a price never silently comes from a
    // volatility other than the surface's.
    static void warnLocalVarianceCapped(const std::string& who, const std::string& surfaceId, std::size_t count,
                                        std::size_t nodes, double largestVariance);

protected:
    // Destroyed through the concrete class only.
    ~LocalVolParameters() = default;

    boost::posix_time::ptime referenceDate_;
    std::shared_ptr<const DayCounter> dayCounter_;

private:
    // Both forms: the local variance on a log x-strike grid spanning the
    // spot grid at the forwards and dividends of the time points (per node,
    // or per interval when overSteps), each row then mapped onto the spot
    // grid at its row's forward and dividends (the interval's midpoint's).
    // Per node the x-strikes are uniform in log; per interval they are the
    // spot nodes' own at the start of each period between ex-dates
    // (mapStepLocalVolatilityOntoSpots).
    void mapStepLocalVolatilityOntoSpots(Numerics::LinearAlgebra::Matrix& localVol,
                                         const Numerics::Grid::Grid1D& timeGrid,
                                         const Numerics::Grid::Grid1D& spotGrid, const ForwardCurve& forwardCurve,
                                         bool xStrikeVol) const;
    void mapLocalVolatilityOntoSpots(Numerics::LinearAlgebra::Matrix& localVol, const Numerics::Grid::Grid1D& timeGrid,
                                     const Numerics::Grid::Grid1D& spotGrid,
                                     const std::shared_ptr<const ForwardCurve>& forwardCurve, bool xStrikeVol,
                                     bool overSteps) const;
};

}  // namespace Finance
}  // namespace Zureduzad
