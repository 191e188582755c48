// The law of an index stepped as the Monte Carlo steps it: over each step
// the log of the index less its forward moves by a normal draw whose
// variance is the local variance where the step starts times the step's
// length (an Euler step in the log). The index's law is carried step by step
// on a lattice in log-moneyness, each node spreading its mass over the next
// step's normal kernel; the last step to an expiry is taken in closed form
// (Black's options from each node). atTheMoney turns the call at the
// forward into Black's total variance; an object carries the law step by
// step and prices the out-of-the-money options at any strikes after a step.
//
// Read where the paths that end at the money start each step (averaged
// over a bridge about the forward), the local variances alone miss what a
// skew does to those paths: under a local volatility falling with the
// strike they came out above the at-the-money variance the paths give, by
// a quarter of a point of volatility on a short, steep index skew. The
// lattice carries the skew, and the steps' own lengths, as the paths do.
#pragma once

#include <cstddef>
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

    // The lattice spacing for a law whose total variance reaches
    // totalVariance and whose narrowest step has the variance
    // narrowestVariance (both positive): a thirtieth of the total's standard
    // deviation or two thirds of the narrowest step's, but no less than a
    // sixtieth of the total's (a kernel narrower than the spacing keeps its
    // mass and mean, and down to half the spacing its variance, on the nodes
    // about its mean).
    static double spacing(double totalVariance, double narrowestVariance);

    // A law at the forward (all its mass on log-moneyness 0) on a lattice
    // of the spacing (positive) out to reach either side (at least one node
    // each side). Some thousand nodes at the most where the reach is eight
    // standard deviations of the total and the spacing as above.
    LocalVolatilityStepsImpliedVariance(double nodeSpacing, double reach);

    // Carries the law over the step (its variance one entry per strike).
    void advance(const Step& step, const Numerics::Grid::Grid1D& strikes);
    // The undiscounted out-of-the-money options on the index over its
    // forward at the step's end after the step, taken in closed form from
    // the law carried so far: at each relative strike k (the strike over
    // that forward, positive) the put below 1 and the call from 1 on. The
    // law itself is not carried.
    void outOfTheMoney(const Step& step, const Numerics::Grid::Grid1D& strikes, const std::vector<double>& relativeStrikes,
                       std::vector<double>& prices) const;

private:
    double x(std::size_t j) const;
    // Each node's variance over the step (variance times length) where it
    // holds mass.
    void stepVariances(const Step& step, const Numerics::Grid::Grid1D& strikes) const;

    double h_ = 0.0;
    std::size_t mid_ = 0;
    std::vector<double> density_;
    mutable std::vector<double> next_, local_;
};

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
