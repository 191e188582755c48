#include "Numerics/LinearAlgebra/SymmetricSchurDecomposition.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

namespace {

const int kMaxSweeps = 100;

// One plane rotation of the pair (g, h).
inline void rotate(double& g, double& h, double sigma, double rho) {
    const double g0 = g, h0 = h;
    g = g0 - sigma * (h0 + g0 * rho);
    h = h0 + sigma * (g0 - h0 * rho);
}

}  // namespace

void SymmetricSchurDecomposition::compute(Matrix& V, std::vector<double>& lambda, const Matrix& A) {
    const std::size_t n = A.size1();
    lambda.resize(n);
    V.resize(A.size1(), A.size2(), false);
    ZUR_ASSERT(A.size1() == A.size2(),
               "SymmetricSchurDecomposition::compute: number of matrix rows must equal number of matrix columns!");
    ZUR_ASSERT(n > 0, "SymmetricSchurDecomposition::compute: null matrix given");

    Matrix S(A);
    std::vector<double> b(n), z(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) lambda[i] = b[i] = A(i, i);
    V = boost::numeric::ublas::identity_matrix<double>(n);

    int sweep = 1;
    bool converged = n == 1;
    while (!converged) {
        double sum = 0.0;
        for (std::size_t j = 0; j + 1 < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k) sum += std::fabs(S(j, k));
        if (sum == 0.0) {
            converged = true;
            break;
        }
        const double threshold = sweep < 5 ? 0.2 * sum / (double(n) * double(n)) : 0.0;
        for (std::size_t j = 0; j + 1 < n; ++j) {
            for (std::size_t k = j + 1; k < n; ++k) {
                const double s = S(j, k);
                const double as = std::fabs(s);
                if (sweep > 5 && as < 1e-15 * std::fabs(lambda[j]) && as < 1e-15 * std::fabs(lambda[k])) {
                    S(j, k) = 0.0;
                    continue;
                }
                if (!(as > threshold)) continue;
                const double h = lambda[k] - lambda[j];
                double t;
                if (as < 1e-15 * std::fabs(h)) {
                    t = s / h;
                } else {
                    const double theta = 0.5 * h / s;
                    t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                    if (theta < 0.0) t = -t;
                }
                const double c = 1.0 / std::sqrt(1.0 + t * t);
                const double sigma = t * c;
                const double rho = sigma / (1.0 + c);
                const double delta = t * s;
                z[j] -= delta;
                z[k] += delta;
                lambda[j] -= delta;
                lambda[k] += delta;
                S(j, k) = 0.0;
                for (std::size_t l = 0; l < j; ++l) rotate(S(l, j), S(l, k), sigma, rho);
                for (std::size_t l = j + 1; l < k; ++l) rotate(S(j, l), S(l, k), sigma, rho);
                for (std::size_t l = k + 1; l < n; ++l) rotate(S(j, l), S(k, l), sigma, rho);
                for (std::size_t l = 0; l < n; ++l) rotate(V(l, j), V(l, k), sigma, rho);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            b[i] += z[i];
            lambda[i] = b[i];
            z[i] = 0.0;
        }
        ++sweep;
        if (sweep == kMaxSweeps + 1) break;
    }
    ZUR_ASSERT(converged && sweep < kMaxSweeps,
               "SymmetricSchurDecomposition::compute: number of iterations exceeded maximum number of iterations");

    std::vector<std::pair<double, std::vector<double> > > pairs(n);
    for (std::size_t i = 0; i < n; ++i) {
        pairs[i].first = lambda[i];
        pairs[i].second.resize(n);
        for (std::size_t l = 0; l < n; ++l) pairs[i].second[l] = V(l, i);
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const std::pair<double, std::vector<double> >& a, const std::pair<double, std::vector<double> >& b) {
                  return a > b;
              });
    const double largest = pairs[0].first;
    for (std::size_t l = 0; l < n; ++l) {
        lambda[l] = std::fabs(pairs[l].first / largest) < 1e-16 ? 0.0 : pairs[l].first;
        const double sign = pairs[l].second[0] < 0.0 ? -1.0 : 1.0;
        for (std::size_t i = 0; i < n; ++i) V(i, l) = sign * pairs[l].second[i];
    }
}

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
