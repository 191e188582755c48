#include "Finance/PathGeneration/QuadraticExponentialStep.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

QuadraticExponentialStep::QuadraticExponentialStep(double kappa, double theta, double sigma, double dt) {
    // E = exp(-kappa dt) and (1 - E) / kappa, which tends to dt as kappa -> 0.
    const double oneMinusE = -std::expm1(-kappa * dt);
    const double oneMinusEOverKappa = kappa * dt > 1e-12 ? oneMinusE / kappa : dt;
    E = 1.0 - oneMinusE;
    thetaOneMinusE = theta * oneMinusE;
    c1 = sigma * sigma * E * oneMinusEOverKappa;
    c2 = 0.5 * theta * sigma * sigma * oneMinusE * oneMinusEOverKappa;
    invSqrtDt = 1.0 / std::sqrt(dt);
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
