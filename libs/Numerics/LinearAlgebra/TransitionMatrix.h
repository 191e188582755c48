// Operations on the matrices of a continuous-time Markov chain of rating
// states (the last state absorbing): validity tests, exp(t Q) and log(P) by
// truncated series, and the regularised generator of a transition matrix.
#pragma once

#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

class TransitionMatrixBase {
public:
    // Lengths of the series: powers 0 ... 99 for exp, 1 ... 99 for log.
    static const int matrixExpLength_ = 100;
    static const int matrixLogLength_ = 100;

    static bool isValidTransitionMatrix(const Matrix& P);
    static bool isValidGeneratorMatrix(const Matrix& Q);

    // E = exp(t Q) by the Taylor series over the powers 0 ... 99.
    static void exp(Matrix& E, const Matrix& Q, double t);

    // Largest max-row-sum norm of the last term of the log series that counts
    // as converged.
    static const double logTolerance_;

    // L = log(P) = sum_k (-1)^(k+1) (P - I)^k / k over k = 1 ... 99. Raises
    // when the series does not converge: the norm of its last term,
    // (P - I)^99 / 99, is not below logTolerance_.
    static void log(Matrix& L, const Matrix& P);

    // Off-diagonal entries floored at 0, each diagonal entry minus the sum of
    // its row's off-diagonal entries.
    static void regularizeGeneratorDA(Matrix& Q);

    // Q = the regularised logarithm of the transition matrix P.
    static void computeGenerator(Matrix& Q, const Matrix& P);
};

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
