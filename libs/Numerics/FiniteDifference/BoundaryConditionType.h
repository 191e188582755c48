// Kinds of boundary condition of the one-dimensional finite-difference engine.
#pragma once

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class BoundaryConditionType {
public:
    enum Type : int {
        // No condition; the backward solve rejects it.
        None = 0,
        // Prescribed values.
        Dirichlet = 1,
        // Prescribed first derivative.
        Neumann = 2,
        // Backward solve: prescribed second derivative. Theta-step solver: the
        // equation at the boundary without its diffusion term.
        SecondDerivative = 3,
        // Backward solve only: the value is linear in e^x at the boundary
        // (zero second derivative in the spot when x is its logarithm), so
        // that a payoff linear in the spot keeps the interior's accuracy
        // there; no value is read.
        LinearInSpot = 4,
        // First-order upwind transport with a given speed (theta-step solver only).
        Advection = 5,
        // Theta-step solver only: the equation itself at a boundary where its
        // diffusion vanishes and its drift points inwards (the square-root
        // diffusion at zero), with a second-order one-sided first derivative
        // and the inner rows' theta weighting; no value is read.
        DegenerateEquation = 6
    };
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
