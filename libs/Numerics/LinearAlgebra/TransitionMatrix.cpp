#include "Numerics/LinearAlgebra/TransitionMatrix.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

const int TransitionMatrixBase::matrixExpLength_;
const int TransitionMatrixBase::matrixLogLength_;
const double TransitionMatrixBase::logTolerance_ = 1e-10;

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

    Matrix sum = A, T = A, next;
    for (int k = 2; k < matrixLogLength_; ++k) {
        multiplyAbyB(next, T, A);
        T.swap(next);
        const double factor = (k % 2 == 1 ? 1.0 : -1.0) / k;
        sum += factor * T;
    }

    // The series converges exactly when the powers of P - I shrink to zero;
    // when its last term is not negligible the partial sum is no logarithm.
    double lastTerm = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double rowSum = 0.0;
        for (std::size_t j = 0; j < n; ++j) rowSum += std::fabs(T(i, j));
        lastTerm = std::max(lastTerm, rowSum / (matrixLogLength_ - 1));
    }
    ZUR_REQUIRE(lastTerm < logTolerance_, "Cannot compute log: the series does not converge, the norm of its last term "
                                              << lastTerm << " is not below " << logTolerance_ << ".");
    L.swap(sum);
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
