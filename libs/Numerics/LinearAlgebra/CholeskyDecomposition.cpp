#include "Numerics/LinearAlgebra/CholeskyDecomposition.h"

#include <cmath>
#include <iostream>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

namespace {

void checkFactorisation(const Matrix& L, const Matrix& A) {
    ZUR_REQUIRE(A.size1() == A.size2(), "input matrix not quadratic " << A.size1() << " " << A.size2());
    ZUR_REQUIRE(L.size1() == A.size1() && L.size2() == A.size1(),
                "result matrix does not have correct dimensions " << L.size1() << " " << L.size2()
                                                                  << " must be " << A.size1());
}

void checkUpdate(Matrix& Lout, const Matrix& L, const std::vector<double>& x) {
    ZUR_REQUIRE(L.size1() == L.size2(), "illegal input matrix " << L.size1() << " " << L.size2());
    ZUR_REQUIRE(x.size() == L.size1(), "illegal input vector " << L.size1() << " " << x.size());
    // Resizing with preservation copies into a new matrix: only when needed,
    // so that repeated updates of one factor allocate nothing.
    if (Lout.size1() != L.size1() || Lout.size2() != L.size1()) Lout.resize(L.size1(), L.size1(), true);
}

// Element (i, k), i >= k, of the factor in either layout.
struct PlainLayout {
    static double& at(Matrix& M, std::size_t i, std::size_t k) { return M(i, k); }
    static double at(const Matrix& M, std::size_t i, std::size_t k) { return M(i, k); }
};
struct ColumnMajorLayout {
    static double& at(Matrix& M, std::size_t i, std::size_t k) { return M(k, i); }
    static double at(const Matrix& M, std::size_t i, std::size_t k) { return M(k, i); }
};

// Rank-one modification with sign +1 (update) or -1 (downdate).
template <class Layout>
bool rankOne(Matrix& Lout, const Matrix& L, std::vector<double>& x, double sign, double tol) {
    checkUpdate(Lout, L, x);
    const std::size_t n = L.size1();
    for (std::size_t k = 0; k < n; ++k) {
        const double lkk = Layout::at(L, k, k);
        const double s = x[k] / lkk;
        const double v = 1.0 + sign * s * s;
        if (sign < 0.0 && v < tol) return false;
        const double c = std::sqrt(v);
        Layout::at(Lout, k, k) = lkk * c;
        const double r = 1.0 / c;
        for (std::size_t i = k + 1; i < n; ++i) {
            const double t = (Layout::at(L, i, k) + sign * s * x[i]) * r;
            Layout::at(Lout, i, k) = t;
            x[i] = c * x[i] - s * t;
        }
    }
    return true;
}

}  // namespace

bool CholeskyDecomposition::compute(Matrix& L, const Matrix& A) {
    checkFactorisation(L, A);
    const std::size_t n = A.size1();
    L.clear();
    for (std::size_t j = 0; j < n; ++j) {
        double d = A(j, j);
        for (std::size_t k = 0; k < j; ++k) d -= L(j, k) * L(j, k);
        if (d < 1e-15) return false;
        L(j, j) = std::sqrt(d);
        const double r = 1.0 / L(j, j);
        for (std::size_t i = j + 1; i < n; ++i) {
            double sum = A(i, j);
            for (std::size_t k = 0; k < j; ++k) sum -= L(i, k) * L(j, k);
            L(i, j) = sum * r;
        }
    }
    return true;
}

bool CholeskyDecomposition::compute(Matrix& L, std::vector<double>& D, const Matrix& A, double tol) {
    checkFactorisation(L, A);
    const std::size_t n = A.size1();
    ZUR_REQUIRE(D.size() == n,
                "result vector for diagonals does not have correct dimension " << D.size() << " must be " << n);
    L.clear();
    std::fill(D.begin(), D.end(), 0.0);
    std::vector<double> reciprocal(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            double sum = A(i, j);
            for (std::size_t k = 0; k < j; ++k) sum -= D[k] * L(i, k) * L(j, k);
            L(i, j) = sum * reciprocal[j];
        }
        double d = A(i, i);
        for (std::size_t k = 0; k < i; ++k) d -= D[k] * L(i, k) * L(i, k);
        D[i] = d;
        L(i, i) = 1.0;
        if (std::fabs(d) < tol) return false;
        reciprocal[i] = 1.0 / d;
    }
    return true;
}

void CholeskyDecomposition::computeRankOneUpdate(Matrix& Lout, const Matrix& L, std::vector<double>& x) {
    rankOne<PlainLayout>(Lout, L, x, 1.0, 0.0);
}

void CholeskyDecomposition::computeRankOneUpdateColumnMajor(Matrix& Lout, const Matrix& L, std::vector<double>& x) {
    rankOne<ColumnMajorLayout>(Lout, L, x, 1.0, 0.0);
}

bool CholeskyDecomposition::computeRankOneDowndate(Matrix& Lout, const Matrix& L, std::vector<double>& x,
                                                   double tol) {
    return rankOne<PlainLayout>(Lout, L, x, -1.0, tol);
}

bool CholeskyDecomposition::computeRankOneDowndateColumnMajor(Matrix& Lout, const Matrix& L, std::vector<double>& x,
                                                              double tol) {
    return rankOne<ColumnMajorLayout>(Lout, L, x, -1.0, tol);
}

bool CholeskyDecomposition::computeLowRankApproximation(Matrix& L, const Matrix& A, double tol) {
    checkFactorisation(L, A);
    const std::size_t n = A.size1();
    L.clear();
    std::vector<double> d(n);
    std::vector<std::size_t> p(n);
    double trace = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = A(i, i);
        p[i] = i;
        trace += std::fabs(A(i, i));
    }
    std::size_t rank = 0;
    if (n > 0 && !(trace < tol)) {
        for (std::size_t m = 0;; ++m) {
            std::size_t best = m;
            for (std::size_t j = m + 1; j < n; ++j)
                if (d[p[j]] > d[p[best]]) best = j;
            std::swap(p[m], p[best]);
            const std::size_t q = p[m];
            if (d[q] < tol) {
                rank = m;
                break;
            }
            L(q, m) = std::sqrt(d[q]);
            const double r = 1.0 / L(q, m);
            if (m == n - 1) {
                rank = n;
                break;
            }
            double remaining = 0.0;
            for (std::size_t j = m + 1; j < n; ++j) {
                const std::size_t i = p[j];
                double sum = A(q, i);
                for (std::size_t l = 0; l < m; ++l) sum -= L(i, l) * L(q, l);
                L(i, m) = sum * r;
                d[i] -= L(i, m) * L(i, m);
            }
            for (std::size_t j = m + 1; j < n; ++j) remaining += d[p[j]];
            if (remaining < tol) {
                rank = m + 1;
                break;
            }
        }
    }
    std::cout << "MM " << rank << std::endl;
    return true;
}

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
