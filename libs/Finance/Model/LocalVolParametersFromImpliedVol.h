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

    // Over each interval of the time grid: Dupire's formula with the growth
    // of the total variance over the interval, (w(t_k+1) - w(t_k)) / (t_k+1 -
    // t_k), and the mean of its two ends' smiles for the strike terms. A step
    // of a scheme then takes the variance the surface adds over it, also
    // where the local variance is singular (an SSVI smile off the money near
    // t = 0, where w grows as sqrt(t)); limits and edge columns as above.
    void computeStepLocalVariance(Numerics::LinearAlgebra::Matrix& localVariance,
                                  const Numerics::Grid::Grid1D& timeGrid,
                                  const Numerics::Grid::Grid1D& logXStrikeGrid,
                                  const Numerics::Grid::Grid1D& xStrikeGrid) const override;

    // The rows and values of the total variances the process keeps for the
    // next fill (none before the first).
    static std::size_t keptTotalVarianceRows();
    static std::size_t keptTotalVarianceValues();
    // Gives the kept total variances' storage back, so that a fill on
    // another grid does not hold it beside its own.
    static void releaseKeptTotalVariance();

private:
    // The total implied variance at every node, into W (storage the process
    // keeps for the next fill).
    void totalVariance(Numerics::LinearAlgebra::Matrix& W, const Numerics::Grid::Grid1D& timeGrid,
                       const Numerics::Grid::Grid1D& logXStrikeGrid, const Numerics::Grid::Grid1D& xStrikeGrid) const;
    // Dupire's formula on every node of the time grid, or over every
    // interval of it when overSteps (both forms above; the grids checked).
    void dupireLocalVariance(Numerics::LinearAlgebra::Matrix& localVariance, const Numerics::Grid::Grid1D& timeGrid,
                             const Numerics::Grid::Grid1D& logXStrikeGrid, const Numerics::Grid::Grid1D& xStrikeGrid,
                             bool overSteps) const;

    std::shared_ptr<const VolatilitySurface> volSurface_;
};

}  // namespace Finance
}  // namespace Zureduzad
