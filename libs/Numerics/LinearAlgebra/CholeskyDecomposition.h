// Cholesky factorisations of row-major dense matrices, rank-one updates and
// downdates of a factor (in the plain and in the column-major triangular
// layout, where row k holds column k of the factor) and a pivoted low-rank
// approximation. A pivot below its threshold is reported by a false result,
// never raised; the fallback is the caller's.
#pragma once

#include <vector>

#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

class CholeskyDecomposition {
public:
    // A = L L^T from the lower triangle of A; L must already be n x n. False
    // as soon as a pivot falls below 1e-15 (L then holds the finished columns).
    static bool compute(Matrix& L, const Matrix& A);

    // A = L diag(D) L^T with unit lower-triangular L; D must hold n entries.
    // False as soon as a pivot's magnitude falls below tol.
    static bool compute(Matrix& L, std::vector<double>& D, const Matrix& A, double tol);

    // Lout Lout^T = L L^T + x x^T; x is overwritten with work values.
    static void computeRankOneUpdate(Matrix& Lout, const Matrix& L, std::vector<double>& x);
    static void computeRankOneUpdateColumnMajor(Matrix& Lout, const Matrix& L, std::vector<double>& x);

    // Lout Lout^T = L L^T - x x^T; false when 1 - s^2 falls below tol.
    static bool computeRankOneDowndate(Matrix& Lout, const Matrix& L, std::vector<double>& x, double tol);
    static bool computeRankOneDowndateColumnMajor(Matrix& Lout, const Matrix& L, std::vector<double>& x,
                                                  double tol);

    // Diagonally pivoted partial factorisation that stops when the remaining
    // diagonal falls below tol; prints "MM <rank>" to the standard output.
    static bool computeLowRankApproximation(Matrix& L, const Matrix& A, double tol);
};

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
