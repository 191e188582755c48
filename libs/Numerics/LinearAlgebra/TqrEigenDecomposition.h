// Eigenvalues, and optionally eigenvectors or their first components, of a
// real symmetric tridiagonal matrix by the implicit QR method with Givens
// rotations and an optional Wilkinson-type shift. The work is done by the
// constructor; the object holds the results.
#pragma once

#include <Eigen/Core>

namespace Zureduzad {
namespace Numerics {

class TqrEigenDecomposition {
public:
    enum EigenVectorCalculation : int { AllEigenVectors = 0, NoEigenVectors = 1, FirstRowEigenVectors = 2 };
    enum ShiftStrategy : int { Unshifted = 0, OverRelaxedShift = 1, NearestEigenValueShift = 2 };

    // Sweeps allowed per deflated eigenvalue before the decomposition gives up.
    static const long maxSweepsPerEigenvalue_ = 100000;

    // diag: the n diagonal entries; sub: the n - 1 sub-diagonal entries.
    TqrEigenDecomposition(const Eigen::VectorXd& diag, const Eigen::VectorXd& sub,
                          EigenVectorCalculation calc = AllEigenVectors, ShiftStrategy strategy = OverRelaxedShift);

    long iterations() const { return iter_; }
    // In decreasing order.
    const Eigen::VectorXd& eigenvalues() const { return d_; }
    // Column i belongs to eigenvalue i and has a non-negative first entry;
    // n, 0 or 1 rows by the calculation asked for.
    const Eigen::MatrixXd& eigenvectors() const { return ev_; }

    // Deflation test of e[k], which couples rows k - 1 and k.
    bool offDiagIsZero(unsigned long k, Eigen::VectorXd& e) const;

private:
    long iter_;
    Eigen::VectorXd d_;
    Eigen::MatrixXd ev_;
};

}  // namespace Numerics
}  // namespace Zureduzad
