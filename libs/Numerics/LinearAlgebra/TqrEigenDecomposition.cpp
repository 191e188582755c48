#include "Numerics/LinearAlgebra/TqrEigenDecomposition.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {

const long TqrEigenDecomposition::maxSweepsPerEigenvalue_;

bool TqrEigenDecomposition::offDiagIsZero(unsigned long k, Eigen::VectorXd& e) const {
    const double dd = std::fabs(d_[k - 1]) + std::fabs(d_[k]);
    return std::fabs(e[k]) + dd == dd;
}

TqrEigenDecomposition::TqrEigenDecomposition(const Eigen::VectorXd& diag, const Eigen::VectorXd& sub,
                                             EigenVectorCalculation calc, ShiftStrategy strategy)
    : iter_(0), d_(diag) {
    ZUR_ASSERT(calc >= AllEigenVectors && calc <= FirstRowEigenVectors,
               "TqrEigenDecomposition: unknown eigenvector calculation " << static_cast<int>(calc));
    ZUR_ASSERT(strategy >= Unshifted && strategy <= NearestEigenValueShift,
               "TqrEigenDecomposition: unknown shift strategy " << static_cast<int>(strategy));
    const Eigen::Index n = diag.size();
    const Eigen::Index rows = calc == AllEigenVectors ? n : (calc == NoEigenVectors ? 0 : 1);
    ev_ = Eigen::MatrixXd::Zero(rows, n);
    ZUR_ASSERT(sub.size() == std::max<Eigen::Index>(n - 1, 0) && (n > 0 || sub.size() == 0), "Wrong dimensions");

    Eigen::VectorXd e(n);
    if (n > 0) e[0] = 0.0;
    for (Eigen::Index i = 1; i < n; ++i) e[i] = sub[i - 1];
    for (Eigen::Index i = 0; i < std::min(rows, n); ++i) ev_(i, i) = 1.0;

    for (Eigen::Index k = n - 1; k >= 1; --k) {
        long sweeps = 0;
        while (!offDiagIsZero(k, e)) {
            // A non-finite entry never passes the deflation test: stop at once
            // when one reaches the block's end, and in any case after a bounded
            // number of sweeps.
            ZUR_REQUIRE(std::isfinite(d_[k]) && std::isfinite(e[k]),
                        "TqrEigenDecomposition: non-finite value in the matrix after " << iter_ << " sweeps");
            ZUR_REQUIRE(++sweeps <= maxSweepsPerEigenvalue_,
                        "TqrEigenDecomposition: no convergence after " << maxSweepsPerEigenvalue_ << " sweeps");
            Eigen::Index l = 0;
            for (Eigen::Index m = k - 1; m >= 1; --m) {
                if (offDiagIsZero(m, e)) {
                    l = m;
                    break;
                }
            }
            ++iter_;

            double q = d_[l];
            if (strategy != Unshifted) {
                // Eigenvalue of the trailing 2 x 2 block nearer to d[k]. The
                // radicand is formed as the sum of squares it is: expanding
                // (d[k] - d[k-1])^2 cancels catastrophically when the two
                // diagonal entries are close, and the shift, off by about
                // sqrt(eps) |d|, then stalls on close eigenvalue pairs.
                const double gap = d_[k] - d_[k - 1];
                const double t1 = std::sqrt(0.25 * gap * gap + e[k] * e[k]);
                const double t2 = 0.5 * (d_[k] + d_[k - 1]);
                const double lambda = std::fabs(t2 + t1 - d_[k]) < std::fabs(t2 - t1 - d_[k]) ? t2 + t1 : t2 - t1;
                if (strategy == NearestEigenValueShift)
                    q -= lambda;
                else
                    q -= (k == n - 1 ? 1.25 : 1.0) * lambda;
            }

            double s = 1.0, c = 1.0, u = 0.0;
            bool underflow = false;
            for (Eigen::Index i = l + 1; i <= k; ++i) {
                const double h = c * e[i];
                const double p = s * e[i];
                e[i - 1] = std::sqrt(p * p + q * q);
                if (e[i - 1] == 0.0) {
                    d_[i - 1] -= u;
                    e[l] = 0.0;
                    underflow = true;
                    break;
                }
                s = p / e[i - 1];
                c = q / e[i - 1];
                const double g = d_[i - 1] - u;
                const double t = (d_[i] - g) * s + 2.0 * c * h;
                u = s * t;
                d_[i - 1] = g + u;
                q = c * t - h;
                for (Eigen::Index j = 0; j < rows; ++j) {
                    const double a = ev_(j, i - 1);
                    const double b = ev_(j, i);
                    ev_(j, i - 1) = s * b + c * a;
                    ev_(j, i) = c * b - s * a;
                }
            }
            if (!underflow) {
                d_[k] -= u;
                e[k] = q;
                e[l] = 0.0;
            }
        }
    }

    std::vector<std::pair<double, std::vector<double> > > pairs(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        pairs[i].first = d_[i];
        pairs[i].second.resize(rows);
        for (Eigen::Index j = 0; j < rows; ++j) pairs[i].second[j] = ev_(j, i);
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const std::pair<double, std::vector<double> >& a, const std::pair<double, std::vector<double> >& b) {
                  return a > b;
              });
    for (Eigen::Index i = 0; i < n; ++i) {
        d_[i] = pairs[i].first;
        const double sign = rows > 0 && pairs[i].second[0] < 0.0 ? -1.0 : 1.0;
        for (Eigen::Index j = 0; j < rows; ++j) ev_(j, i) = sign * pairs[i].second[j];
    }
}

}  // namespace Numerics
}  // namespace Zureduzad
