#include "Numerics/LinearAlgebra/TransitionMatrix.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

const int TransitionMatrixBase::matrixExpLength_;
const int TransitionMatrixBase::matrixLogLength_;

bool TransitionMatrixBase::isValidTransitionMatrix(const Matrix& P) {
    if (P.size1() != P.size2()) return false;
    const std::size_t n = P.size1();
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            const double p = P(i, j);
            if (!(p >= 0.0 && p <= 1.0)) return false;
            sum += p;
        }
        if (!(std::fabs(sum - 1.0) <= 1e-10)) return false;
    }
    if (n <= 1) return n == 1;
    for (std::size_t j = 0; j + 1 < n; ++j)
        if (!(P(n - 1, j) <= 1e-10)) return false;
    return true;
}

bool TransitionMatrixBase::isValidGeneratorMatrix(const Matrix& Q) {
    if (Q.size1() != Q.size2()) return false;
    const std::size_t n = Q.size1();
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            if (j != i && !(Q(i, j) >= 0.0)) return false;
            sum += Q(i, j);
        }
        if (!(std::fabs(sum) <= 1e-10)) return false;
    }
    return true;
}

void TransitionMatrixBase::exp(Matrix& E, const Matrix& Q, double t) {
    ZUR_REQUIRE(Q.size1() == Q.size2(), "Cannot compute exp for a non-squared matrix.");
    const std::size_t n = Q.size1();
    const Matrix tQ = t * Q;
    E = boost::numeric::ublas::identity_matrix<double>(n);
    Matrix T = tQ, next;
    double f = 1.0;
    for (int k = 1; k < matrixExpLength_; ++k) {
        f /= k;
        E += f * T;
        multiplyAbyB(next, T, tQ);
        T.swap(next);
    }
}

void TransitionMatrixBase::log(Matrix& L, const Matrix& P) {
    ZUR_REQUIRE(P.size1() == P.size2(), "Cannot compute log for a non-squared matrix.");
    const std::size_t n = P.size1();
    Matrix A = P;
    for (std::size_t i = 0; i < n; ++i) A(i, i) -= 1.0;

    // The series converges when a norm of P - I is below 1; otherwise its
    // partial sum is no logarithm.
    double distance = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double rowSum = 0.0;
        for (std::size_t j = 0; j < n; ++j) rowSum += std::fabs(A(i, j));
        distance = std::max(distance, rowSum);
    }
    ZUR_REQUIRE(distance < 1.0, "Cannot compute log: the series does not converge, the distance "
                                    << distance << " of the matrix from the identity is not below 1.");

    L = A;
    Matrix T = A, next;
    for (int k = 2; k < matrixLogLength_; ++k) {
        multiplyAbyB(next, T, A);
        T.swap(next);
        const double factor = (k % 2 == 1 ? 1.0 : -1.0) / k;
        L += factor * T;
    }
}

void TransitionMatrixBase::regularizeGeneratorDA(Matrix& Q) {
    for (std::size_t i = 0; i < Q.size1(); ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < Q.size2(); ++j) {
            if (j == i) continue;
            Q(i, j) = std::max(0.0, Q(i, j));
            sum += Q(i, j);
        }
        if (i < Q.size2()) Q(i, i) = -sum;
    }
}

void TransitionMatrixBase::computeGenerator(Matrix& Q, const Matrix& P) {
    ZUR_REQUIRE(isValidTransitionMatrix(P), "Given matrix is not a valid transition matrix.");
    Matrix generator;
    log(generator, P);
    regularizeGeneratorDA(generator);
    Q.swap(generator);
}

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
