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
    Workspace workspace;
    compute(V, lambda, A, workspace);
}

void SymmetricSchurDecomposition::compute(Matrix& V, std::vector<double>& lambda, const Matrix& A,
                                          Workspace& workspace) {
    const std::size_t n = A.size1();
    lambda.resize(n);
    if (V.size1() != A.size1() || V.size2() != A.size2()) V.resize(A.size1(), A.size2(), false);
    ZUR_ASSERT(A.size1() == A.size2(),
               "SymmetricSchurDecomposition::compute: number of matrix rows must equal number of matrix columns!");
    ZUR_ASSERT(n > 0, "SymmetricSchurDecomposition::compute: null matrix given");

    Matrix& S = workspace.S;
    if (S.size1() != n || S.size2() != n) S.resize(n, n, false);
    std::vector<double>& b = workspace.b;
    std::vector<double>& z = workspace.z;
    b.resize(n);
    z.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            S(i, j) = A(i, j);
            V(i, j) = i == j ? 1.0 : 0.0;
        }
    for (std::size_t i = 0; i < n; ++i) lambda[i] = b[i] = A(i, i);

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

    // Decreasing eigenvalues; equal ones ordered by their eigenvectors,
    // compared entry by entry (the larger first).
    std::vector<std::size_t>& order = workspace.order;
    order.resize(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&lambda, &V, n](std::size_t a, std::size_t b) {
        if (lambda[a] != lambda[b]) return lambda[a] > lambda[b];
        for (std::size_t l = 0; l < n; ++l)
            if (V(l, a) != V(l, b)) return V(l, a) > V(l, b);
        return false;
    });
    std::vector<double>& sortedLambda = workspace.sortedLambda;
    Matrix& sortedV = workspace.sortedV;
    sortedLambda.resize(n);
    if (sortedV.size1() != n || sortedV.size2() != n) sortedV.resize(n, n, false);
    const double largest = lambda[order[0]];
    for (std::size_t l = 0; l < n; ++l) {
        const std::size_t k = order[l];
        sortedLambda[l] = std::fabs(lambda[k] / largest) < 1e-16 ? 0.0 : lambda[k];
        const double sign = V(0, k) < 0.0 ? -1.0 : 1.0;
        for (std::size_t i = 0; i < n; ++i) sortedV(i, l) = sign * V(i, k);
    }
    for (std::size_t l = 0; l < n; ++l) {
        lambda[l] = sortedLambda[l];
        for (std::size_t i = 0; i < n; ++i) V(i, l) = sortedV(i, l);
    }
}

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
