#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

#include <Eigen/Dense>

#include "Numerics/Optimization/LinearQuadraticProgramming.h"
#include "Numerics/Optimization/OptimizationTestSupport.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LinearQuadraticProgrammingTestUnit {

using Zureduzad::Numerics::Optimization::LinearQuadraticProgramming;
namespace detail = Zureduzad::Numerics::Optimization::detail;
typedef LinearQuadraticProgramming::Matrix Matrix;
typedef LinearQuadraticProgramming::Vector Vector;

using TessrinTest::errorOf;
using TessrinTest::rows;

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double big = std::numeric_limits<double>::max();

Matrix identity(std::size_t n) { return boost::numeric::ublas::identity_matrix<double>(n); }

// Reference minimiser of 1/2 x'Gx + g'x with E x + e = 0 and I x + i >= 0 by
// enumerating the active inequality sets and keeping the one whose KKT point
// is feasible with non-negative multipliers. False when there is none.
bool enumerate(const Matrix& G, const Vector& g, const Matrix& E, const Vector& e, const Matrix& I, const Vector& i,
               Vector& x) {
    const std::size_t n = G.size1(), p = E.size1(), m = I.size1();
    for (unsigned mask = 0; mask < (1u << m); ++mask) {
        std::vector<std::size_t> act;
        for (std::size_t k = 0; k < m; ++k)
            if (mask & (1u << k)) act.push_back(k);
        const std::size_t q = p + act.size();
        if (q > n) continue;
        Eigen::MatrixXd K = Eigen::MatrixXd::Zero(n + q, n + q);
        Eigen::VectorXd rhs(n + q);
        for (std::size_t r = 0; r < n; ++r) {
            for (std::size_t c = 0; c < n; ++c) K(r, c) = G(r, c);
            rhs[r] = -g[r];
        }
        for (std::size_t k = 0; k < q; ++k) {
            for (std::size_t c = 0; c < n; ++c) {
                const double a = k < p ? E(k, c) : I(act[k - p], c);
                K(n + k, c) = a;
                K(c, n + k) = -a;
            }
            rhs[n + k] = -(k < p ? e[k] : i[act[k - p]]);
        }
        Eigen::FullPivLU<Eigen::MatrixXd> lu(K);
        if (lu.rank() < static_cast<long>(n + q)) continue;
        const Eigen::VectorXd sol = lu.solve(rhs);
        bool ok = true;
        for (std::size_t k = p; k < q && ok; ++k) ok = sol[n + k] >= -1e-9;
        for (std::size_t k = 0; k < m && ok; ++k) {
            double v = i[k];
            for (std::size_t c = 0; c < n; ++c) v += I(k, c) * sol[c];
            ok = v >= -1e-9;
        }
        if (!ok) continue;
        x.assign(sol.data(), sol.data() + n);
        return true;
    }
    return false;
}

struct RandomProblem {
    Matrix C, A;
    Vector d, b, xl, xu;
    int nEq;
};

RandomProblem randomProblem(std::mt19937& rng, std::size_t n, std::size_t rowsOfA, int nEq) {
    std::normal_distribution<double> normal;
    Eigen::MatrixXd M(n, n);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < n; ++c) M(r, c) = normal(rng);
    const Eigen::MatrixXd spd = M * M.transpose() + 0.5 * Eigen::MatrixXd::Identity(n, n);
    RandomProblem p;
    p.C.resize(n, n);
    p.d.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < n; ++c) p.C(r, c) = spd(r, c);
        p.d[r] = 3.0 * normal(rng);
    }
    p.A.resize(rowsOfA, n);
    p.b.resize(rowsOfA);
    for (std::size_t r = 0; r < rowsOfA; ++r) {
        for (std::size_t c = 0; c < n; ++c) p.A(r, c) = normal(rng);
        p.b[r] = normal(rng);
    }
    p.xl.assign(n, -1.5);
    p.xu.assign(n, 1.0);
    p.nEq = nEq;
    return p;
}

// The problem of solve as equality and inequality rows (bounds as rows).
void split(const RandomProblem& p, Matrix& E, Vector& e0, Matrix& I, Vector& i0) {
    const std::size_t n = p.C.size1(), k = p.A.size1(), e = static_cast<std::size_t>(p.nEq);
    E.resize(e, n);
    e0.resize(e);
    I = boost::numeric::ublas::zero_matrix<double>(k - e + 2 * n, n);
    i0.resize(k - e + 2 * n);
    for (std::size_t r = 0; r < k; ++r) {
        for (std::size_t c = 0; c < n; ++c) (r < e ? E(r, c) : I(r - e, c)) = p.A(r, c);
        (r < e ? e0[r] : i0[r - e]) = p.b[r];
    }
    for (std::size_t j = 0; j < n; ++j) {
        I(k - e + j, j) = 1.0;
        i0[k - e + j] = -p.xl[j];
        I(k - e + n + j, j) = -1.0;
        i0[k - e + n + j] = p.xu[j];
    }
}

bool reference(const RandomProblem& p, Vector& x) {
    Matrix E, I;
    Vector e0, i0;
    split(p, E, e0, I, i0);
    return enumerate(p.C, p.d, E, e0, I, i0, x);
}

}  // namespace

TEST(LinearQuadraticProgrammingSolve, DimensionChecksInOrder) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const Matrix I2 = identity(2), A = rows({{1, 1}});
    const Vector v2(2, 0.0), b1(1, 0.0);
    struct Case {
        Matrix C;
        Vector d;
        Matrix A;
        Vector b, xl, xu, x;
        const char* text;
    };
    const Case cases[] = {
        {Matrix(2, 3), Vector(5), A, b1, v2, v2, v2, "matrix C of cost function must be quadratic"},
        {I2, Vector(3), A, b1, v2, v2, v2, "number of columns of C must equal dimension of d"},
        {I2, v2, Matrix(1, 3), b1, v2, v2, v2, "number of columns of A and C must be equal"},
        {I2, v2, A, Vector(2), v2, v2, v2, "number of rows of A must equal dimension of b"},
        {I2, v2, A, b1, Vector(1), v2, v2, "number of columns of C must equal dimension of xl"},
        {I2, v2, A, b1, v2, Vector(3), v2, "number of columns of C must equal dimenson of xu"},
        {I2, v2, A, b1, v2, v2, Vector(4), "number of columns of C must equal dimenson of x"},
    };
    for (const Case& c : cases) {
        Vector x = c.x;
        const std::string text = errorOf(
            [&] { LinearQuadraticProgramming::solve(x, c.C, c.d, c.A, c.b, c.xl, c.xu, 0, 1e-10); });
        EXPECT_EQ(text.rfind(std::string("Assertion failed ") + c.text + ": LinearQuadraticProgramming.cpp, (", 0), 0u)
            << text;
        EXPECT_EQ(x, c.x);
    }
}

TEST(LinearQuadraticProgrammingSolve, SmallProblems) {
    struct Case {
        const char* name;
        Matrix C;
        Vector d;
        Matrix A;
        Vector b;
        Vector xl, xu;
        int nEq;
        int status;
        Vector x;
    };
    const Vector wideLo(2, -10.0), wideHi(2, 10.0), unitLo(2, 0.0), unitHi(2, 1.0);
    const Case cases[] = {
        {"rows without columns are ignored", identity(2), {-5, 1}, Matrix(3, 0), {0, 0, 0}, unitLo, unitHi, 0, 0,
         {1, 0}},
        {"only bounds (0 x n)", identity(2), {-5, 1}, Matrix(0, 2), {}, unitLo, unitHi, 0, 0, {1, 0}},
        {"only bounds (0 x 0)", identity(2), {-5, 1}, Matrix(0, 0), {}, unitLo, unitHi, 0, 0, {1, 0}},
        {"zero equality row that cannot hold", identity(2), {-5, 1}, Matrix(1, 0), {1}, unitLo, unitHi, 1, 2,
         {9, 9}},
        {"zero inequality row that holds", identity(2), {-5, 1}, Matrix(1, 0), {1}, unitLo, unitHi, 0, 0, {1, 0}},
        {"zero inequality row that fails", identity(2), {-5, 1}, Matrix(1, 0), {-1}, unitLo, unitHi, 0, 2, {9, 9}},
        {"equality row", identity(2), {0, 0}, rows({{1, 1}}), {-1}, wideLo, wideHi, 1, 0, {0.5, 0.5}},
        {"inconsistent rows", identity(2), {0, 0}, rows({{1, 0}, {-1, 0}}), {-1, 0}, wideLo, wideHi, 0, 2, {9, 9}},
        {"inconsistent bounds", identity(2), {0, 0}, Matrix(0, 2), {}, {0, 2}, {1, 1}, 0, 2, {9, 9}},
        // last diagonal 0 is repaired to eps, the first 0 forces a shift of 2 eps on the whole diagonal
        {"shifted diagonal", rows({{0, 0}, {0, 0}}), {-1e-8, -1e-8}, Matrix(0, 2), {}, wideLo, wideHi, 0, 0,
         {0.5, 1.0 / 3.0}},
        {"objective with NaN", rows({{1, 0}, {0, std::nan("")}}), {0, 0}, Matrix(0, 2), {}, wideLo, wideHi, 0, 3,
         {9, 9}},
        // data that are not numbers are no solution either: a NaN linear term
        // made a NaN point, and NaN or infinite rows dropped out unseen
        {"linear term with NaN", identity(2), {std::nan(""), 0}, Matrix(0, 2), {}, wideLo, wideHi, 0, 3, {9, 9}},
        {"row with NaN", identity(2), {-5, 1}, rows({{std::nan(""), 1}}), {-1}, unitLo, unitHi, 0, 3, {9, 9}},
        {"constant NaN", identity(2), {-5, 1}, rows({{-1, 0}}), {std::nan("")}, unitLo, unitHi, 0, 3, {9, 9}},
        {"infinite constant", identity(2), {-5, 1}, rows({{-1, 0}}), {-HUGE_VAL}, unitLo, unitHi, 0, 3, {9, 9}},
        {"infinite equality row", identity(2), {-5, 1}, rows({{HUGE_VAL, 1}}), {0}, unitLo, unitHi, 1, 3, {9, 9}},
        {"general inequality", rows({{2, 0.5}, {0.5, 1}}), {-2, -3}, rows({{-1, -1}}), {1}, wideLo, wideHi, 0, 0,
         {-0.25, 1.25}},
    };
    for (const Case& c : cases) {
        Vector x(2, 9.0);
        const double eps = std::string(c.name) == "shifted diagonal" ? 1e-8 : 1e-12;
        EXPECT_EQ(LinearQuadraticProgramming::solve(x, c.C, c.d, c.A, c.b, c.xl, c.xu, c.nEq, eps), c.status)
            << c.name;
        for (std::size_t j = 0; j < 2; ++j) EXPECT_NEAR(x[j], c.x[j], 1e-9) << c.name;
    }
}

TEST(LinearQuadraticProgrammingSolve, IncomingPointDoesNotMatter) {
    const Matrix C = rows({{4, 1}, {1, 3}}), A = rows({{1, 2}, {-1, 1}});
    const Vector d{1, -8}, b{-1, 0.5}, xl{-2, -2}, xu{0.8, 0.8};
    Vector first(2, 0.0), second{123.0, -77.0};
    ASSERT_EQ(LinearQuadraticProgramming::solve(first, C, d, A, b, xl, xu, 0, 1e-12), 0);
    ASSERT_EQ(LinearQuadraticProgramming::solve(second, C, d, A, b, xl, xu, 0, 1e-12), 0);
    EXPECT_EQ(first, second);
}

TEST(LinearQuadraticProgrammingSolve, AgreesWithActiveSetEnumeration) {
    std::mt19937 rng(2024);
    int solved = 0, inconsistent = 0;
    for (int trial = 0; trial < 120; ++trial) {
        const std::size_t n = 2 + trial % 3, k = trial % 4;
        const int nEq = (trial % 5 == 0 && k > 0) ? 1 : 0;
        const RandomProblem p = randomProblem(rng, n, k, nEq);
        Vector expected;
        const bool feasible = reference(p, expected);
        Vector x(n, 0.0);
        const int status = LinearQuadraticProgramming::solve(x, p.C, p.d, p.A, p.b, p.xl, p.xu, p.nEq, 1e-12);
        if (!feasible) {
            EXPECT_EQ(status, 2) << "trial " << trial;
            EXPECT_EQ(x, Vector(n, 0.0));
            ++inconsistent;
            continue;
        }
        ASSERT_EQ(status, 0) << "trial " << trial;
        ++solved;
        for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(x[j], expected[j], 1e-8) << "trial " << trial;
    }
    EXPECT_GT(solved, 60);
    EXPECT_GT(inconsistent, 0);
}

TEST(LinearQuadraticProgrammingQuadprog, SmallProblems) {
    struct Case {
        const char* name;
        Matrix CE;
        Vector ce0;
        Matrix CI;
        Vector ci0;
        double x, f;
    };
    const Case cases[] = {
        {"unconstrained", Matrix(0, 1), {}, Matrix(0, 1), {}, 1.0, -1.0},
        {"x <= 0.5", Matrix(0, 1), {}, rows({{-1}}), {0.5}, 0.5, -0.75},
        {"x = 0.25", rows({{1}}), {-0.25}, Matrix(0, 1), {}, 0.25, -7.0 / 16.0},
    };
    for (const Case& c : cases) {
        Matrix G = rows({{2}});
        Vector g0{-2}, x{42, 42};
        EXPECT_DOUBLE_EQ(LinearQuadraticProgramming::solve_quadprog(G, g0, c.CE, c.ce0, c.CI, c.ci0, x), c.f)
            << c.name;
        ASSERT_EQ(x.size(), 1u);
        EXPECT_DOUBLE_EQ(x[0], c.x) << c.name;
    }
    Matrix G = rows({{2}});
    Vector g0{0}, x;
    EXPECT_EQ(LinearQuadraticProgramming::solve_quadprog(G, g0, Matrix(0, 1), {}, rows({{1}, {-1}}), {-1, 0}, x), inf);
    // G holds the Cholesky factor afterwards
    EXPECT_DOUBLE_EQ(G(0, 0), std::sqrt(2.0));
}

TEST(LinearQuadraticProgrammingQuadprog, AgreesWithActiveSetEnumeration) {
    std::mt19937 rng(77);
    int solved = 0, infeasible = 0;
    for (int trial = 0; trial < 120; ++trial) {
        const std::size_t n = 2 + trial % 3;
        RandomProblem p = randomProblem(rng, n, 1 + trial % 4, trial % 4 == 0 ? 1 : 0);
        Vector expected;
        const bool feasible = reference(p, expected);
        Vector x(n, 0.0);
        LinearQuadraticProgramming::solveNeu(x, p.C, p.d, p.A, p.b, p.xl, p.xu, p.nEq, 1e-10);
        // solve_quadprog reports infeasibility by its value
        Matrix CE, CI;
        Vector ce0, ci0;
        split(p, CE, ce0, CI, ci0);
        Matrix G = p.C;
        Vector g0 = p.d, y;
        const double f = LinearQuadraticProgramming::solve_quadprog(G, g0, CE, ce0, CI, ci0, y);
        if (!feasible) {
            EXPECT_EQ(f, inf) << "trial " << trial;
            ++infeasible;
            continue;
        }
        ++solved;
        double objective = 0.0;
        for (std::size_t r = 0; r < n; ++r) {
            objective += p.d[r] * expected[r];
            for (std::size_t c = 0; c < n; ++c) objective += 0.5 * expected[r] * p.C(r, c) * expected[c];
        }
        EXPECT_NEAR(f, objective, 1e-8 * (1.0 + std::fabs(objective))) << "trial " << trial;
        for (std::size_t j = 0; j < n; ++j) {
            EXPECT_NEAR(x[j], expected[j], 1e-8) << "trial " << trial;
            EXPECT_NEAR(y[j], expected[j], 1e-8) << "trial " << trial;
        }
    }
    EXPECT_GT(solved, 60);
    EXPECT_GT(infeasible, 0);
}

TEST(LinearQuadraticProgrammingQuadprog, Errors) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const auto quadprog = [](Matrix G, Vector g0, const Matrix& CE, const Vector& ce0, const Matrix& CI,
                             const Vector& ci0) {
        return errorOf([&] {
            Vector x;
            LinearQuadraticProgramming::solve_quadprog(G, g0, CE, ce0, CI, ci0, x);
        });
    };
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {quadprog(Matrix(3, 2), Vector(3), Matrix(0, 2), {}, Matrix(0, 2), {}),
         "Exception Error: The matrix G is not a squared matrix 2 x 3: "},
        {quadprog(identity(2), Vector(2), Matrix(1, 3), {0}, Matrix(0, 2), {}),
         "Exception Error: The matrix CE is incompatible incorrect number of rows 3 , expecting 2: "},
        {quadprog(identity(2), Vector(2), Matrix(1, 2), {0, 0}, Matrix(0, 2), {}),
         "Exception Error: The vector ce0 is incompatible incorrect dimension 2, expecting 1: "},
        {quadprog(identity(2), Vector(2), Matrix(0, 2), {}, Matrix(1, 1), {0}),
         "Exception Error: The matrix CI is incompatible incorrect number of rows 1 , expecting 2: "},
        {quadprog(identity(2), Vector(2), Matrix(0, 2), {}, Matrix(2, 2), {0}),
         "Exception Error: the vector ci0 is incompatible incorrect dimension 1, expecting 2: "},
        {quadprog(identity(2), Vector(2), rows({{1, 1}, {1, 1}}), {0, 0}, Matrix(0, 2), {}),
         "Exception Constraints are linearly dependent: "},
        {quadprog(rows({{1, 2}, {2, 1}}), Vector(2), Matrix(0, 2), {}, Matrix(0, 2), {}),
         "Exception Error: matrix is not psoitive definite -3: "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text.rfind(c.expected, 0), 0u) << c.text;
}

TEST(LinearQuadraticProgrammingQuadprog, MoreEqualityRowsThanVariablesAreDependent) {
    // With n equality rows active the next one cannot enter: the factor has no
    // column left for it, and its normal depends on the others.
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    struct Case {
        const char* name;
        Matrix G, CE;
        Vector ce0;
    };
    const Case cases[] = {
        {"two identical rows in one variable", rows({{2}}), rows({{1}, {1}}), {-0.25, -0.25}},
        {"three rows in two variables", identity(2), rows({{1, 0}, {0, 1}, {1, 1}}), {-1, -1, -2}},
        {"four rows in two variables", identity(2), rows({{1, 0}, {0, 1}, {1, 1}, {1, -1}}), {-1, -1, -2, 0}},
    };
    for (const Case& c : cases) {
        const std::size_t n = c.G.size1();
        Matrix G = c.G;
        Vector g0(n, 0.0), x;
        EXPECT_EQ(errorOf([&] {
                      LinearQuadraticProgramming::solve_quadprog(G, g0, c.CE, c.ce0, Matrix(0, n), {}, x);
                  }).rfind("Exception Constraints are linearly dependent: ", 0),
                  0u)
            << c.name;
        // the same through the front end
        Vector y(n, 0.0);
        EXPECT_EQ(errorOf([&] {
                      LinearQuadraticProgramming::solveNeu(y, c.G, g0, c.CE, c.ce0, {}, {},
                                                           static_cast<std::int32_t>(c.CE.size1()), 1e-10);
                  }).rfind("Exception Constraints are linearly dependent: ", 0),
                  0u)
            << c.name;
    }
}

TEST(LinearQuadraticProgrammingQuadprog, Sparsity) {
    Vector values;
    std::vector<detail::IndexVector> starts, ends;
    detail::computeSparsity(values, starts, ends, rows({{1, 0, 2, 0, 0, 3}, {0, 0, 0, 0, 0, 0}, {0, 4, 0, 0, 5, 6}}),
                            20);
    EXPECT_EQ(starts, (std::vector<detail::IndexVector>{{0, 5}, {0}, {1, 4}}));
    EXPECT_EQ(ends, (std::vector<detail::IndexVector>{{3, 6}, {1}, {2, 6}}));
    EXPECT_EQ(values, (Vector{1, 0, 2, 3, 0, 4, 5, 6}));
}

TEST(LinearQuadraticProgrammingQuadprog, ConditionStatistics) {
    testing::internal::CaptureStdout();
    detail::dumpConditionStatistics(rows({{-2, 1}, {1, 0.5}}), 5, "G");
    detail::dumpConditionStatistics(identity(2), 0, "empty");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Condition number G 2 : -2 0.5 0.5 2\n"
              "Condition number empty 0 : 1.79769e+308 -1.79769e+308 1.79769e+308 -1.79769e+308\n");
}

TEST(LinearQuadraticProgrammingSolveNeu, BoundsAndUnconstrained) {
    const Matrix C = rows({{2}});
    const Vector d{-2};
    struct Case {
        const char* name;
        Vector xl, xu;
        double x;
    };
    const Case cases[] = {
        {"no bounds", {}, {}, 1.0},
        {"upper bound", {}, {0.5}, 0.5},
        {"lower bound", {1.5}, {}, 1.5},
        {"absent bounds", {-big}, {big}, 1.0},
        {"infinite bounds", {-inf}, {inf}, 1.0},
        {"NaN bounds", {std::nan("")}, {std::nan("")}, 1.0},
    };
    for (const Case& c : cases) {
        Vector x{7};
        EXPECT_EQ(LinearQuadraticProgramming::solveNeu(x, C, d, Matrix(0, 0), {}, c.xl, c.xu, 0, 1e-10), 0) << c.name;
        EXPECT_DOUBLE_EQ(x[0], c.x) << c.name;
    }
    // infeasible: still 0
    Vector x{7};
    EXPECT_EQ(LinearQuadraticProgramming::solveNeu(x, C, d, Matrix(0, 0), {}, {2}, {1}, 0, 1e-10), 0);
    // inputs stay unchanged
    const Matrix C2 = rows({{2, 1}, {1, 2}});
    const Matrix C2copy = C2;
    Vector y(2);
    LinearQuadraticProgramming::solveNeu(y, C2, {1, 1}, rows({{1, 1}}), {-1}, {}, {}, 1, 1e-10);
    EXPECT_NEAR(y[0], 0.5, 1e-12);
    EXPECT_NEAR(y[1], 0.5, 1e-12);
    EXPECT_TRUE(std::equal(C2.data().begin(), C2.data().end(), C2copy.data().begin()));
}

TEST(LinearQuadraticProgrammingSolveNeu, Errors) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const Matrix I2 = identity(2);
    const Vector v2(2);
    struct Case {
        Matrix C;
        Vector d;
        Matrix A;
        Vector b, xl, xu, x;
        std::string expected;
    };
    const Case cases[] = {
        {Matrix(2, 3), v2, Matrix(0, 0), {}, {}, {}, v2,
         "Assertion failed matrix C of cost function must be quadratic 2 != 3: "},
        {I2, Vector(3), Matrix(0, 0), {}, {}, {}, v2,
         "Assertion failed number of columns of C must equal dimension of d 2 != 3: "},
        {I2, v2, Matrix(1, 3), {0}, {}, {}, v2, "Assertion failed number of columns of A and C must be equal 3 != 2: "},
        {I2, v2, Matrix(1, 2), {0, 0}, {}, {}, v2,
         "Assertion failed number of rows of A must equal dimension of b 1 != 2: "},
        {I2, v2, Matrix(0, 0), {}, {}, {}, Vector(1),
         "Assertion failed number of columns of C must equal dimenson of x 2 != 1: "},
        {I2, v2, Matrix(0, 0), {}, Vector(1), {}, v2,
         "Exception if lower bounds are given there must be 2 of them, but we have 1: "},
        {I2, v2, Matrix(0, 0), {}, {}, Vector(3), v2,
         "Exception if upper bounds are given there must be 2 of them, but we have 3: "},
    };
    for (const Case& c : cases) {
        Vector x = c.x;
        const std::string text =
            errorOf([&] { LinearQuadraticProgramming::solveNeu(x, c.C, c.d, c.A, c.b, c.xl, c.xu, 0, 1e-10); });
        EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
    }
}

TEST(LinearQuadraticProgrammingKernel, ResultCodesActiveSetAndShift) {
    using Zureduzad::Numerics::Optimization::ql0002_;
    // minimise 1/2 |x|^2 - 4 x0 - 4 x1 with x0 <= 1 (row) and x1 <= 2 (upper bound)
    const double a[2] = {-1.0, 0.0};  // one row, column-major with leading dimension 1
    const double b[1] = {-1.0};       // -x0 >= -1
    const double grad[2] = {-4.0, -4.0}, xl[2] = {-10.0, -10.0}, xu[2] = {10.0, 2.0};
    double g[4] = {1.0, 0.0, 0.0, 1.0};
    std::vector<double> w(100);
    std::int32_t iact[3] = {0, 0, 0}, nact = -1, info = -1;
    double x[2] = {0.0, 0.0}, shift = -1.0;
    ql0002_(2, 1, 0, 1, 3, 5, 2, true, a, b, grad, g, xl, xu, x, nact, iact, 40 * 3, 1e-12, shift, info, w.data());
    EXPECT_EQ(info, 0);
    EXPECT_NEAR(x[0], 1.0, 1e-14);
    EXPECT_NEAR(x[1], 2.0, 1e-14);
    EXPECT_EQ(nact, 2);
    EXPECT_EQ(std::set<std::int32_t>(iact, iact + 2), (std::set<std::int32_t>{1, 1 + 2 + 2}));
    EXPECT_EQ(shift, 0.0);
    EXPECT_EQ(g[0], 1.0);

    // one iteration cannot add both constraints
    x[0] = x[1] = 7.0;
    ql0002_(2, 1, 0, 1, 3, 5, 2, true, a, b, grad, g, xl, xu, x, nact, iact, 1, 1e-12, shift, info, w.data());
    EXPECT_EQ(info, 1);
    EXPECT_EQ(x[0], 7.0);

    // a zero diagonal is shifted; the caller's matrix keeps its diagonal
    double flat[4] = {0.0, 0.0, 0.0, 1.0};
    ql0002_(2, 1, 0, 1, 3, 5, 2, true, a, b, grad, flat, xl, xu, x, nact, iact, 120, 1e-8, shift, info, w.data());
    EXPECT_EQ(info, 0);
    EXPECT_GE(shift, 2e-8);
    EXPECT_EQ(flat[0], 0.0);
}

TEST(LinearQuadraticProgrammingSolve, KernelAndDualActiveSetAgreeAtCalibrationSize) {
    std::mt19937 rng(99);
    for (int trial = 0; trial < 5; ++trial) {
        const std::size_t n = 30 + 5 * trial;
        RandomProblem p = randomProblem(rng, n, n / 2, 0);
        Vector kernel(n, 0.0), dual(n, 0.0);
        ASSERT_EQ(LinearQuadraticProgramming::solve(kernel, p.C, p.d, p.A, p.b, p.xl, p.xu, 0, 1e-12), 0);
        LinearQuadraticProgramming::solveNeu(dual, p.C, p.d, p.A, p.b, p.xl, p.xu, 0, 1e-10);
        for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(kernel[j], dual[j], 1e-8) << "trial " << trial;
        // feasibility of the rows and the bounds
        for (std::size_t r = 0; r < p.A.size1(); ++r) {
            double v = p.b[r];
            for (std::size_t c = 0; c < n; ++c) v += p.A(r, c) * kernel[c];
            EXPECT_GE(v, -1e-9);
        }
        for (std::size_t j = 0; j < n; ++j) {
            EXPECT_GE(kernel[j], p.xl[j] - 1e-12);
            EXPECT_LE(kernel[j], p.xu[j] + 1e-12);
        }
    }
}

TEST(LinearQuadraticProgrammingQuadprog, FailedAdditionWithEveryConstraintActive) {
    // The second bound is numerically dependent on the first in the metric of
    // G (its transformed normal is below rounding of the first one's), so its
    // full step fails to enter while both constraints are in the active set.
    // The solve keeps the restored point with that constraint still violated.
    Matrix G = rows({{1e-34, 0}, {0, 1}});
    Vector g0{0, 0}, x;
    const double f = LinearQuadraticProgramming::solve_quadprog(G, g0, Matrix(0, 2), {}, identity(2),
                                                                {-1e5, -1e5}, x);
    EXPECT_TRUE(std::isfinite(f));
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 1e5, 1e-6);
    EXPECT_EQ(x[1], 0.0);
}

}  // namespace LinearQuadraticProgrammingTestUnit
}  // namespace
