#include "Numerics/Functions/SumFunction.h"

namespace Zureduzad {
namespace Numerics {
namespace Functions {

double SumFunction::eval(const std::vector<double>& x) const {
    double sum = 0.0;
    for (double v : x) sum += v;
    return sum;
}

}  // namespace Functions
}  // namespace Numerics
}  // namespace Zureduzad
