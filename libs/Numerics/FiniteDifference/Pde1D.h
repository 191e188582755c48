// Backward solve of a one-dimensional parabolic equation
//   u_t + L u + e = 0,  L u = a u + b u_x + c u_xx  (natural signs),
// from the terminal slice g at the last time point to the first, with
// per-step lower and upper boundaries at any grid index (the domain may
// shrink and grow over time), an early-exercise obstacle solved inside the
// tridiagonal solve, slice modifiers at the time points, and fully implicit
// steps after every singularity (the terminal condition, a change of the
// boundaries, a modifier), Crank-Nicolson steps elsewhere. Rates that hold
// over a step (PdeStepRates) enter both halves of that step, and so do
// coefficients given per step.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "Numerics/FiniteDifference/BoundaryCondition1D.h"
#include "Numerics/FiniteDifference/ExplicitSliceModifier.h"
#include "Numerics/FiniteDifference/LUType.h"
#include "Numerics/FiniteDifference/PdeStepRates.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class Pde1D {
public:
    typedef std::vector<std::shared_ptr<const ExplicitSliceModifier> > Modifiers;
    // Slices by time index.
    typedef std::map<std::size_t, std::vector<double> > Slices;

    // result: nT x nX, row k the slice at timeGrid[k]; points that no step
    // solves stay not-a-number.
    // a, b, c, e: nT x nX coefficients at (t[k], x[j]), or 1 x nX for the same
    // at every time; a and e may also be empty (zero). a, b and c may instead
    // hold over the steps, (nT - 1) x nX (those with more than one row): both
    // halves of step k then take row k, the operator of the step's interval
    // (a time-dependent operator at its mean or midpoint keeps the scheme's
    // second order however the coefficients vary in time); d: (nT - 1) x nX, the
    // obstacle of the step that computes row k, or 1 x nX for every step (read
    // only for LU types other than Regular); g: the nX terminal values.
    // downBCs, upBCs: nT - 1 boundaries, entry k for the step that computes row k.
    // luTypes: empty or nT - 1 entries (values 0 ... 4).
    // modifiers: empty, nT - 1 or nT entries; entry k (possibly null) changes
    // the slice at t[k], after the step that computes it.
    // After each singularity (the terminal slice, a change of the boundaries
    // at the step that takes them, a singular modifier at its time point) at
    // least nEulerStepsAfterSingularity steps, covering at least
    // minEulerDomainAfterSingularity in time, are implicit.
    // stepRates: rates of each step added to a and b and scaling e in both
    // halves of the step (none by default).
    // beforeModifiers: when given, receives the slice at each time with a
    // modifier as it was before the modifier changed it.
    static void BackwardPde1DSolve(LinearAlgebra::Matrix& result, const Grid::Grid1D& timeGrid,
                                   const Grid::Grid1D& xGrid, const LinearAlgebra::Matrix& a,
                                   const LinearAlgebra::Matrix& b, const LinearAlgebra::Matrix& c,
                                   const LinearAlgebra::Matrix& d, const LinearAlgebra::Matrix& e,
                                   const std::vector<double>& g, const std::vector<BoundaryCondition1D>& downBCs,
                                   const std::vector<BoundaryCondition1D>& upBCs,
                                   const std::vector<LUType::Type>& luTypes, const Modifiers& modifiers,
                                   std::size_t nEulerStepsAfterSingularity, double minEulerDomainAfterSingularity,
                                   const PdeStepRates& stepRates = PdeStepRates(),
                                   Slices* beforeModifiers = nullptr);

    // The values (of a double's size) that BackwardPde1DSolve holds beside
    // its arguments and result until it returns, on nT time points by nX
    // space points: per space point the stencil (6 vectors), the staggered
    // and spot grids (2), the drift weights and zeros (2), the operator, the
    // system, the right-hand side and the slice (8) and the final step's
    // full step and later slice (2); per time point the step's weight.
    static double workingValues(std::size_t nT, std::size_t nX);

    // The theta of every step (1 for the implicit steps, 0.5 elsewhere), after
    // checking the boundaries as the solve does.
    static std::vector<double> stepWeights(const Grid::Grid1D& timeGrid, std::size_t nX,
                                           const std::vector<BoundaryCondition1D>& downBCs,
                                           const std::vector<BoundaryCondition1D>& upBCs,
                                           const Modifiers& modifiers, std::size_t nEulerStepsAfterSingularity,
                                           double minEulerDomainAfterSingularity);
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
