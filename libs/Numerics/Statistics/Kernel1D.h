// Weight function of local smoothing: the weight of a data abscissa x around
// the evaluation point x0. Callers supply their own kernels.
#pragma once

namespace Zureduzad {
namespace Numerics {
namespace Statistics {

class Kernel1D {
public:
    virtual double weight(double x, double x0) const = 0;
    virtual ~Kernel1D() = default;
};

}  // namespace Statistics
}  // namespace Numerics
}  // namespace Zureduzad
