#include "Numerics/LinearAlgebra/Matrix.h"

#include <cmath>

#include "Utilities/Exception.h"
#include "Utilities/MatrixSerialization.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

namespace {

// Affine product y[i] = sign * b[i] + sum_j A(i, j) u[j], after the checks.
void affineProduct(double* y, const Matrix& A, const std::vector<double>& u, const std::vector<double>& b,
                   double sign) {
    const std::size_t n1 = A.size1(), n2 = A.size2();
    ZUR_REQUIRE(u.size() == n2, "#u " << u.size() << " != dim2 " << n2);
    ZUR_REQUIRE(b.size() == n1, "#b " << b.size() << " != dim " << n1);
    const double* a = (n1 && n2) ? &A.data()[0] : nullptr;
    for (std::size_t i = 0; i < n1; ++i) {
        double sum = sign * b[i];
        const double* row = a + i * n2;
        for (std::size_t j = 0; j < n2; ++j) sum += row[j] * u[j];
        y[i] = sum;
    }
}

void checkSquare(const Matrix& L, const std::vector<double>& x) {
    ZUR_REQUIRE(L.size1() == L.size2(), "input matrix not quadratic");
    ZUR_REQUIRE(x.size() >= L.size1(), "input vector too short " << x.size() << " < " << L.size1());
}

void checkResult(const std::vector<double>& y, const Matrix& A) {
    ZUR_REQUIRE(y.size() == A.size1(), "result vector does have correct dimensions");
}

}  // namespace

void multiplyAx(double* y, const Matrix& A, const std::vector<double>& x) {
    const std::size_t n1 = A.size1(), n2 = A.size2();
    ZUR_REQUIRE(x.size() == n2, "#u " << x.size() << " != dim2 " << n2);
    const double* a = (n1 && n2) ? &A.data()[0] : nullptr;
    for (std::size_t i = 0; i < n1; ++i) {
        double sum = 0.0;
        const double* row = a + i * n2;
        for (std::size_t j = 0; j < n2; ++j) sum += row[j] * x[j];
        y[i] = sum;
    }
}

void multiplyAx(std::vector<double>& y, const Matrix& A, const std::vector<double>& x) {
    ZUR_REQUIRE(y.size() == A.size1(),
                "result vector does have correct dimensions " << y.size() << " should be " << A.size1());
    if (!y.empty()) multiplyAx(y.data(), A, x);
}

void multiplyAxPlusb(double* y, const Matrix& A, const std::vector<double>& u, const std::vector<double>& b) {
    affineProduct(y, A, u, b, 1.0);
}

void multiplyAxPlusb(std::vector<double>& y, const Matrix& A, const std::vector<double>& u,
                     const std::vector<double>& b) {
    checkResult(y, A);
    if (!y.empty()) multiplyAxPlusb(y.data(), A, u, b);
}

void multiplyAxMinusb(double* y, const Matrix& A, const std::vector<double>& u, const std::vector<double>& b) {
    affineProduct(y, A, u, b, -1.0);
}

void multiplyAxMinusb(std::vector<double>& y, const Matrix& A, const std::vector<double>& u,
                      const std::vector<double>& b) {
    checkResult(y, A);
    if (!y.empty()) multiplyAxMinusb(y.data(), A, u, b);
}

void multiplyByLowerTriangular(double* y, const Matrix& L, const std::vector<double>& x) {
    checkSquare(L, x);
    const std::size_t n = L.size1();
    for (std::size_t i = 0; i < n; ++i) {
        const double* row = &L.data()[i * n];
        double sum = 0.0;
        for (std::size_t j = 0; j <= i; ++j) sum += row[j] * x[j];
        y[i] = sum;
    }
}

void multiplyByLowerTriangular(std::vector<double>& y, const Matrix& L, const std::vector<double>& x) {
    checkResult(y, L);
    if (!y.empty()) multiplyByLowerTriangular(y.data(), L, x);
}

void multiplyByLowerTriangularColumnMajor(double* y, const Matrix& S, const std::vector<double>& x) {
    checkSquare(S, x);
    const std::size_t n = S.size1();
    for (std::size_t k = 0; k < n; ++k) y[k] = 0.0;
    // Row j of S is column j of the factor: each y[k] receives its terms in
    // increasing j, the same sum as the row-wise product.
    for (std::size_t j = 0; j < n; ++j) {
        const double* row = &S.data()[j * n];
        const double xj = x[j];
        for (std::size_t k = j; k < n; ++k) y[k] += row[k] * xj;
    }
}

void multiplyByLowerTriangularColumnMajor(std::vector<double>& y, const Matrix& S, const std::vector<double>& x) {
    checkResult(y, S);
    // An empty output still has its matrix checked for squareness.
    multiplyByLowerTriangularColumnMajor(y.data(), S, x);
}

void multiplyAbyB(Matrix& C, const Matrix& A, const Matrix& B) {
    ZUR_REQUIRE(A.size2() == B.size1(), "incompatible matrix dimensions " << A.size2() << " != " << B.size1());
    const std::size_t m = A.size1(), l = A.size2(), n = B.size2();
    C.resize(m, n, false);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t k = 0; k < n; ++k) {
            double sum = 0.0;
            for (std::size_t j = 0; j < l; ++j) sum += A(i, j) * B(j, k);
            C(i, k) = sum;
        }
}

void multiplyAbyTransposeB(Matrix& C, const Matrix& A, const Matrix& B) {
    ZUR_REQUIRE(A.size2() == B.size2(), "incompatible matrix dimensions " << A.size2() << " != " << B.size2());
    const std::size_t m = A.size1(), l = A.size2(), n = B.size1();
    C.resize(m, n, false);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t k = 0; k < n; ++k) {
            double sum = 0.0;
            for (std::size_t j = 0; j < l; ++j) sum += A(i, j) * B(k, j);
            C(i, k) = sum;
        }
}

void multiplyTransposeAbyB(Matrix& C, const Matrix& A, const Matrix& B) {
    ZUR_REQUIRE(A.size1() == B.size1(), "incompatible matrix dimensions " << A.size1() << " != " << B.size1());
    const std::size_t m = A.size2(), l = A.size1(), n = B.size2();
    C.resize(m, n, false);
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t k = 0; k < n; ++k) {
            double sum = 0.0;
            for (std::size_t i = 0; i < l; ++i) sum += A(i, j) * B(i, k);
            C(j, k) = sum;
        }
}

void multiplyAbyDbyTransposeB(Matrix& C, const Matrix& U, const std::vector<double>& d, const Matrix& V) {
    ZUR_REQUIRE(d.size() <= V.size2(), "#diagonal values " << d.size() << " > #rows of V " << V.size2());
    const std::size_t r = std::min<std::size_t>(d.size(), U.size2());
    const std::size_t m = U.size1(), n = V.size1();
    C.resize(m, n, false);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t k = 0; k < n; ++k) {
            double sum = 0.0;
            for (std::size_t j = 0; j < r; ++j) sum += (U(i, j) * d[j]) * V(k, j);
            C(i, k) = sum;
        }
}

bool allFinite(const Matrix& A) {
    for (double a : A.data())
        if (!std::isfinite(a)) return false;
    return true;
}

bool allFinite(const std::vector<double>& v) {
    for (double a : v)
        if (!std::isfinite(a)) return false;
    return true;
}

double normFrobenius(const Matrix& A) {
    double sum = 0.0;
    for (std::size_t i = 0; i < A.size1(); ++i)
        for (std::size_t j = 0; j < A.size2(); ++j) sum += A(i, j) * A(i, j);
    return std::sqrt(sum);
}

void extractRows(Matrix& R, const Matrix& A, unsigned long first, unsigned long last) {
    ZUR_REQUIRE(first <= last + 1 && (first == last + 1 || last < A.size1()),
                "illegal row range " << first << " " << last << " of " << A.size1() << " rows");
    const std::size_t rows = last + 1 - first;
    R.resize(rows, A.size2(), false);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t j = 0; j < A.size2(); ++j) R(r, j) = A(first + r, j);
}

void extractColumns(Matrix& R, const Matrix& A, unsigned long first, unsigned long last) {
    ZUR_REQUIRE(first <= last + 1 && (first == last + 1 || last < A.size2()),
                "illegal column range " << first << " " << last << " of " << A.size2() << " columns");
    const std::size_t cols = last + 1 - first;
    R.resize(A.size1(), cols, false);
    for (std::size_t i = 0; i < A.size1(); ++i)
        for (std::size_t c = 0; c < cols; ++c) R(i, c) = A(i, first + c);
}

void toVector(boost::numeric::ublas::vector<double>& v, const std::vector<double>& w) {
    v.resize(w.size(), false);
    for (std::size_t i = 0; i < w.size(); ++i) v(i) = w[i];
}

void fromVector(std::vector<double>& w, const boost::numeric::ublas::vector<double>& v) {
    w.assign(v.begin(), v.end());
}

std::vector<std::vector<double> > toVecVec(const Matrix& A) {
    std::vector<std::vector<double> > rows;
    Zureduzad::toVecVec(rows, A);
    return rows;
}

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
