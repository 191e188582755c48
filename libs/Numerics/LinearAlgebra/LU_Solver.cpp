#include "Numerics/LinearAlgebra/LU_Solver.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

namespace {

void checkRange(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c,
                const std::vector<double>& d, const std::vector<double>* g, unsigned long start, unsigned long end) {
    const std::size_t n = std::min({a.size(), b.size(), c.size(), d.size(), g ? g->size() : d.size()});
    ZUR_REQUIRE(start <= end && end < n,
                "Error: illegal row range " << start << " ... " << end << " for vectors of size " << n);
}

// The elimination and the first substitution sweep in one pass, along the rows
// first, first + Dir, ..., first + Dir (count - 1) (Dir = 1: from the top,
// Dir = -1: from the bottom). In row r, lower[r] couples to the row eliminated
// before it and upper[r] to the row eliminated after it.
//
// The pivots are the ratios q[k] / q[k-1] of the continuants
//   q[k] = diag[r] q[k-1] - lower[r] upper[r - Dir] q[k-2],
// a recurrence without a division, so the divisions of a row (the pivot and
// its reciprocal) stay off the chain of dependent operations. An identity
// row (a prescribed value) keeps its value exactly.
// q[k] and q[k-1] are rescaled together by a power of two (exactly) when q[k]
// leaves [2^-256, 2^256].
//
// Leaves upper[r] divided by the pivot of row r, pivots[r] the pivot (but
// for the first row; pivots may be diag, or null to keep none, which saves a
// division per row), and the swept right-hand side in x; rhs is not written,
// so that a singular pivot leaves it unchanged.
template <int Dir>
void eliminateTridiagonal(double* lower, const double* diag, double* pivots, double* upper, const double* rhs,
                          double* x, long first, long count) {
    long r = first;
    int exponent = 0;
    double qPrev = std::frexp(diag[r], &exponent);   // q[0]
    double qPrev2 = std::ldexp(1.0, -exponent);      // q[-1] = 1, scaled alike
    double inverse = 1.0 / diag[r];
    double swept = rhs[r] / diag[r];
    x[r] = swept;
    for (long k = 1; k < count; ++k) {
        const long above = r;
        r += Dir;
        const double l = lower[r];
        const double u = upper[above];
        double q = diag[r] * qPrev - (l * u) * qPrev2;
        upper[above] = u * inverse;
        if (std::fabs(q) < 1e-15 * std::fabs(qPrev)) ZUR_THROW("Error: matrix is singular");
        const double magnitude = std::fabs(q);
        if (!(magnitude <= 0x1p256 && magnitude >= 0x1p-256) && magnitude != 0.0 && std::isfinite(magnitude)) {
            q = std::frexp(q, &exponent);
            qPrev = std::ldexp(qPrev, -exponent);
        }
        inverse = qPrev / q;
        if (pivots) pivots[r] = q / qPrev;
        swept = rhs[r] * inverse - (l * inverse) * swept;
        x[r] = swept;
        qPrev2 = qPrev;
        qPrev = q;
    }
}

// The final substitution sweep back to the first row of the elimination,
// storing the swept right-hand side in rhs; without an obstacle (g null) or
// with values replaced by the obstacle where Compare holds. Returns the last
// row where the obstacle was applied, or noApplication.
template <int Dir, class Compare>
int substituteTridiagonal(const double* upper, double* rhs, double* x, const double* g, long first, long count,
                          int noApplication) {
    const Compare compare;
    int result = noApplication;
    long r = first + Dir * (count - 1);
    double value = x[r];
    rhs[r] = value;
    if (g != nullptr && compare(value, g[r])) {
        value = g[r];
        x[r] = value;
        result = int(r);
    }
    for (long k = count - 1; k-- > 0;) {
        r -= Dir;
        const double swept = x[r];
        rhs[r] = swept;
        value = swept - upper[r] * value;
        if (g != nullptr && compare(value, g[r])) {
            value = g[r];
            result = int(r);
        }
        x[r] = value;
    }
    return result;
}

}  // namespace

void LU_Solver::solveTridiagonal(std::vector<double>& x, std::vector<double>& a, std::vector<double>& b,
                                 std::vector<double>& c, std::vector<double>& d, unsigned long start,
                                 unsigned long end) {
    checkRange(a, b, c, d, nullptr, start, end);
    x.resize(d.size(), 0.0);
    const long count = long(end - start) + 1;
    eliminateTridiagonal<1>(a.data(), b.data(), b.data(), c.data(), d.data(), x.data(), long(start), count);
    substituteTridiagonal<1, std::less<double> >(c.data(), d.data(), x.data(), nullptr, long(start), count, 0);
}

template <class Compare>
int LU_Solver::solveTridiagonalFromRight(std::vector<double>& x, std::vector<double>& a, std::vector<double>& b,
                                         std::vector<double>& c, std::vector<double>& d,
                                         const std::vector<double>& g, unsigned long start, unsigned long end) {
    checkRange(a, b, c, d, &g, start, end);
    x.resize(d.size(), 0.0);
    const long count = long(end - start) + 1;
    eliminateTridiagonal<1>(a.data(), b.data(), b.data(), c.data(), d.data(), x.data(), long(start), count);
    return substituteTridiagonal<1, Compare>(c.data(), d.data(), x.data(), g.data(), long(start), count,
                                             int(end) + 1);
}

template <class Compare>
int LU_Solver::solveTridiagonalFromLeft(std::vector<double>& x, std::vector<double>& a, std::vector<double>& b,
                                        std::vector<double>& c, std::vector<double>& d,
                                        const std::vector<double>& g, unsigned long start, unsigned long end) {
    checkRange(a, b, c, d, &g, start, end);
    x.resize(d.size(), 0.0);
    const long count = long(end - start) + 1;
    eliminateTridiagonal<-1>(c.data(), b.data(), b.data(), a.data(), d.data(), x.data(), long(end), count);
    return substituteTridiagonal<-1, Compare>(a.data(), d.data(), x.data(), g.data(), long(end), count,
                                              int(start) - 1);
}

void LU_Solver::solveTridiagonal(double* x, double* a, const double* b, double* c, double* d, unsigned long start,
                                 unsigned long end) {
    ZUR_REQUIRE(start <= end, "Error: illegal row range " << start << " ... " << end);
    const long count = long(end - start) + 1;
    eliminateTridiagonal<1>(a, b, nullptr, c, d, x, long(start), count);
    substituteTridiagonal<1, std::less<double> >(c, d, x, nullptr, long(start), count, 0);
}

template <class Compare>
int LU_Solver::solveTridiagonalFromRight(double* x, double* a, const double* b, double* c, double* d,
                                         const double* g, unsigned long start, unsigned long end) {
    ZUR_REQUIRE(start <= end, "Error: illegal row range " << start << " ... " << end);
    const long count = long(end - start) + 1;
    eliminateTridiagonal<1>(a, b, nullptr, c, d, x, long(start), count);
    return substituteTridiagonal<1, Compare>(c, d, x, g, long(start), count, int(end) + 1);
}

template <class Compare>
int LU_Solver::solveTridiagonalFromLeft(double* x, double* a, const double* b, double* c, double* d,
                                        const double* g, unsigned long start, unsigned long end) {
    ZUR_REQUIRE(start <= end, "Error: illegal row range " << start << " ... " << end);
    const long count = long(end - start) + 1;
    eliminateTridiagonal<-1>(c, b, nullptr, a, d, x, long(end), count);
    return substituteTridiagonal<-1, Compare>(a, d, x, g, long(end), count, int(start) - 1);
}

template int LU_Solver::solveTridiagonalFromRight<std::less<double> >(
    std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&,
    const std::vector<double>&, unsigned long, unsigned long);
template int LU_Solver::solveTridiagonalFromRight<std::greater<double> >(
    std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&,
    const std::vector<double>&, unsigned long, unsigned long);
template int LU_Solver::solveTridiagonalFromLeft<std::less<double> >(
    std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&,
    const std::vector<double>&, unsigned long, unsigned long);
template int LU_Solver::solveTridiagonalFromLeft<std::greater<double> >(
    std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&,
    const std::vector<double>&, unsigned long, unsigned long);
template int LU_Solver::solveTridiagonalFromRight<std::less<double> >(double*, double*, const double*, double*,
                                                                      double*, const double*, unsigned long,
                                                                      unsigned long);
template int LU_Solver::solveTridiagonalFromRight<std::greater<double> >(double*, double*, const double*, double*,
                                                                         double*, const double*, unsigned long,
                                                                         unsigned long);
template int LU_Solver::solveTridiagonalFromLeft<std::less<double> >(double*, double*, const double*, double*,
                                                                     double*, const double*, unsigned long,
                                                                     unsigned long);
template int LU_Solver::solveTridiagonalFromLeft<std::greater<double> >(double*, double*, const double*, double*,
                                                                        double*, const double*, unsigned long,
                                                                        unsigned long);

void LU_Solver::solve(boost::numeric::ublas::banded_matrix<double>& A, std::vector<double>& r,
                      std::vector<double>& x) {
    x.resize(r.size(), 0.0);
    ZUR_ASSERT(A.size1() == A.size2(), "matrix must be square");
    const std::size_t n = A.size1();
    ZUR_ASSERT(n > 0 && r.size() == n, "right-hand side of size " << r.size() << " for a matrix of size " << n);
    ZUR_ASSERT(n < 2 || (A.lower() >= 1 && A.upper() >= 1), "matrix must have a lower and an upper band");
    const std::size_t last = n - 1;
    if (n < 2) {
        r[0] /= A(0, 0);
        x[last] = r[last];
        return;
    }
    for (std::size_t i = 1; i < n; ++i) {
        ZUR_ASSERT(A(i, i) != 0.0, "matrix diagonal must not contain zeros (no pivoting)");
        A(i - 1, i) /= A(i - 1, i - 1);
        A(i, i) -= A(i, i - 1) * A(i - 1, i);
        ZUR_ASSERT(std::fabs(A(i, i)) > 1e-15, "matrix singular");
    }
    r[0] /= A(0, 0);
    for (std::size_t i = 1; i < n; ++i) r[i] = (r[i] - A(i, i - 1) * r[i - 1]) / A(i, i);
    x[last] = r[last];
    for (long i = long(n) - 2; i >= 0; --i) x[i] = r[i] - A(i, i + 1) * x[i + 1];
}

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
