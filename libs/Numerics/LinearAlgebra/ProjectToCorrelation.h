// Projections of symmetric matrices to correlation matrices: alternating
// projections with Dykstra's correction, the eigenvalue-floored positive
// semidefinite projection and an eigenvalue-floored square root that stands in
// for a failed Cholesky factor.
#pragma once

#include <utility>
#include <vector>

#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/LinearAlgebra/SymmetricSchurDecomposition.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

class ProjectToCorrelation {
public:
    // Index pairs (row, column) whose entries, and their mirrors, are held at
    // the input's value.
    typedef std::vector<std::pair<std::size_t, std::size_t> > HeldElements;

    // A correlation matrix near the symmetric matrix A: unit diagonal, held
    // elements of A, eigenvalues of the last semidefinite projection at least
    // minEigen. Stops when no entry changes by more than tol relative to the
    // previous iterate; raises after maxIter iterations without that.
    static void projectToCorrelationMatrix(Matrix& out, const Matrix& A, unsigned long maxIter, double tol,
                                           double minEigen, const HeldElements& held);

    // out = V diag(max(lambda, floor)) V^T
    static void projectToPositiveDefinite(Matrix& out, const Matrix& R, double floor);

    // out[i][j] = out[j][i] = A[i][j] for every held pair (i, j).
    static void setElements(Matrix& out, const Matrix& A, const HeldElements& held);

    // A full square root B (B B^T a correlation matrix near A) from the
    // eigenvalues of A floored at floor and rows rescaled to unit length. When
    // v is given it receives the eigenvector of the smallest eigenvalue.
    // Returns lambda_min / max(lambda_max, 1e-10) of A before the floor.
    static double projectToCorrelationMatrixCholesky(Matrix& B, std::vector<double>* v, const Matrix& A,
                                                     double floor);

    // Scratch storage of projectToCorrelationMatrixCholesky: once it has the
    // size of A, the call allocates nothing (nor do B and v of that size).
    struct CholeskyWorkspace {
        SymmetricSchurDecomposition::Workspace schur;
        std::vector<double> lambda;
        std::vector<double> t;
    };
    static double projectToCorrelationMatrixCholesky(Matrix& B, std::vector<double>* v, const Matrix& A,
                                                     double floor, CholeskyWorkspace& workspace);
};

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
