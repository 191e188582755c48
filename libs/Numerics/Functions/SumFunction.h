// Function object that adds the components of a vector.
#pragma once

#include <vector>

namespace Zureduzad {
namespace Numerics {
namespace Functions {

class SumFunction {
public:
    // x[0] + x[1] + ..., 0 for an empty vector.
    double eval(const std::vector<double>& x) const;
};

}  // namespace Functions
}  // namespace Numerics
}  // namespace Zureduzad
