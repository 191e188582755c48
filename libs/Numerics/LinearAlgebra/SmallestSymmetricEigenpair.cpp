#include "Numerics/LinearAlgebra/SmallestSymmetricEigenpair.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

namespace {

Eigen::Index smallestEigenpairIndex(std::size_t i) { return static_cast<Eigen::Index>(i); }

}  // namespace

SmallestSymmetricEigenpair::SmallestSymmetricEigenpair(std::size_t n)
    : n_(n),
      scaled_(smallestEigenpairIndex(n), smallestEigenpairIndex(n)),
      tridiagonal_(smallestEigenpairIndex(n > 1 ? n : 2)),
      diagonal_(smallestEigenpairIndex(n)),
      subDiagonal_(smallestEigenpairIndex(n > 1 ? n - 1 : 0)),
      eigenvalues_(smallestEigenpairIndex(n)),
      pivot_(smallestEigenpairIndex(n)),
      upper1_(smallestEigenpairIndex(n)),
      upper2_(smallestEigenpairIndex(n)),
      multiplier_(smallestEigenpairIndex(n)),
      swapped_(smallestEigenpairIndex(n)),
      vector_(smallestEigenpairIndex(n)),
      full_(smallestEigenpairIndex(n)) {
    ZUR_REQUIRE(n > 0, "Error: the smallest eigenpair needs a matrix of at least one row");
}

void SmallestSymmetricEigenpair::compute(const Matrix& A) {
    ZUR_REQUIRE(A.size1() == n_ && A.size2() == n_, "Error: the smallest eigenpair of a "
                                                        << A.size1() << "x" << A.size2() << " matrix, sized for "
                                                        << n_ << "x" << n_);
    const Eigen::Index n = smallestEigenpairIndex(n_);
    usedFullSolver_ = false;
    // The lower triangle scaled to entries in [-1, 1], as the full solver does.
    double scale = 0.0;
    bool finite = true;
    for (std::size_t i = 0; i < n_; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            const double a = A(i, j);
            finite = finite && std::isfinite(a);
            scale = std::max(scale, std::fabs(a));
        }
    if (!finite) {
        smallest_ = largest_ = std::numeric_limits<double>::quiet_NaN();
        vector_.setConstant(std::numeric_limits<double>::quiet_NaN());
        return;
    }
    if (n == 1) {
        smallest_ = largest_ = A(0, 0);
        vector_(0) = 1.0;
        return;
    }
    if (scale == 0.0) scale = 1.0;
    scale_ = scale;
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j)
            scaled_(i, j) = j <= i ? A(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) / scale : 0.0;
    tridiagonal_.compute(scaled_);
    diagonal_ = tridiagonal_.diagonal();
    subDiagonal_ = tridiagonal_.subDiagonal();
    eigenvalues_.computeFromTridiagonal(diagonal_, subDiagonal_, Eigen::EigenvaluesOnly);
    if (eigenvalues_.info() != Eigen::Success) {
        computeFull(A);
        return;
    }
    smallest_ = eigenvalues_.eigenvalues()(0) * scale;
    largest_ = eigenvalues_.eigenvalues()(n - 1) * scale;

    double norm = 0.0;
    for (Eigen::Index i = 0; i < n; ++i) {
        double row = std::fabs(diagonal_(i));
        if (i > 0) row += std::fabs(subDiagonal_(i - 1));
        if (i + 1 < n) row += std::fabs(subDiagonal_(i));
        norm = std::max(norm, row);
    }
    inverseIteration(eigenvalues_.eigenvalues()(0), std::numeric_limits<double>::epsilon() * std::max(norm, 1.0));

    // Back through the reflections: v = H_0 H_1 ... H_{n-2} y, where H_k
    // acts on rows k + 1 ... n - 1 with the vector (1, packed(k + 2.., k)).
    const Eigen::MatrixXd& packed = tridiagonal_.packedMatrix();
    const Eigen::VectorXd& tau = tridiagonal_.householderCoefficients();
    for (Eigen::Index k = n - 2; k >= 0; --k) {
        double dot = vector_(k + 1);
        for (Eigen::Index i = k + 2; i < n; ++i) dot += packed(i, k) * vector_(i);
        dot *= tau(k);
        vector_(k + 1) -= dot;
        for (Eigen::Index i = k + 2; i < n; ++i) vector_(i) -= dot * packed(i, k);
    }
    vector_ /= vector_.norm();
    if (vector_(0) < 0.0) vector_ = -vector_;

    // The residual of the pair in the matrix's own scale.
    double residual = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
        double sum = -smallest_ * vector_(smallestEigenpairIndex(i));
        for (std::size_t j = 0; j < n_; ++j) sum += (j <= i ? A(i, j) : A(j, i)) * vector_(smallestEigenpairIndex(j));
        residual = std::max(residual, std::fabs(sum));
    }
    if (!(residual <= 1e-10 * scale)) computeFull(A);
}

void SmallestSymmetricEigenpair::inverseIteration(double shift, double tiny) {
    const Eigen::Index n = smallestEigenpairIndex(n_);
    // LU with partial pivoting of T - shift I: U has the diagonal pivot_ and
    // the two upper diagonals upper1_, upper2_.
    for (Eigen::Index i = 0; i < n; ++i) {
        pivot_(i) = diagonal_(i) - shift;
        upper1_(i) = i + 1 < n ? subDiagonal_(i) : 0.0;
        upper2_(i) = 0.0;
    }
    for (Eigen::Index i = 0; i + 1 < n; ++i) {
        const double below = subDiagonal_(i);
        if (std::fabs(pivot_(i)) >= std::fabs(below)) {
            swapped_(i) = false;
            const double l = pivot_(i) != 0.0 ? below / pivot_(i) : 0.0;
            multiplier_(i) = l;
            pivot_(i + 1) -= l * upper1_(i);
        } else {
            swapped_(i) = true;
            const double l = pivot_(i) / below;
            multiplier_(i) = l;
            pivot_(i) = below;
            const double next = pivot_(i + 1);
            pivot_(i + 1) = upper1_(i) - l * next;
            if (i + 2 < n) {
                upper2_(i) = upper1_(i + 1);
                upper1_(i + 1) = -l * upper1_(i + 1);
            }
            upper1_(i) = next;
        }
    }
    // Pivots below the rounding of the shift count as that size.
    for (Eigen::Index i = 0; i < n; ++i)
        if (std::fabs(pivot_(i)) < tiny) pivot_(i) = pivot_(i) < 0.0 ? -tiny : tiny;

    const auto backSubstitute = [&]() {
        for (Eigen::Index i = n - 1; i >= 0; --i) {
            double x = vector_(i);
            if (i + 1 < n) x -= upper1_(i) * vector_(i + 1);
            if (i + 2 < n) x -= upper2_(i) * vector_(i + 2);
            x /= pivot_(i);
            if (std::fabs(x) > 1e200) {  // the right side scaled down with the solution
                vector_ *= 1e-200;
                x *= 1e-200;
            }
            vector_(i) = x;
        }
        vector_ /= vector_.cwiseAbs().maxCoeff();
    };
    // The first step solves U y = (1, ..., 1), which no eigenvector of an
    // unreduced matrix is orthogonal to; two full steps follow.
    vector_.setOnes();
    backSubstitute();
    for (int step = 0; step < 2; ++step) {
        for (Eigen::Index i = 0; i + 1 < n; ++i) {
            if (swapped_(i)) std::swap(vector_(i), vector_(i + 1));
            vector_(i + 1) -= multiplier_(i) * vector_(i);
        }
        backSubstitute();
    }
}

void SmallestSymmetricEigenpair::computeFull(const Matrix& A) {
    usedFullSolver_ = true;
    const Eigen::Index n = smallestEigenpairIndex(n_);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j)
            scaled_(i, j) = A(static_cast<std::size_t>(std::max(i, j)), static_cast<std::size_t>(std::min(i, j)));
    full_.compute(scaled_, Eigen::ComputeEigenvectors);
    smallest_ = full_.eigenvalues()(0);
    largest_ = full_.eigenvalues()(n - 1);
    const double sign = full_.eigenvectors()(0, 0) < 0.0 ? -1.0 : 1.0;
    vector_ = sign * full_.eigenvectors().col(0);
}

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
