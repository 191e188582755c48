// The smallest eigenvalue of a real symmetric matrix, its largest, and a unit
// eigenvector of the smallest, for callers that decompose many small matrices
// of one size. The eigenvalues are those of Eigen's SelfAdjointEigenSolver
// (the same scaling, tridiagonalisation and tridiagonal QR, bit for bit),
// computed without accumulating the eigenvectors; the vector comes from
// inverse iteration on the tridiagonal matrix, shifted by the computed
// eigenvalue, carried back through the Householder reflections. A vector
// whose residual |A v - lambda v| exceeds 1e-10 times the largest entry of
// A (a case inverse iteration should not produce) is replaced by the full
// solver's. When the smallest eigenvalue is repeated, the vector is some unit
// vector of its eigenspace, not necessarily the one the full solver picks.
#pragma once

#include <cstddef>

#include <Eigen/Eigenvalues>

#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

class SmallestSymmetricEigenpair {
public:
    // Sized for n x n matrices; once sized, compute allocates nothing.
    explicit SmallestSymmetricEigenpair(std::size_t n);

    // Decomposes the symmetric n x n matrix A (only its lower triangle is
    // read). Raises for a matrix of another size. A matrix with an entry
    // that is not a finite number gives eigenvalues and a vector that are
    // not numbers.
    void compute(const Matrix& A);

    std::size_t size() const { return n_; }
    double smallest() const { return smallest_; }
    double largest() const { return largest_; }
    // The unit eigenvector of the smallest eigenvalue, its first entry not
    // negative.
    const Eigen::VectorXd& vector() const { return vector_; }
    // Whether the last compute needed the full solver (no convergence of
    // the tridiagonal QR, or a vector whose residual was too large).
    bool usedFullSolver() const { return usedFullSolver_; }

private:
    void computeFull(const Matrix& A);
    void inverseIteration(double shift, double tiny);

    std::size_t n_;
    double smallest_ = 0.0, largest_ = 0.0, scale_ = 1.0;
    bool usedFullSolver_ = false;
    Eigen::MatrixXd scaled_;
    Eigen::Tridiagonalization<Eigen::MatrixXd> tridiagonal_;
    Eigen::VectorXd diagonal_, subDiagonal_;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigenvalues_;
    // The LU factors (partial pivoting) of the shifted tridiagonal matrix.
    Eigen::VectorXd pivot_, upper1_, upper2_, multiplier_;
    Eigen::Matrix<bool, Eigen::Dynamic, 1> swapped_;
    Eigen::VectorXd vector_;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> full_;
};

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
