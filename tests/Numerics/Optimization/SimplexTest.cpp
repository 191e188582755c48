#include <gtest/gtest.h>

#include <random>

#include <Eigen/Dense>

#include "Numerics/Optimization/Simplex.h"
#include "Numerics/Optimization/OptimizationTestSupport.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SimplexTestUnit {

using Zureduzad::Numerics::Optimization::Simplex;
typedef Simplex::Matrix Matrix;
typedef Simplex::Vector Vector;

using TessrinTest::rows;

namespace {

const Matrix none(0, 0);

struct Problem {
    Vector c;
    Matrix A1;
    Vector b1;
    Matrix A2;
    Vector b2;
    Matrix A3;
    Vector b3;
};

// Best vertex by enumeration: every choice of N tight constraints among the
// rows and x >= 0 is solved, kept when feasible, and the largest objective
// wins. Returns false when no vertex is feasible.
bool bestVertex(const Problem& p, double& best) {
    const std::size_t N = p.c.size();
    std::vector<Eigen::VectorXd> normals;
    std::vector<double> rhs;
    std::vector<int> kind;  // 1 <=, 2 >=, 3 =, 0 x >= 0
    const auto add = [&](const Matrix& A, const Vector& b, int k) {
        for (std::size_t i = 0; i < A.size1(); ++i) {
            Eigen::VectorXd a(N);
            for (std::size_t j = 0; j < N; ++j) a[j] = A(i, j);
            normals.push_back(a);
            rhs.push_back(b[i]);
            kind.push_back(k);
        }
    };
    add(p.A1, p.b1, 1);
    add(p.A2, p.b2, 2);
    add(p.A3, p.b3, 3);
    for (std::size_t j = 0; j < N; ++j) {
        normals.push_back(Eigen::VectorXd::Unit(N, j));
        rhs.push_back(0.0);
        kind.push_back(0);
    }
    const std::size_t total = normals.size();
    bool found = false;
    std::vector<bool> pick(total, false);
    std::fill(pick.begin(), pick.begin() + N, true);
    do {
        Eigen::MatrixXd M(N, N);
        Eigen::VectorXd r(N);
        std::size_t row = 0;
        for (std::size_t k = 0; k < total; ++k)
            if (pick[k]) {
                M.row(row) = normals[k].transpose();
                r[row++] = rhs[k];
            }
        Eigen::FullPivLU<Eigen::MatrixXd> lu(M);
        if (lu.rank() < static_cast<long>(N)) continue;
        const Eigen::VectorXd x = lu.solve(r);
        bool feasible = true;
        for (std::size_t k = 0; k < total && feasible; ++k) {
            const double v = normals[k].dot(x);
            if (kind[k] == 1) feasible = v <= rhs[k] + 1e-9;
            if (kind[k] == 2 || kind[k] == 0) feasible = v >= rhs[k] - 1e-9;
            if (kind[k] == 3) feasible = std::fabs(v - rhs[k]) <= 1e-9;
        }
        if (!feasible) continue;
        double value = 0.0;
        for (std::size_t j = 0; j < N; ++j) value += p.c[j] * x[j];
        if (!found || value > best) best = value;
        found = true;
    } while (std::prev_permutation(pick.begin(), pick.end()));
    return found;
}

void run(const Problem& p, Vector& x, Simplex::Info& info, double eps = 1e-9) {
    Simplex::solve(p.c, p.A1, p.b1, p.A2, p.b2, p.A3, p.b3, x, info, eps);
}

}  // namespace

TEST(Simplex, SmallProgrammesWithKnownOutcomes) {
    struct Case {
        const char* name;
        Problem p;
        Simplex::Info info;
        Vector x;
        double eps;
    };
    const Case cases[] = {
        {"bounded above", {{1}, rows({{1}}), {3}, none, {}, none, {}}, Simplex::OPTIMAL, {3}, 1e-9},
        {"unbounded", {{1, 0}, rows({{1, -1}}), {1}, none, {}, none, {}}, Simplex::UNBOUNDED, {0, 0}, 1e-9},
        {"infeasible", {{1}, rows({{1}}), {1}, rows({{1}}), {2}, none, {}}, Simplex::INFEASIBLE, {0}, 1e-9},
        {"equality tie", {{1, 1}, none, {}, none, {}, rows({{1, 1}}), {1}}, Simplex::OPTIMAL, {1, 0}, 1e-9},
        {"two rows", {{1, 1}, rows({{1, 2}, {3, 1}}), {4, 6}, none, {}, none, {}}, Simplex::OPTIMAL, {1.6, 1.2}, 1e-9},
        {"minimise", {{-1, -1}, none, {}, rows({{1, 1}}), {2}, none, {}}, Simplex::OPTIMAL, {2, 0}, 1e-9},
        {"identical rows", {{1}, rows({{1}, {1}}), {1, 1}, none, {}, none, {}}, Simplex::OPTIMAL, {1}, 1e-9},
        {"no rows", {{1}, none, {}, none, {}, none, {}}, Simplex::OPTIMAL, {0}, 1e-9},
        {"coefficient equal to eps", {{1e-9}, rows({{1}}), {1}, none, {}, none, {}}, Simplex::OPTIMAL, {1}, 1e-9},
    };
    for (const Case& c : cases) {
        Vector x{7, 7, 7};
        Simplex::Info info = Simplex::MAX_ITERATIONS;
        run(c.p, x, info, c.eps);
        EXPECT_EQ(info, c.info) << c.name;
        ASSERT_EQ(x.size(), c.x.size()) << c.name;
        for (std::size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], c.x[j], 1e-12) << c.name;
    }
}

TEST(Simplex, NegativeRightHandSideRaises) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    for (double bad : {-1.0, std::nan("")}) {
        Vector x{5, 5, 5};
        Simplex::Info info = Simplex::UNBOUNDED;
        try {
            run({{1, 2}, rows({{1, 1}}), {bad}, none, {}, none, {}}, x, info);
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Assertion failed input tableau contains negative values: Simplex.cpp, (",
                                                  0),
                      0u)
                << e.what();
        }
        EXPECT_EQ(x, (Vector{0, 0}));
        EXPECT_EQ(info, Simplex::UNBOUNDED);
    }
}

TEST(Simplex, BlocksThatDoNotFitAreRejected) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const std::string columns =
        "Assertion failed number of columns of the constraint blocks must equal dimension of c: ";
    const std::string sides =
        "Assertion failed number of rows of the constraint blocks must equal the dimensions of their right-hand "
        "sides: ";
    struct Case {
        const char* name;
        Problem p;
        const std::string& text;
    };
    const Case cases[] = {
        {"row of another width", {{1, 2}, rows({{1, 1, 1}}), {1}, none, {}, none, {}}, columns},
        // no rows, but more columns than c: the pivoting would read beyond the tableau
        {"rowless block wider than c", {{1}, Matrix(0, 4), {}, none, {}, none, {}}, columns},
        {"rowless wide block beside rows", {{1, 1}, Matrix(0, 3), {}, rows({{1, 1}}), {1}, none, {}}, columns},
        // a narrower one would hide the last variable from the pivoting
        {"rowless narrow block beside rows", {{1, 1}, Matrix(0, 1), {}, none, {}, rows({{1, 2}}), {4}}, columns},
        {"right-hand side missing", {{1}, rows({{1}}), {}, none, {}, none, {}}, sides},
    };
    for (const Case& c : cases) {
        Vector x;
        Simplex::Info info = Simplex::UNBOUNDED;
        EXPECT_EQ(TessrinTest::errorOf([&] { run(c.p, x, info); }).rfind(c.text, 0), 0u) << c.name;
        EXPECT_EQ(info, Simplex::UNBOUNDED) << c.name;
    }
    // rowless blocks of c's width or without columns are accepted
    Vector x;
    Simplex::Info info;
    run({{1, 1}, Matrix(0, 2), {}, none, {}, rows({{1, 2}}), {4}}, x, info);
    EXPECT_EQ(info, Simplex::OPTIMAL);
    EXPECT_NEAR(x[0] + x[1], 4.0, 1e-12);
}

TEST(Simplex, AgreesWithVertexEnumerationOnRandomProgrammes) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coefficient(-1.0, 3.0), rhs(0.5, 6.0), objective(-2.0, 3.0);
    int optimal = 0, infeasible = 0;
    for (int trial = 0; trial < 150; ++trial) {
        const std::size_t N = 2 + trial % 3;
        const std::size_t m1 = 1 + trial % 3, m2 = trial % 2, m3 = (trial % 5 == 0) ? 1 : 0;
        Problem p;
        p.c.resize(N);
        for (double& v : p.c) v = objective(rng);
        // the <= block includes a box x_j <= 10 so that every programme is bounded
        p.A1.resize(m1 + N, N);
        p.b1.resize(m1 + N);
        for (std::size_t i = 0; i < m1 + N; ++i) {
            for (std::size_t j = 0; j < N; ++j) p.A1(i, j) = i < m1 ? coefficient(rng) : (i - m1 == j ? 1.0 : 0.0);
            p.b1[i] = i < m1 ? rhs(rng) : 10.0;
        }
        p.A2.resize(m2, N);
        p.b2.resize(m2);
        for (std::size_t i = 0; i < m2; ++i) {
            for (std::size_t j = 0; j < N; ++j) p.A2(i, j) = coefficient(rng);
            p.b2[i] = rhs(rng);
        }
        p.A3.resize(m3, N);
        p.b3.resize(m3);
        for (std::size_t i = 0; i < m3; ++i) {
            for (std::size_t j = 0; j < N; ++j) p.A3(i, j) = std::fabs(coefficient(rng)) + 0.1;
            p.b3[i] = rhs(rng);
        }
        double best = 0.0;
        const bool feasible = bestVertex(p, best);
        Vector x;
        Simplex::Info info;
        run(p, x, info);
        if (!feasible) {
            EXPECT_EQ(info, Simplex::INFEASIBLE) << "trial " << trial;
            ++infeasible;
            continue;
        }
        ASSERT_EQ(info, Simplex::OPTIMAL) << "trial " << trial;
        ++optimal;
        double value = 0.0;
        for (std::size_t j = 0; j < N; ++j) {
            value += p.c[j] * x[j];
            EXPECT_GE(x[j], -1e-9);
        }
        EXPECT_NEAR(value, best, 1e-8 * (1.0 + std::fabs(best))) << "trial " << trial;
        for (std::size_t i = 0; i < p.A1.size1(); ++i) {
            double v = 0.0;
            for (std::size_t j = 0; j < N; ++j) v += p.A1(i, j) * x[j];
            EXPECT_LE(v, p.b1[i] + 1e-9);
        }
        for (std::size_t i = 0; i < m2; ++i) {
            double v = 0.0;
            for (std::size_t j = 0; j < N; ++j) v += p.A2(i, j) * x[j];
            EXPECT_GE(v, p.b2[i] - 1e-9);
        }
        for (std::size_t i = 0; i < m3; ++i) {
            double v = 0.0;
            for (std::size_t j = 0; j < N; ++j) v += p.A3(i, j) * x[j];
            EXPECT_NEAR(v, p.b3[i], 1e-9);
        }
    }
    EXPECT_GT(optimal, 50);
    EXPECT_GT(infeasible, 0);
}

TEST(Simplex, PivotLimitEndsAnExponentialPivotSequence) {
    // Klee-Minty cube: maximise sum 2^(n-1-j) x_j subject to
    // 2 sum_{j<i} 2^(i-j) x_j + x_i <= 5^(i+1). The largest-coefficient rule
    // visits all 2^n vertices; the optimum is x = (0, ..., 0, 5^n).
    const auto kleeMinty = [](std::size_t n, Vector& x, Simplex::Info& info) {
        Vector c(n), b(n);
        Matrix A(n, n);
        A.clear();
        for (std::size_t i = 0; i < n; ++i) {
            c[i] = std::pow(2.0, static_cast<double>(n - 1 - i));
            b[i] = std::pow(5.0, static_cast<double>(i + 1));
            for (std::size_t j = 0; j < i; ++j) A(i, j) = std::pow(2.0, static_cast<double>(i - j + 1));
            A(i, i) = 1.0;
        }
        Simplex::solve(c, A, b, Matrix(0, 0), {}, Matrix(0, 0), {}, x, info, 1e-9);
    };
    Vector x;
    Simplex::Info info;
    kleeMinty(8, x, info);  // 255 pivots
    ASSERT_EQ(info, Simplex::OPTIMAL);
    EXPECT_NEAR(x[7], std::pow(5.0, 8), 1e-6);
    for (std::size_t j = 0; j < 7; ++j) EXPECT_NEAR(x[j], 0.0, 1e-6);

    kleeMinty(12, x, info);  // 4095 pivots, above the limit for 12 rows and 12 variables
    EXPECT_GT(4095u, Simplex::pivotLimit(12, 12));
    EXPECT_EQ(info, Simplex::MAX_ITERATIONS);
    EXPECT_EQ(x, Vector(12, 0.0));
}

}  // namespace SimplexTestUnit
}  // namespace
