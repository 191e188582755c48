// The at-the-money implied variance of an index stepped as the Monte Carlo
// steps it: over each step the log of the index less its forward moves by a
// normal draw whose variance is the local variance where the step starts
// times the step's length (an Euler step in the log). The index's law is
// carried step by step on a lattice in log-moneyness, each node spreading
// its mass over the next step's normal kernel; the last step is taken in
// closed form (Black's call from each node), and the call at the forward is
// turned into Black's total variance.
//
// Read where the paths that end at the money start each step (averaged
// over a bridge about the forward), the local variances alone miss what a
// skew does to those paths: under a local volatility falling with the
// strike they came out above the at-the-money variance the paths give, by
// a quarter of a point of volatility on a short, steep index skew. The
// lattice carries the skew, and the steps' own lengths, as the paths do.
#pragma once

#include <vector>

#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

class LocalVolatilityStepsImpliedVariance {
public:
    // A step of length dt from a time where the index forward is `forward`;
    // its local variance (volatility squared) per strike of the strike
    // grid, read linearly between strikes and flat beyond them.
    struct Step {
        double dt = 0.0, forward = 0.0;
        std::vector<double> variance;
    };

    // Black's total variance of the at-the-money call (strike at the forward)
    // after the steps; 0 without steps or variance. Every step's variance has
    // one entry per strike; the strikes ascend.
    static double atTheMoney(const std::vector<Step>& steps, const Numerics::Grid::Grid1D& strikes);
};

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
