// Shared steps of the scenario surfaces that add a volatility shift to a base
// surface: the check of the base and the shifted volatility or variance,
// which must stay a non-negative number.
#pragma once

#include <memory>

namespace Zureduzad {
namespace Finance {

class VolatilitySurface;

namespace VolatilityShift {

// The surface behind `vol`; raises `emptyMessage` for a null pointer and an
// error for a surface that was never initialised.
const VolatilitySurface& requireSurface(const std::shared_ptr<const VolatilitySurface>& vol, const char* emptyMessage);
// The base surface of a parallel or bucket shift: requireSurface with the
// message "base vol must not be empty".
const VolatilitySurface& requireBase(const std::shared_ptr<const VolatilitySurface>& vol);

// vol + shift; raises when the sum is negative or not a number.
double shiftedVol(double vol, double shift);

// (sqrt(var) + shift)^2, the variance of the shifted volatility; raises when
// var is negative or sqrt(var) + shift is negative or not a number.
double shiftedVar(double var, double shift);

}  // namespace VolatilityShift
}  // namespace Finance
}  // namespace Zureduzad
