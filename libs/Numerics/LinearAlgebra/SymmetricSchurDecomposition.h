// Eigen decomposition A = V diag(lambda) V^T of a real symmetric matrix by the
// cyclic Jacobi method with a threshold. Only the diagonal and the strict
// upper triangle of A are read.
#pragma once

#include <cstddef>
#include <vector>

#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

class SymmetricSchurDecomposition {
public:
    // Eigenvalues in decreasing order (those below 1e-16 relative to the
    // largest set to 0), unit eigenvectors as the columns of V, each with a
    // non-negative first component.
    static void compute(Matrix& V, std::vector<double>& lambda, const Matrix& A);

    // Scratch storage of compute, for callers that decompose many matrices
    // of one size: once it has the size, compute allocates nothing (nor do V
    // and lambda of that size).
    struct Workspace {
        Matrix S;
        Matrix sortedV;
        std::vector<double> b;
        std::vector<double> z;
        std::vector<double> sortedLambda;
        std::vector<std::size_t> order;
    };
    static void compute(Matrix& V, std::vector<double>& lambda, const Matrix& A, Workspace& workspace);
};

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
