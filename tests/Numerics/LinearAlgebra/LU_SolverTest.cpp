#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/LinearAlgebra/LU_Solver.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LU_SolverTestUnit {

using namespace Zureduzad::Numerics::LinearAlgebra;

namespace {

// A diagonally dominant tridiagonal system over rows 0 ... n-1 with a known
// solution; the coupling to rows outside [start, end] is folded into d.
struct System {
    std::vector<double> a, b, c, d, solution;
    System(std::size_t n, unsigned long start, unsigned long end) : a(n), b(n), c(n), d(n, -99.0), solution(n) {
        for (std::size_t i = 0; i < n; ++i) {
            a[i] = -1.0 - 0.1 * std::sin(double(i));
            c[i] = -0.5 + 0.05 * std::cos(double(i));
            b[i] = 3.5 + std::cos(double(i));
            solution[i] = std::sin(0.7 * i) + 0.2 * i;
        }
        for (unsigned long i = start; i <= end; ++i) {
            d[i] = b[i] * solution[i];
            if (i > start) d[i] += a[i] * solution[i - 1];
            if (i < end) d[i] += c[i] * solution[i + 1];
        }
    }
};

const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(LU_Solver, TridiagonalSolveOnSubranges) {
    const struct {
        std::size_t n;
        unsigned long start, end;
    } cases[] = {{10, 0, 9}, {10, 2, 7}, {10, 4, 4}, {1, 0, 0}, {200, 1, 198}};
    for (const auto& c : cases) {
        System s(c.n, c.start, c.end);
        std::vector<double> x(c.n + 3, 42.0);  // longer than d: shortened
        LU_Solver::solveTridiagonal(x, s.a, s.b, s.c, s.d, c.start, c.end);
        ASSERT_EQ(x.size(), c.n);
        for (std::size_t i = 0; i < c.n; ++i) {
            if (i >= c.start && i <= c.end) {
                EXPECT_NEAR(x[i], s.solution[i], 1e-13) << i;
            } else {
                EXPECT_EQ(x[i], 42.0);  // outside the range untouched
            }
        }
    }
    System one(3, 1, 1);
    std::vector<double> x;  // shorter than d: extended with zeros
    const double b1 = one.b[1], d1 = one.d[1];
    LU_Solver::solveTridiagonal(x, one.a, one.b, one.c, one.d, 1, 1);
    EXPECT_EQ(x, (std::vector<double>{0.0, d1 / b1, 0.0}));
    EXPECT_EQ(one.d[1], d1 / b1);
}

TEST(LU_Solver, ObstacleWithoutEffectMatchesPlainSolve) {
    const std::size_t n = 12;
    System plain(n, 0, n - 1), right = plain, left = plain;
    std::vector<double> x, xr, xl;
    LU_Solver::solveTridiagonal(x, plain.a, plain.b, plain.c, plain.d, 0, n - 1);
    const std::vector<double> low(n, -kInf), high(n, kInf);
    EXPECT_EQ((LU_Solver::solveTridiagonalFromRight<std::less<double> >(xr, right.a, right.b, right.c, right.d, low,
                                                                           0, n - 1)),
              int(n));
    EXPECT_EQ(xr, x);  // bit for bit
    EXPECT_EQ((LU_Solver::solveTridiagonalFromLeft<std::less<double> >(xl, left.a, left.b, left.c, left.d, low, 0,
                                                                          n - 1)),
              -1);
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(xl[i], x[i], 1e-13);
    System r2(n, 3, 8), l2(n, 3, 8);
    EXPECT_EQ((LU_Solver::solveTridiagonalFromRight<std::greater<double> >(xr, r2.a, r2.b, r2.c, r2.d, high, 3, 8)),
              9);
    EXPECT_EQ((LU_Solver::solveTridiagonalFromLeft<std::greater<double> >(xl, l2.a, l2.b, l2.c, l2.d, high, 3, 8)),
              2);
}

// The discrete obstacle problem min(Ax - d, x - g) = 0 with an M-matrix and a
// lower obstacle that is active on the right: the FromRight sweep solves it.
TEST(LU_Solver, ObstacleSolvesComplementarityProblem) {
    const std::size_t n = 40;
    std::vector<double> a(n, -1.0), b(n, 2.2), c(n, -1.0), d(n), g(n);
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = 0.05;
        g[i] = std::max(0.0, 0.1 * (double(i) - 25.0));  // payoff rising on the right
    }
    const std::vector<double> a0 = a, b0 = b, c0 = c, d0 = d;
    std::vector<double> x;
    const int first = LU_Solver::solveTridiagonalFromRight<std::less<double> >(x, a, b, c, d, g, 0, n - 1);
    ASSERT_GE(first, 0);
    ASSERT_LT(first, int(n));
    for (std::size_t i = 0; i < n; ++i) {
        double residual = b0[i] * x[i] - d0[i];
        if (i > 0) residual += a0[i] * x[i - 1];
        if (i + 1 < n) residual += c0[i] * x[i + 1];
        EXPECT_GE(x[i], g[i]);
        EXPECT_GE(residual, -1e-12) << i;
        EXPECT_LT(std::min(residual, x[i] - g[i]), 1e-12) << i;
        if (int(i) >= first) {
            EXPECT_EQ(x[i], g[i]);
        }
    }
    // The mirrored problem: obstacle active on the left, solved from the left.
    std::vector<double> gm(g.rbegin(), g.rend());
    std::vector<double> am = a0, bm = b0, cm = c0, dm = d0, xm;
    const int last = LU_Solver::solveTridiagonalFromLeft<std::less<double> >(xm, am, bm, cm, dm, gm, 0, n - 1);
    EXPECT_EQ(last, int(n) - 1 - first);
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(xm[i], x[n - 1 - i], 1e-12);
}

TEST(LU_Solver, ObstacleEdgeCases) {
    // start = end: the obstacle applies or not at the single row.
    std::vector<double> a{0}, b{2}, c{0}, d{1}, x;
    EXPECT_EQ((LU_Solver::solveTridiagonalFromRight<std::less<double> >(x, a, b, c, d, {0.7}, 0, 0)), 0);
    EXPECT_EQ(x[0], 0.7);
    b = {2}, d = {1};
    EXPECT_EQ((LU_Solver::solveTridiagonalFromRight<std::less<double> >(x, a, b, c, d, {0.5}, 0, 0)), 1);
    EXPECT_EQ(x[0], 0.5);  // equal to the obstacle: not an application
    b = {2}, d = {1};
    EXPECT_EQ((LU_Solver::solveTridiagonalFromLeft<std::greater<double> >(x, a, b, c, d, {0.2}, 0, 0)), 0);
    EXPECT_EQ(x[0], 0.2);
    b = {2}, d = {1};
    EXPECT_EQ((LU_Solver::solveTridiagonalFromLeft<std::greater<double> >(x, a, b, c, d, {0.9}, 0, 0)), -1);
}

TEST(LU_Solver, SingularPivotsAndRanges) {
    // Row 1 eliminates to 1 - 1 * 1 = 0.
    std::vector<double> a{0, 1}, b{1, 1}, c{1, 0}, d{1, 1}, x;
    EXPECT_RAISES(LU_Solver::solveTridiagonal(x, a, b, c, d, 0, 1), "Exception Error: matrix is singular");
    a = {0, 1}, b = {1, 1}, c = {1, 0}, d = {1, 1};
    EXPECT_RAISES((LU_Solver::solveTridiagonalFromLeft<std::less<double> >(x, a, b, c, d, {0, 0}, 0, 1)),
                  "Exception Error: matrix is singular");
    EXPECT_EQ(d, (std::vector<double>{1, 1}));  // the sweeps never ran
    // A pivot of exactly 1e-15 passes the vector solve.
    std::vector<double> aa{0, 1e-15}, bb{1, 2e-15}, cc{1, 0}, dd{1, 1};  // 2e-15 - 1e-15 * 1 = 1e-15
    EXPECT_NO_THROW(LU_Solver::solveTridiagonal(x, aa, bb, cc, dd, 0, 1));
    // A zero pivot in the first row is not tested and gives non-finite values.
    a = {0, 0}, b = {0, 1}, c = {0, 0}, d = {1, 1};
    EXPECT_NO_THROW(LU_Solver::solveTridiagonal(x, a, b, c, d, 0, 0));
    EXPECT_TRUE(std::isinf(x[0]));
    EXPECT_RAISES(LU_Solver::solveTridiagonal(x, a, b, c, d, 1, 2),
                  "Exception Error: illegal row range 1 ... 2 for vectors of size 2");
    EXPECT_RAISES(LU_Solver::solveTridiagonal(x, a, b, c, d, 1, 0),
                  "Exception Error: illegal row range 1 ... 0 for vectors of size 2");
}

TEST(LU_Solver, BandedSolve) {
    namespace ublas = boost::numeric::ublas;
    const std::size_t n = 8;
    System s(n, 0, n - 1);
    ublas::banded_matrix<double> A(n, n, 1, 2);  // a further upper band is ignored
    for (std::size_t i = 0; i < n; ++i) {
        A(i, i) = s.b[i];
        if (i > 0) A(i, i - 1) = s.a[i];
        if (i + 1 < n) A(i, i + 1) = s.c[i];
        if (i + 2 < n) A(i, i + 2) = 1000.0;
    }
    std::vector<double> x, r = s.d;
    LU_Solver::solve(A, r, x);
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(x[i], s.solution[i], 1e-13);

    ublas::banded_matrix<double> one(1, 1, 0, 0);
    one(0, 0) = 4;
    r = {2};
    LU_Solver::solve(one, r, x);
    EXPECT_EQ(x, (std::vector<double>{0.5}));

    ublas::banded_matrix<double> rect(2, 3, 1, 1);
    r = {1, 1};
    EXPECT_RAISES(LU_Solver::solve(rect, r, x), "Assertion failed matrix must be square");
    ublas::banded_matrix<double> zero(2, 2, 1, 1);
    zero(0, 0) = 1, zero(0, 1) = 1, zero(1, 0) = 1, zero(1, 1) = 0;
    EXPECT_RAISES(LU_Solver::solve(zero, r, x),
                  "Assertion failed matrix diagonal must not contain zeros (no pivoting)");
    // A pivot of exactly 1e-15 fails the banded solve: 2e-15 - 1 * 1e-15.
    ublas::banded_matrix<double> tiny(2, 2, 1, 1);
    tiny(0, 0) = 1, tiny(0, 1) = 1e-15, tiny(1, 0) = 1, tiny(1, 1) = 2e-15;
    EXPECT_RAISES(LU_Solver::solve(tiny, r, x), "Assertion failed matrix singular");
}

}  // namespace LU_SolverTestUnit
}  // namespace
