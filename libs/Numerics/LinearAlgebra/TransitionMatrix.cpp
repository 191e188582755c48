#include "Numerics/LinearAlgebra/TransitionMatrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

const int TransitionMatrixBase::matrixExpLength_;
const int TransitionMatrixBase::matrixLogLength_;
const int TransitionMatrixBase::matrixLogMaxLength_;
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

namespace {

double maxRowSumNorm(const Matrix& T) {
    double norm = 0.0;
    for (std::size_t i = 0; i < T.size1(); ++i) {
        double rowSum = 0.0;
        for (std::size_t j = 0; j < T.size2(); ++j) rowSum += std::fabs(T(i, j));
        norm = std::max(norm, rowSum);
    }
    return norm;
}

double trace(const Matrix& T) {
    double sum = 0.0;
    for (std::size_t i = 0; i < T.size1(); ++i) sum += T(i, i);
    return sum;
}

// Divides every row by its sum: the rows of exp(t Q) sum to one exactly when
// those of Q sum to zero, and rounding is kept from building up.
void normaliseTransitionRows(Matrix& E) {
    for (std::size_t i = 0; i < E.size1(); ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < E.size2(); ++j) sum += E(i, j);
        if (sum > 0.0)
            for (std::size_t j = 0; j < E.size2(); ++j) E(i, j) /= sum;
    }
}

bool generatorRowsSumToZero(const Matrix& Q) {
    for (std::size_t i = 0; i < Q.size1(); ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < Q.size2(); ++j) sum += Q(i, j);
        if (!(std::fabs(sum) <= 1e-10)) return false;
    }
    return true;
}

}  // namespace

void TransitionMatrixBase::exp(Matrix& E, const Matrix& Q, double t) {
    ZUR_REQUIRE(Q.size1() == Q.size2(), "Cannot compute exp for a non-squared matrix.");
    ZUR_REQUIRE(t >= 0.0 && std::isfinite(t), "Cannot compute exp for the time " << t
                                                                                 << ": it must be a finite number >= 0.");
    const std::size_t n = Q.size1();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            ZUR_REQUIRE(std::isfinite(Q(i, j)), "Cannot compute exp of a matrix with an entry that is not a finite number.");

    // Scaling and squaring: exp(t Q) = exp(A)^(2^s) with A = t Q / 2^s of norm
    // at most 1/2. The series runs on A + m I, m the largest of -A(i, i) and
    // 0, and the result is multiplied by exp(-m): for a generator every term
    // of that series is non-negative, so no probability comes out negative
    // and nothing cancels.
    const double norm = t * maxRowSumNorm(Q);
    int squarings = 0;
    if (norm > 0.5) std::frexp(norm / 0.5, &squarings);
    const Matrix A = std::ldexp(t, -squarings) * Q;
    double shift = 0.0;
    for (std::size_t i = 0; i < n; ++i) shift = std::max(shift, -A(i, i));
    Matrix shifted = A;
    for (std::size_t i = 0; i < n; ++i) shifted(i, i) += shift;

    Matrix sum = boost::numeric::ublas::identity_matrix<double>(n);
    Matrix T = shifted, next;
    double f = 1.0;
    for (int k = 1; k < matrixExpLength_; ++k) {
        f /= k;
        sum += f * T;
        multiplyAbyB(next, T, shifted);
        T.swap(next);
    }
    sum *= std::exp(-shift);

    const bool stochastic = generatorRowsSumToZero(Q);
    if (stochastic) normaliseTransitionRows(sum);
    for (int k = 0; k < squarings; ++k) {
        multiplyAbyB(next, sum, sum);
        sum.swap(next);
        if (stochastic) normaliseTransitionRows(sum);
    }
    E.swap(sum);
}

void TransitionMatrixBase::log(Matrix& L, const Matrix& P) {
    ZUR_REQUIRE(P.size1() == P.size2(), "Cannot compute log for a non-squared matrix.");
    const std::size_t n = P.size1();
    Matrix A = P;
    for (std::size_t i = 0; i < n; ++i) A(i, i) -= 1.0;

    // norms[k] = a_k, the norm of A^k, and sumOfNorms[k] = a_1 + ... + a_k.
    std::vector<double> norms{0.0, maxRowSumNorm(A)};
    std::vector<double> sumOfNorms{0.0, norms[1]};
    const auto remainderBound = [&](std::size_t K) {
        const std::size_t m = K / 2;
        const double q = norms[m];
        if (!(q < 1.0)) return HUGE_VAL;
        return (sumOfNorms[K] - sumOfNorms[K - m]) * q / ((1.0 - q) * static_cast<double>(K + 1));
    };
    const auto raiseDivergent = [n](std::size_t k, double norm, double tr) {
        ZUR_THROW("Cannot compute log: the series does not converge, the spectral radius of P - I is not below 1 "
                  "((P - I)^" << k << " has the norm " << norm << " and the trace " << tr << " for " << n
                                 << " states).");
    };

    Matrix sum = A, T = A, next;
    for (std::size_t k = 2;; ++k) {
        if (k >= static_cast<std::size_t>(matrixLogLength_) && remainderBound(k - 1) < logTolerance_) break;
        if (k >= static_cast<std::size_t>(matrixLogMaxLength_))
            ZUR_THROW("Cannot compute log: the series does not converge within "
                      << matrixLogMaxLength_ - 1 << " terms, its remainder may exceed " << remainderBound(k - 1)
                      << " > " << logTolerance_ << ".");
        multiplyAbyB(next, T, A);
        T.swap(next);
        const double factor = (k % 2 == 1 ? 1.0 : -1.0) / static_cast<double>(k);
        sum += factor * T;
        const double norm = maxRowSumNorm(T), tr = trace(T);
        if (!std::isfinite(norm) || !(std::fabs(tr) < static_cast<double>(n))) raiseDivergent(k, norm, tr);
        norms.push_back(norm);
        sumOfNorms.push_back(sumOfNorms.back() + norm);
    }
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
