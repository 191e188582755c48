// Operations on the matrices of a continuous-time Markov chain of rating
// states (the last state absorbing): validity tests, exp(t Q) by scaling and
// squaring around a truncated series, log(P) by a truncated series, and the
// regularised generator of a transition matrix.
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

    // E = exp(t Q) = exp(A)^(2^s), A = t Q / 2^s with the smallest s that
    // brings the max-row-sum norm of A to 1/2 or below, and exp(A) the Taylor
    // series over the powers 0 ... 99 (of A shifted to a non-negative
    // diagonal, see the source): accurate at every horizon. When the rows of
    // Q sum to zero (a generator), every row of E is divided by its sum after
    // the series and after each squaring, so the rows sum to one up to the
    // last rounding. Raises for a non-square Q, a t that is negative or not
    // finite, or an entry of Q that is not finite; E is then left unchanged.
    static void exp(Matrix& E, const Matrix& Q, double t);

    // Largest bound on the remainder of the log series, in the max-row-sum
    // norm, that counts as converged.
    static const double logTolerance_;
    // Most terms the log series may take when it converges slowly.
    static const int matrixLogMaxLength_ = 20000;

    // L = log(P) = sum_k (-1)^(k+1) (P - I)^k / k. The terms k = 1 ... 99 are
    // always summed; further terms follow while a bound on the remainder
    // (below) is not under logTolerance_, up to matrixLogMaxLength_ terms.
    // The series converges exactly when the spectral radius of A = P - I is
    // below 1, however large the norm of A itself. With the norms a_k of the
    // powers A^k and m = K/2, every power beyond K is a product of one of
    // A^(K-m+1) ... A^K and powers of A^m, so the remainder after K terms is
    // at most (a_(K-m+1) + ... + a_K) q / ((1 - q) (K + 1)) with q = a_m < 1.
    // Raises when the series cannot converge (|trace A^k| >= n proves a
    // spectral radius of at least 1, as does a power that overflows) or when
    // the bound stays above the tolerance for matrixLogMaxLength_ terms; L is
    // then left unchanged.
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
