// Makes the interpolation of a given type over nodes and values.
#pragma once

#include <memory>
#include <vector>

#include "Numerics/Interpolation/Interpolation1D.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

class Interpolation1D_Factory {
public:
    static std::shared_ptr<Interpolation1D> create(const InterpolationType& type, const Grid1D& x,
                                                   const std::vector<double>& values, ExtrapolationType extrapolation);
};

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
