// Root finding on a bracket by Brent's method.
#pragma once

#include <cstdint>

#include <boost/function.hpp>

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

class Brent {
public:
    // Seeks root in [a, b] (either order) with f(root) = y.
    // Returns 0 when converged (root written), 1 when the iteration counter
    // exceeded maxIter (root untouched). The counter starts at 1 after the two
    // end evaluations and rises by two per evaluation inside the loop; nEval
    // counts every evaluation of f. Ends that do not bracket raise an error.
    static std::int32_t solve(boost::function<double(double)> f, std::uint64_t maxIter, double y, double a, double b,
                              double tol, double& root, std::uint64_t& nIter, std::uint64_t& nEval);
};

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
