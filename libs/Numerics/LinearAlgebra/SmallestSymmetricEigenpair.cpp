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
      work_(n * n),
      tau_(n),
      p_(n),
      diagonal_(smallestEigenpairIndex(n)),
      subDiagonal_(smallestEigenpairIndex(n > 1 ? n - 1 : 0)),
      squared_(smallestEigenpairIndex(n > 1 ? n - 1 : 0)),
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
    largestKnown_ = true;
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
    const double inverseScale = 1.0 / scale;
    double* a = work_.data();
    const double* entries = &A.data()[0];  // row-major
    for (std::size_t i = 0; i < n_; ++i)
        for (std::size_t j = 0; j <= i; ++j) a[i * n_ + j] = a[j * n_ + i] = entries[i * n_ + j] * inverseScale;
    tridiagonalise();
    double norm = 0.0;
    for (Eigen::Index i = 0; i < n; ++i) {
        double row = std::fabs(diagonal_(i));
        if (i > 0) row += std::fabs(subDiagonal_(i - 1));
        if (i + 1 < n) row += std::fabs(subDiagonal_(i));
        norm = std::max(norm, row);
        if (i + 1 < n) squared_(i) = subDiagonal_(i) * subDiagonal_(i);
    }
    // A nonzero scaled matrix has an entry of size 1, so its norm is at least 1.
    norm = std::max(norm, 1.0);
    norm_ = norm;
    double low = 0.0;
    if (!lowestEigenvalue(1.0, norm, low)) {
        computeFull(A);
        return;
    }
    smallest_ = low * scale;
    largestKnown_ = false;
    inverseIteration(low, std::numeric_limits<double>::epsilon() * norm);

    // Back through the reflections: v = H_0 H_1 ... H_{n-3} y, where H_k
    // acts on rows k + 1 ... n - 1 with the vector (1, a(k + 2.., k)).
    for (Eigen::Index k = n - 3; k >= 0; --k) {
        const double* column = &a[static_cast<std::size_t>(k)];
        double dot = vector_(k + 1);
        for (Eigen::Index i = k + 2; i < n; ++i) dot += column[i * n] * vector_(i);
        dot *= tau_[static_cast<std::size_t>(k)];
        vector_(k + 1) -= dot;
        for (Eigen::Index i = k + 2; i < n; ++i) vector_(i) -= dot * column[i * n];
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

double SmallestSymmetricEigenpair::largest() const {
    if (!largestKnown_) {
        double high = 0.0;
        if (lowestEigenvalue(-1.0, norm_, high)) {
            largest_ = -high * scale_;
        } else {  // Eigen's tridiagonal QR
            Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> values(diagonal_.size());
            values.computeFromTridiagonal(diagonal_, subDiagonal_, Eigen::EigenvaluesOnly);
            largest_ = values.eigenvalues()(diagonal_.size() - 1) * scale_;
        }
        largestKnown_ = true;
    }
    return largest_;
}

void SmallestSymmetricEigenpair::tridiagonalise() {
    // Householder reflections H_k = I - tau_k v v' (v = (1, essential) on
    // rows k + 1 ... n - 1) bring the symmetric matrix in work_ (both
    // triangles) to tridiagonal form; the essential parts stay below the
    // subdiagonal of work_.
    const std::size_t n = n_;
    double* a = work_.data();
    double* p = p_.data();
    for (std::size_t k = 0; k + 2 < n; ++k) {
        const double x0 = a[(k + 1) * n + k];
        double tail = 0.0;
        for (std::size_t i = k + 2; i < n; ++i) tail += a[i * n + k] * a[i * n + k];
        diagonal_(static_cast<Eigen::Index>(k)) = a[k * n + k];
        if (tail == 0.0) {
            tau_[k] = 0.0;
            subDiagonal_(static_cast<Eigen::Index>(k)) = x0;
            continue;
        }
        const double beta = x0 >= 0.0 ? -std::sqrt(x0 * x0 + tail) : std::sqrt(x0 * x0 + tail);
        const double tau = (beta - x0) / beta, factor = 1.0 / (x0 - beta);
        tau_[k] = tau;
        subDiagonal_(static_cast<Eigen::Index>(k)) = beta;
        a[(k + 1) * n + k] = 1.0;
        for (std::size_t i = k + 2; i < n; ++i) a[i * n + k] *= factor;
        // p = tau A22 v, w = p - (tau / 2) (p'v) v, A22 -= v w' + w v'.
        double pv = 0.0;
        for (std::size_t i = k + 1; i < n; ++i) {
            double sum = 0.0;
            for (std::size_t j = k + 1; j < n; ++j) sum += a[i * n + j] * a[j * n + k];
            p[i] = tau * sum;
            pv += p[i] * a[i * n + k];
        }
        const double half = 0.5 * tau * pv;
        for (std::size_t i = k + 1; i < n; ++i) p[i] -= half * a[i * n + k];
        for (std::size_t i = k + 1; i < n; ++i) {
            const double vi = a[i * n + k], wi = p[i];
            for (std::size_t j = k + 1; j < n; ++j) a[i * n + j] -= vi * p[j] + wi * a[j * n + k];
        }
    }
    diagonal_(static_cast<Eigen::Index>(n - 2)) = a[(n - 2) * n + n - 2];
    subDiagonal_(static_cast<Eigen::Index>(n - 2)) = a[(n - 1) * n + n - 2];
    diagonal_(static_cast<Eigen::Index>(n - 1)) = a[(n - 1) * n + n - 1];
}

bool SmallestSymmetricEigenpair::pivots(double sign, double x, double& g, double& h) const {
    // The pivots d_k of T - x I (T of diagonal sign * diagonal_) and their
    // first two derivatives in x give G = sum 1 / (x - lambda_i) and
    // H = sum 1 / (x - lambda_i)^2; all pivots are positive exactly when x
    // lies below every eigenvalue.
    const Eigen::Index n = smallestEigenpairIndex(n_);
    double d = sign * diagonal_(0) - x, dp = -1.0, dpp = 0.0;
    if (!(d > 0.0)) return false;
    double inverse = 1.0 / d;
    g = dp * inverse;
    h = g * g;
    for (Eigen::Index k = 1; k < n; ++k) {
        const double t = squared_(k - 1) * inverse, q = t * inverse;
        dpp = q * (dpp - 2.0 * dp * dp * inverse);
        dp = -1.0 + q * dp;
        d = sign * diagonal_(k) - x - t;
        if (!(d > 0.0)) return false;
        inverse = 1.0 / d;
        const double r = dp * inverse;
        g += r;
        h += r * r - dpp * inverse;
    }
    return true;
}

bool SmallestSymmetricEigenpair::lowestEigenvalue(double sign, double norm, double& lowest) const {
    // Laguerre's method on det(T - x I) from below the lower Gershgorin
    // bound: it moves up and never past the smallest eigenvalue (all roots
    // are real), cubically near a simple one. Near a cluster of m roots it
    // slows to a linear rate, so each step first tries Laguerre's step for a
    // root of multiplicity m = G^2 / H (rounded), then m / 2, ..., and keeps
    // the first the pivots say stays below the smallest eigenvalue; a step
    // past it bounds the eigenvalue from above and halves the multiplicities
    // tried from then on.
    const Eigen::Index n = smallestEigenpairIndex(n_);
    const double degree = static_cast<double>(n);
    double x = std::numeric_limits<double>::max();
    for (Eigen::Index i = 0; i < n; ++i) {
        double radius = 0.0;
        if (i > 0) radius += std::fabs(subDiagonal_(i - 1));
        if (i + 1 < n) radius += std::fabs(subDiagonal_(i));
        x = std::min(x, sign * diagonal_(i) - radius);
    }
    x -= 4.0 * std::numeric_limits<double>::epsilon() * norm;
    const double tolerance = 2.0 * std::numeric_limits<double>::epsilon() * norm;
    double g = 0.0, h = 0.0, above = std::numeric_limits<double>::infinity();
    // The smallest diagonal entry bounds the eigenvalue from above; a point
    // just below it, when still below the eigenvalue, is a far better start
    // than the Gershgorin bound (clustered eigenvalues near the diagonal are
    // common).
    double top = std::numeric_limits<double>::max();
    for (Eigen::Index i = 0; i < n; ++i) top = std::min(top, sign * diagonal_(i));
    const double probe = top - 0.01 * (top - x);
    if (probe > x && pivots(sign, probe, g, h)) {
        x = probe;
    } else {
        if (probe > x) above = probe;
        if (!pivots(sign, x, g, h)) {  // the bound is an eigenvalue to rounding
            lowest = x;
            return std::isfinite(x);
        }
    }
    double cap = degree;  // halved by every step that went past the eigenvalue
    for (int iteration = 0; iteration < 100; ++iteration) {
        const double spread = std::max(0.0, degree * h - g * g);
        const double safe = x - degree / (g - std::sqrt((degree - 1.0) * spread));
        double next = safe;
        for (double m = std::min(cap, std::round(g * g / h)); m > 1.0; m = std::floor(m / 2.0)) {
            const double bold = x - degree / (g - std::sqrt((degree - m) / m * spread));
            if (!(bold > safe)) break;
            if (bold >= above) continue;
            double gBold = 0.0, hBold = 0.0;
            if (pivots(sign, bold, gBold, hBold)) {
                next = bold;
                g = gBold;
                h = hBold;
                break;
            }
            above = bold;
            cap = std::floor(m / 2.0);
        }
        if (!(next > x) || next - x <= tolerance || above - next <= tolerance) {
            lowest = next > x ? next : x;
            return std::isfinite(lowest);
        }
        if (next == safe && !pivots(sign, safe, g, h)) {  // past it by rounding only
            lowest = safe;
            return std::isfinite(lowest);
        }
        x = next;
    }
    return false;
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
    for (Eigen::Index i = 0; i < n; ++i) {
        if (std::fabs(pivot_(i)) < tiny) pivot_(i) = pivot_(i) < 0.0 ? -tiny : tiny;
        pivot_(i) = 1.0 / pivot_(i);  // kept as its reciprocal
    }

    const auto backSubstitute = [&]() {
        for (Eigen::Index i = n - 1; i >= 0; --i) {
            double x = vector_(i);
            if (i + 1 < n) x -= upper1_(i) * vector_(i + 1);
            if (i + 2 < n) x -= upper2_(i) * vector_(i + 2);
            x *= pivot_(i);
            if (std::fabs(x) > 1e200) {  // the right side scaled down with the solution
                vector_ *= 1e-200;
                x *= 1e-200;
            }
            vector_(i) = x;
        }
        vector_ *= 1.0 / vector_.cwiseAbs().maxCoeff();
    };
    // The first step solves U y = (1, ..., 1), which no eigenvector of an
    // unreduced matrix is orthogonal to; one full step follows (the shift is
    // the eigenvalue to rounding, so each step shrinks the other components
    // by that rounding over their distance to it).
    vector_.setOnes();
    backSubstitute();
    for (int step = 0; step < 1; ++step) {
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
    largestKnown_ = true;
    const double sign = full_.eigenvectors()(0, 0) < 0.0 ? -1.0 : 1.0;
    vector_ = sign * full_.eigenvectors().col(0);
}

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
