// Finite-difference Levenberg-Marquardt minimiser of a sum of squared
// residuals: damped Gauss-Newton steps with Nielsen's damping update and a
// forward-difference Jacobian refreshed by rank-one secant (Broyden) updates
// between recomputations.
#pragma once

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

class LevenbergMarquardtEngine {
public:
    // Residual callback: fills hx[0..n-1] for the parameters p[0..m-1].
    typedef void (*Function)(double* p, double* hx, int m, int n, void* data);

    // Entries of the information record.
    enum InfoEntry {
        ERROR_AT_START = 0,     // sum of squared residuals at the start point
        ERROR_AT_END = 1,       // sum of squared residuals at the returned point
        GRADIENT_NORM = 2,      // largest |(J^T e)_i| at the end
        STEP_NORM = 3,          // squared length of the last step
        DAMPING = 4,            // damping over the largest diagonal entry of J^T J
        ITERATIONS = 5,
        STOP_REASON = 6,        // one of StopReason
        FUNCTION_EVALUATIONS = 7,
        JACOBIAN_EVALUATIONS = 8,
        LINEAR_SOLVES = 9,
        INFO_SIZE = 10
    };

    enum StopReason {
        SMALL_GRADIENT = 1,
        SMALL_STEP = 2,
        MAX_ITERATIONS = 3,
        SINGULAR_MATRIX = 4,
        NO_REDUCTION = 5,
        SMALL_ERROR = 6,
        INVALID_VALUES = 7
    };

    struct Options {
        double tau = 1e-3;           // initial damping over the largest diagonal entry of J^T J
        double gradientTol = 1e-17;  // on the largest entry of J^T e
        double stepTol = 1e-17;      // on the step relative to the parameters
        double errorTol = 1e-17;     // on the sum of squares
        double delta = 1e-6;         // forward-difference step
    };

    // Minimises the sum of squares of the n residuals over the m parameters p
    // (overwritten with the best point). Returns the number of iterations, or
    // -1 without touching p or info when the problem is refused (no
    // parameters, or fewer residuals than parameters).
    static int minimise(Function func, double* p, int m, int n, int maxIter, double info[INFO_SIZE], void* data,
                        const Options& options);
    // The same with the default options.
    static int minimise(Function func, double* p, int m, int n, int maxIter, double info[INFO_SIZE], void* data);
};

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
