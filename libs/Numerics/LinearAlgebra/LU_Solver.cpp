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

// Elimination from row start downwards and the forward sweep on d.
void eliminateFromLeft(std::vector<double>& a, std::vector<double>& b, std::vector<double>& c,
                       std::vector<double>& d, unsigned long start, unsigned long end) {
    for (unsigned long i = start + 1; i <= end; ++i) {
        c[i - 1] /= b[i - 1];
        b[i] -= a[i] * c[i - 1];
        if (std::fabs(b[i]) < 1e-15) ZUR_THROW("Error: matrix is singular");
    }
    d[start] /= b[start];
    for (unsigned long i = start + 1; i <= end; ++i) d[i] = (d[i] - a[i] * d[i - 1]) / b[i];
}

// Elimination from row end upwards and the backward sweep on d.
void eliminateFromRight(std::vector<double>& a, std::vector<double>& b, std::vector<double>& c,
                        std::vector<double>& d, unsigned long start, unsigned long end) {
    for (long i = long(end) - 1; i >= long(start); --i) {
        a[i + 1] /= b[i + 1];
        b[i] -= c[i] * a[i + 1];
        if (std::fabs(b[i]) < 1e-15) ZUR_THROW("Error: matrix is singular");
    }
    d[end] /= b[end];
    for (long i = long(end) - 1; i >= long(start); --i) d[i] = (d[i] - c[i] * d[i + 1]) / b[i];
}

}  // namespace

void LU_Solver::solveTridiagonal(std::vector<double>& x, std::vector<double>& a, std::vector<double>& b,
                                 std::vector<double>& c, std::vector<double>& d, unsigned long start,
                                 unsigned long end) {
    checkRange(a, b, c, d, nullptr, start, end);
    x.resize(d.size(), 0.0);
    eliminateFromLeft(a, b, c, d, start, end);
    x[end] = d[end];
    for (long i = long(end) - 1; i >= long(start); --i) x[i] = d[i] - c[i] * x[i + 1];
}

template <class Compare>
int LU_Solver::solveTridiagonalFromRight(std::vector<double>& x, std::vector<double>& a, std::vector<double>& b,
                                         std::vector<double>& c, std::vector<double>& d,
                                         const std::vector<double>& g, unsigned long start, unsigned long end) {
    checkRange(a, b, c, d, &g, start, end);
    x.resize(d.size(), 0.0);
    eliminateFromLeft(a, b, c, d, start, end);
    const Compare compare;
    int result = int(end) + 1;
    x[end] = d[end];
    if (compare(x[end], g[end])) {
        x[end] = g[end];
        result = int(end);
    }
    for (long i = long(end) - 1; i >= long(start); --i) {
        x[i] = d[i] - c[i] * x[i + 1];
        if (compare(x[i], g[i])) {
            x[i] = g[i];
            result = int(i);
        }
    }
    return result;
}

template <class Compare>
int LU_Solver::solveTridiagonalFromLeft(std::vector<double>& x, std::vector<double>& a, std::vector<double>& b,
                                        std::vector<double>& c, std::vector<double>& d,
                                        const std::vector<double>& g, unsigned long start, unsigned long end) {
    checkRange(a, b, c, d, &g, start, end);
    x.resize(d.size(), 0.0);
    eliminateFromRight(a, b, c, d, start, end);
    const Compare compare;
    int result = int(start) - 1;
    x[start] = d[start];
    if (compare(x[start], g[start])) {
        x[start] = g[start];
        result = int(start);
    }
    for (unsigned long i = start + 1; i <= end; ++i) {
        x[i] = d[i] - a[i] * x[i - 1];
        if (compare(x[i], g[i])) {
            x[i] = g[i];
            result = int(i);
        }
    }
    return result;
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
