// One curve on a simulation time grid: called with the output vector and a
// grid of year fractions, it fills one value per grid point. The reference
// date and day counter are bound in, so the grid alone decides the times. An
// empty function stands for an absent curve, which its users read as the
// curve's neutral value.
#pragma once

#include <functional>
#include <vector>

#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Finance {

typedef std::function<void(std::vector<double>& values, const Numerics::Grid::Grid1D& timeGrid)> GridCurveFunction;

}  // namespace Finance
}  // namespace Zureduzad
