// The smallest eigenvalue of a real symmetric matrix, its largest, and a unit
// eigenvector of the smallest, for callers that decompose many small matrices
// of one size. The matrix is scaled to entries in [-1, 1] and brought to
// tridiagonal form T by Householder reflections. The extreme eigenvalues
// come from Laguerre's method on the characteristic polynomial of T,
// evaluated through the pivots of T - x I (no eigenvalue in between is
// computed, and the largest only when asked for); the vector comes from
// inverse iteration on T shifted by the smallest, carried back through the
// reflections. Both eigenvalues agree with those of a full eigensolver to
// rounding (a few units of 1e-16 times the largest entry). Should Laguerre's
// method not settle, or the vector's residual |A v - lambda v| exceed 1e-10
// times the largest entry of A, Eigen's full solver gives the pair instead.
// When the smallest eigenvalue is repeated (or nearly so), the vector is
// some unit vector of its eigenspace, not necessarily the one a full solver
// picks.
#pragma once

#include <cstddef>
#include <vector>

#include <Eigen/Eigenvalues>

#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

class SmallestSymmetricEigenpair {
public:
    // Sized for n x n matrices; compute and largest allocate nothing (but in
    // the fallbacks to Eigen's solvers).
    explicit SmallestSymmetricEigenpair(std::size_t n);

    // Decomposes the symmetric n x n matrix A (only its lower triangle is
    // read). Raises for a matrix of another size. A matrix with an entry
    // that is not a finite number gives eigenvalues and a vector that are
    // not numbers.
    void compute(const Matrix& A);

    std::size_t size() const { return n_; }
    double smallest() const { return smallest_; }
    // Found on the first request after compute.
    double largest() const;
    // The unit eigenvector of the smallest eigenvalue, its first entry not
    // negative.
    const Eigen::VectorXd& vector() const { return vector_; }
    // Whether the last compute needed the full solver (Laguerre's method did
    // not settle, or the vector's residual was too large).
    bool usedFullSolver() const { return usedFullSolver_; }

private:
    void computeFull(const Matrix& A);
    void tridiagonalise();
    bool pivots(double sign, double x, double& g, double& h) const;
    bool lowestEigenvalue(double sign, double norm, double& lowest) const;
    void inverseIteration(double shift, double tiny);

    std::size_t n_;
    double smallest_ = 0.0, scale_ = 1.0, norm_ = 1.0;
    mutable double largest_ = 0.0;
    mutable bool largestKnown_ = true;
    bool usedFullSolver_ = false;
    Eigen::MatrixXd scaled_;
    // The scaled matrix in row-major order, and its reflections.
    std::vector<double> work_, tau_, p_;
    Eigen::VectorXd diagonal_, subDiagonal_, squared_;
    // The LU factors (partial pivoting) of the shifted tridiagonal matrix,
    // the diagonal of U as its reciprocals.
    Eigen::VectorXd pivot_, upper1_, upper2_, multiplier_;
    Eigen::Matrix<bool, Eigen::Dynamic, 1> swapped_;
    Eigen::VectorXd vector_;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> full_;
};

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
