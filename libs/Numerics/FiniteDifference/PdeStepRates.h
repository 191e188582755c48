// Rates that hold over each step of a backward solve rather than at its time
// points, such as the rate ln(D(t_k) / D(t_k+1)) / (t_k+1 - t_k) of a
// discount curve over the step. Both halves of a Crank-Nicolson step read
// the same rate, so that a discount or a growth over the step is the curve's
// own whatever its slope; a rate read at the time points instead would mix
// two steps' rates and leave an error of first order in the step.
//
// Step k (from t[k+1] back to t[k]) adds reaction[k] to the coefficient a,
// drift[k] * driftWeights[j] to the coefficient b at point j, and multiplies
// the source e by sourceScale[k]. An empty vector adds nothing (scales by 1).
#pragma once

#include <vector>

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

struct PdeStepRates {
    // Empty or one entry per step.
    std::vector<double> reaction;
    // Empty or one entry per step; then driftWeights has one per grid point.
    std::vector<double> drift;
    std::vector<double> driftWeights;
    // Empty or one entry per step.
    std::vector<double> sourceScale;

    bool empty() const { return reaction.empty() && drift.empty() && sourceScale.empty(); }
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
