// The bounded quadratic programme with many inequality rows: closed forms,
// an infeasible programme, an optimality certificate (KKT) for a programme
// with thousands of rows of which few bind, and small random programmes
// (rank-deficient Hessians, dependent and degenerate rows, infeasible ones)
// against an enumeration of their active sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "Numerics/Optimization/ActiveSetQuadraticProgramming.h"
#include "support/ErrorText.h"

namespace {
namespace ActiveSetQuadraticProgrammingTestUnit {

using Zureduzad::Numerics::Optimization::ActiveSetQuadraticProgramming;
typedef ActiveSetQuadraticProgramming QP;
using Eigen::MatrixXd;
using Eigen::VectorXd;

const double kInf = std::numeric_limits<double>::infinity();

// A programme with the diagonal Hessian diag(h) and its answer.
struct Case {
    const char* name;
    VectorXd h, c, lower, upper;
    MatrixXd A;
    VectorXd b;
    VectorXd expected;
    bool unbounded = false;  // expected is then the ray
};

TEST(ActiveSetQuadraticProgramming, ClosedForms) {
    // Separable cases: the minimiser of h x^2 / 2 + c x clipped to the box;
    // and the projection of -c onto one half-space a x + b >= 0 when the
    // point -c violates it: x = -c + (-(a.(-c)) - b) a / |a|^2.
    std::vector<Case> cases;
    cases.push_back({"interior", VectorXd::Constant(3, 2.0), (VectorXd(3) << 1.0, -1.0, 0.5).finished(),
                     VectorXd::Constant(3, -kInf), VectorXd::Constant(3, kInf), MatrixXd(0, 3), VectorXd(0),
                     (VectorXd(3) << -0.5, 0.5, -0.25).finished()});
    cases.push_back({"bounds", (VectorXd(3) << 1.0, 4.0, 1e-9).finished(), (VectorXd(3) << -3.0, 4.0, 1.0).finished(),
                     VectorXd::Zero(3), VectorXd::Constant(3, 1.5), MatrixXd(0, 3), VectorXd(0),
                     (VectorXd(3) << 1.5, 0.0, 0.0).finished()});
    {
        const VectorXd c = (VectorXd(2) << 1.0, 2.0).finished();  // unconstrained minimum (-1, -2)
        const VectorXd a = (VectorXd(2) << 1.0, 1.0).finished();
        const double b = 1.0;  // x0 + x1 + 1 >= 0 is violated by 2 at (-1, -2)
        const VectorXd expected = -c + (-(a.dot(-c)) - b) / a.squaredNorm() * a;
        cases.push_back({"one row", VectorXd::Ones(2), c, VectorXd::Constant(2, -kInf), VectorXd::Constant(2, kInf),
                         a.transpose(), VectorXd::Constant(1, b), expected});
        // A row that does not bind leaves the unconstrained minimum.
        cases.push_back({"slack row", VectorXd::Ones(2), c, VectorXd::Constant(2, -kInf),
                         VectorXd::Constant(2, kInf), a.transpose(), VectorXd::Constant(1, 10.0), -c});
    }
    for (const Case& cs : cases) {
        const MatrixXd H = cs.h.asDiagonal();
        VectorXd x;
        const QP::Report report = QP::solve(x, H, cs.c, cs.lower, cs.upper, QP::denseRows(cs.A, cs.b));
        EXPECT_EQ(report.status, QP::SOLVED) << cs.name;
        ASSERT_EQ(x.size(), cs.expected.size()) << cs.name;
        for (Eigen::Index i = 0; i < x.size(); ++i) EXPECT_NEAR(x(i), cs.expected(i), 1e-13) << cs.name << " " << i;
    }
}

TEST(ActiveSetQuadraticProgramming, InfeasibleProgrammesAndBadInput) {
    // x0 + x1 >= 3 with both in [0, 1]: short by 1.
    VectorXd x = VectorXd::Constant(2, 7.0);
    const QP::Report report = QP::solve(x, MatrixXd::Identity(2, 2), VectorXd::Zero(2), VectorXd::Zero(2),
                                        VectorXd::Ones(2), QP::denseRows(MatrixXd::Ones(1, 2), VectorXd::Constant(1, -3.0)));
    EXPECT_EQ(report.status, QP::INFEASIBLE);
    EXPECT_GT(report.infeasibility, 0.0);
    EXPECT_EQ(x, VectorXd::Constant(2, 7.0));
    // Every unknown fixed (lower = upper) where a row needs them to move.
    {
        VectorXd fixed = VectorXd::Constant(3, 7.0);
        const MatrixXd A = (MatrixXd(2, 3) << 1.0, 1.0, 0.0, 1.0, -2.0, 1.0).finished();
        const QP::Report none = QP::solve(fixed, MatrixXd::Identity(3, 3), VectorXd::Ones(3), VectorXd::Zero(3),
                                          VectorXd::Zero(3), QP::denseRows(A, (VectorXd(2) << -1.0, 0.0).finished()));
        EXPECT_EQ(none.status, QP::INFEASIBLE);
        EXPECT_NEAR(none.infeasibility, 1.0, 1e-12);
        EXPECT_EQ(fixed, VectorXd::Constant(3, 7.0));
    }
    EXPECT_STREQ(QP::statusName(QP::INFEASIBLE), "infeasible");
    EXPECT_STREQ(QP::statusName(QP::SOLVED), "solved");

    const QP::Rows none;
    EXPECT_RAISES_STARTING(QP::solve(x, MatrixXd::Identity(2, 3), VectorXd::Zero(2), VectorXd::Zero(2),
                                     VectorXd::Ones(2), none),
                           "Exception Error: the Hessian is 2 x 3, not square");
    EXPECT_RAISES_STARTING(QP::solve(x, MatrixXd::Identity(2, 2), VectorXd::Zero(2), VectorXd::Ones(2),
                                     VectorXd::Zero(2), none),
                           "Exception Error: the bounds of unknown 0 are [1, 0]");
    EXPECT_RAISES_STARTING(QP::solve(x, -MatrixXd::Identity(2, 2), VectorXd::Zero(2), VectorXd::Zero(2),
                                     VectorXd::Ones(2), none),
                           "Exception Error: the Hessian of the quadratic programme is not positive semidefinite");
    MatrixXd nan = MatrixXd::Identity(2, 2);
    nan(0, 1) = std::nan("");
    EXPECT_RAISES_STARTING(QP::solve(x, nan, VectorXd::Zero(2), VectorXd::Zero(2), VectorXd::Ones(2), none),
                           "Exception Error: the Hessian or the linear term holds a value that is not finite");
}

// Ill-conditioned programmes (eigenvalues from 1 to 1e-9; or half of them 0,
// a rank-deficient Hessian, with the size of an unknown taken from its
// scale) with 4000 random rows, the box [0, 1.5] and a minimum outside both:
// the answer must satisfy the KKT conditions to rounding, checked here from
// the answer alone: the bounds and rows hold, and the gradient is a
// non-negative combination of the normals of the binding constraints.
TEST(ActiveSetQuadraticProgramming, ManyRowsMeetTheOptimalityConditions) {
    for (const bool rankDeficient : {false, true}) {
        std::mt19937 engine(rankDeficient ? 12 : 11);
        std::normal_distribution<double> normal;
        const int n = 60, rows = 4000;
        MatrixXd Q = MatrixXd::NullaryExpr(n, n, [&]() { return normal(engine); });
        Q = Eigen::HouseholderQR<MatrixXd>(Q).householderQ();
        VectorXd spectrum(n);
        for (int i = 0; i < n; ++i)
            spectrum(i) = rankDeficient ? (i < n / 2 ? 1.0 + i : 0.0) : std::pow(10.0, -9.0 * i / (n - 1));
        const MatrixXd H = Q * spectrum.asDiagonal() * Q.transpose();
        const VectorXd c = VectorXd::NullaryExpr(n, [&]() { return normal(engine); });
        MatrixXd A = MatrixXd::NullaryExpr(rows, n, [&]() { return normal(engine); });
        VectorXd b = VectorXd::NullaryExpr(rows, [&]() { return 3.0 + std::fabs(normal(engine)); });
        VectorXd x;
        const QP::Report report =
            QP::solve(x, H, c, VectorXd::Zero(n), VectorXd::Constant(n, 1.5), QP::denseRows(A, b), 1e-12);
        ASSERT_EQ(report.status, QP::SOLVED) << rankDeficient;
        EXPECT_GT(report.activeRows, 0u);
        EXPECT_GT(report.activeBounds, 0u);
        EXPECT_LT(report.workingRows, static_cast<std::size_t>(rows) / 4);  // the rows were screened
        EXPECT_LT(report.boundProjection, 1e-10);
        EXPECT_GE(report.smallestMultiplier, -1e-10);
        for (int i = 0; i < n; ++i) {
            EXPECT_GE(x(i), 0.0);
            EXPECT_LE(x(i), 1.5);
        }
        const VectorXd values = A * x + b;
        EXPECT_GE(values.minCoeff(), -1e-11);
        // Binding constraints and the multipliers that make the gradient vanish.
        std::vector<VectorXd> normals;
        for (int i = 0; i < n; ++i) {
            if (x(i) <= 1e-12) normals.push_back(VectorXd::Unit(n, i));
            if (x(i) >= 1.5 - 1e-12) normals.push_back(-VectorXd::Unit(n, i));
        }
        for (int r = 0; r < rows; ++r)
            if (values(r) <= 1e-9) normals.push_back(A.row(r).transpose());
        MatrixXd N(n, static_cast<Eigen::Index>(normals.size()));
        for (std::size_t k = 0; k < normals.size(); ++k) N.col(static_cast<Eigen::Index>(k)) = normals[k];
        const VectorXd gradient = H * x + c;
        const VectorXd multipliers = N.colPivHouseholderQr().solve(gradient);
        EXPECT_LT((N * multipliers - gradient).norm(), 1e-9 * (1.0 + gradient.norm())) << rankDeficient;
        EXPECT_GE(multipliers.minCoeff(), -1e-9) << rankDeficient;
    }
}

// The optimum of a small programme by enumeration: every subset of the
// constraints (bounds and rows, each read n'x >= e) taken as equations gives
// the KKT system [H -N; N' 0] [x; mu] = [-c; e]; its least-norm solution, when
// consistent and feasible, is a candidate, and the best candidate is the
// optimum. With all unknowns boxed the optimal set has a vertex, whose
// active constraints fix x uniquely, so the enumeration finds the optimum
// also for a singular H. Returns false when no subset gives a feasible
// point (an infeasible programme).
struct EnumeratedOptimum {
    bool feasible = false;
    double objective = 0.0;
    VectorXd x;
};

EnumeratedOptimum enumerateActiveSets(const MatrixXd& H, const VectorXd& c, const VectorXd& lower,
                                      const VectorXd& upper, const MatrixXd& A, const VectorXd& b) {
    const int n = static_cast<int>(H.rows());
    std::vector<VectorXd> normals;
    std::vector<double> targets;
    for (int i = 0; i < n; ++i) {
        if (std::isfinite(lower(i))) normals.push_back(VectorXd::Unit(n, i)), targets.push_back(lower(i));
        if (std::isfinite(upper(i))) normals.push_back(-VectorXd::Unit(n, i)), targets.push_back(-upper(i));
    }
    for (int r = 0; r < A.rows(); ++r) normals.push_back(A.row(r).transpose()), targets.push_back(-b(r));
    const int m = static_cast<int>(normals.size());
    EnumeratedOptimum best;
    for (long mask = 0; mask < (1L << m); ++mask) {
        std::vector<int> set;
        for (int k = 0; k < m; ++k)
            if (mask & (1L << k)) set.push_back(k);
        const int s = static_cast<int>(set.size());
        MatrixXd K = MatrixXd::Zero(n + s, n + s);
        VectorXd rhs(n + s);
        K.topLeftCorner(n, n) = H;
        rhs.head(n) = -c;
        for (int k = 0; k < s; ++k) {
            K.block(0, n + k, n, 1) = -normals[static_cast<std::size_t>(set[static_cast<std::size_t>(k)])];
            K.block(n + k, 0, 1, n) = normals[static_cast<std::size_t>(set[static_cast<std::size_t>(k)])].transpose();
            rhs(n + k) = targets[static_cast<std::size_t>(set[static_cast<std::size_t>(k)])];
        }
        const VectorXd solution = K.completeOrthogonalDecomposition().solve(rhs);
        if ((K * solution - rhs).norm() > 1e-9 * (1.0 + rhs.norm())) continue;
        const VectorXd x = solution.head(n);
        bool feasible = true;
        for (int k = 0; k < m && feasible; ++k)
            feasible = normals[static_cast<std::size_t>(k)].dot(x) - targets[static_cast<std::size_t>(k)] >= -1e-9;
        if (!feasible) continue;
        const double objective = 0.5 * x.dot(H * x) + c.dot(x);
        if (!best.feasible || objective < best.objective) {
            best.feasible = true;
            best.objective = objective;
            best.x = x;
        }
    }
    return best;
}

// A session solves again as rows are added, from the last solution: each
// solve agrees with a solve of all its rows from the start (the Hessian is
// definite, so the minimiser is unique), and rows that do not extend the
// last ones are refused.
TEST(ActiveSetQuadraticProgramming, ASessionGoesOnAsRowsAreAdded) {
    std::mt19937 engine(21);
    std::normal_distribution<double> normal;
    const int n = 40, rows = 3000;
    const MatrixXd M = MatrixXd::NullaryExpr(n, n, [&]() { return normal(engine); });
    const MatrixXd H = M * M.transpose() / n + 0.1 * MatrixXd::Identity(n, n);
    const VectorXd c = VectorXd::NullaryExpr(n, [&]() { return 3.0 * normal(engine); });
    const MatrixXd A = MatrixXd::NullaryExpr(rows, n, [&]() { return normal(engine); });
    // Ever tighter rows: the later ones bind where the first did not.
    VectorXd b(rows);
    for (int r = 0; r < rows; ++r) b(r) = (r < 1000 ? 4.0 : 0.5) + 0.1 * std::fabs(normal(engine));
    const VectorXd lower = VectorXd::Constant(n, -2.0), upper = VectorXd::Constant(n, 2.0);
    QP::Session session(H, c, lower, upper, 1e-12);
    std::size_t lastActive = 0;
    for (const int count : {1000, 1010, 1200, 3000}) {
        const MatrixXd Ak = A.topRows(count);
        const VectorXd bk = b.head(count);
        VectorXd warm, cold;
        const QP::Report report = session.solve(warm, QP::denseRows(Ak, bk));
        ASSERT_EQ(QP::solve(cold, H, c, lower, upper, QP::denseRows(Ak, bk)).status, QP::SOLVED) << count;
        ASSERT_EQ(report.status, QP::SOLVED) << count;
        EXPECT_LT((warm - cold).lpNorm<Eigen::Infinity>(), 1e-9) << count;
        EXPECT_GE((Ak * warm + bk).minCoeff(), -1e-11) << count;
        lastActive = report.activeRows;
    }
    EXPECT_GT(lastActive, 0u);
    VectorXd x;
    EXPECT_RAISES(session.solve(x, QP::denseRows(A.topRows(5), b.head(5))),
                  "Exception Error: 5 rows cannot extend the 3000 rows solved before");
}

// The shape of the local-correlation programme: more unknowns than the row
// blocks in which a dropped constraint's rotations pass over the factors,
// a Hessian with flat directions, and sparse rows in clusters of nearly
// parallel ones, added round by round as a session goes on. Each continued
// solve (whose dual steps drop constraints deep in the active set, and
// which passes over the cached rows many times as the point travels) agrees
// with a solve of its rows from the start and meets the rows.
struct ClusterProgramme {
    MatrixXd H, A;
    VectorXd c, b, lower, upper;
};

ClusterProgramme clusterProgramme() {
    std::mt19937 engine(33);
    std::normal_distribution<double> normal;
    std::uniform_int_distribution<int> start(0, 150 - 12);
    const int n = 150, clusters = 200, perCluster = 10, rows = clusters * perCluster;
    MatrixXd Q = MatrixXd::NullaryExpr(n, n, [&]() { return normal(engine); });
    Q = Eigen::HouseholderQR<MatrixXd>(Q).householderQ();
    VectorXd spectrum(n);
    for (int i = 0; i < n; ++i) spectrum(i) = std::pow(10.0, -4.0 * i / (n - 1));
    ClusterProgramme p;
    p.H = Q * spectrum.asDiagonal() * Q.transpose();
    p.c = VectorXd::NullaryExpr(n, [&]() { return 3.0 * normal(engine); });
    p.A = MatrixXd::Zero(rows, n);
    p.b.resize(rows);
    for (int k = 0; k < clusters; ++k) {
        const int from = start(engine);
        VectorXd centre = VectorXd::Zero(n);
        for (int j = from; j < from + 12; ++j) centre(j) = normal(engine);
        for (int e = 0; e < perCluster; ++e) {
            const int r = e * clusters + k;  // each round takes some of every cluster
            for (int j = from; j < from + 12; ++j) p.A(r, j) = centre(j) + 0.05 * normal(engine);
            p.b(r) = 0.5 + 0.1 * std::fabs(normal(engine));
        }
    }
    p.lower = VectorXd::Constant(n, -3.0);
    p.upper = VectorXd::Constant(n, 3.0);
    return p;
}

TEST(ActiveSetQuadraticProgramming, ASessionOverClustersOfNearlyParallelSparseRowsAgreesWithColdSolves) {
    const ClusterProgramme p = clusterProgramme();
    const MatrixXd &H = p.H, &A = p.A;
    const VectorXd &c = p.c, &b = p.b, &lower = p.lower, &upper = p.upper;
    QP::Session session(H, c, lower, upper, 1e-12);
    for (const int count : {400, 800, 1400, 2000}) {
        const MatrixXd Ak = A.topRows(count);
        const VectorXd bk = b.head(count);
        VectorXd warm, cold;
        const QP::Report report = session.solve(warm, QP::denseRows(Ak, bk));
        const QP::Report coldReport = QP::solve(cold, H, c, lower, upper, QP::denseRows(Ak, bk));
        ASSERT_EQ(coldReport.status, QP::SOLVED) << count;
        ASSERT_EQ(report.status, QP::SOLVED) << count;
        EXPECT_LT((warm - cold).lpNorm<Eigen::Infinity>(), 1e-8) << count;
        EXPECT_GE((Ak * warm + bk).minCoeff(), -1e-11) << count;
        EXPECT_GT(report.activeRows, 20u) << count;
        // Constraints left the active set on the way.
        EXPECT_GT(coldReport.iterations, coldReport.activeRows + coldReport.activeBounds + 20) << count;
    }
}

// Rows with their norms and the values of some rows: the evaluations look
// again only at rows that may have turned violated, and a session over them
// finds the very points it finds evaluating every row, round by round;
// norms that do not fit the rows are refused.
TEST(ActiveSetQuadraticProgramming, RowsEvaluatedInPartAsTheyMayTurnViolatedGiveTheSamePoints) {
    const ClusterProgramme p = clusterProgramme();
    QP::Session whole(p.H, p.c, p.lower, p.upper, 1e-12), inPart(p.H, p.c, p.lower, p.upper, 1e-12);
    std::size_t evaluated = 0, rowsOfAllPasses = 0;
    for (const int count : {400, 800, 1400, 2000}) {
        const MatrixXd Ak = p.A.topRows(count);
        const VectorXd bk = p.b.head(count);
        QP::Rows rows = QP::denseRows(Ak, bk);
        rows.norms.resize(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r) rows.norms[static_cast<std::size_t>(r)] = Ak.row(r).norm();
        rows.someValues = [&](const VectorXd& x, const std::vector<std::size_t>& which, VectorXd& values) {
            for (std::size_t r : which) {
                const Eigen::Index k = static_cast<Eigen::Index>(r);
                values(k) = Ak.row(k).dot(x) + bk(k);
            }
            evaluated += which.size();
        };
        VectorXd x, y;
        const QP::Report wholeReport = whole.solve(x, QP::denseRows(Ak, bk));
        const QP::Report report = inPart.solve(y, rows);
        ASSERT_EQ(report.status, QP::SOLVED) << count;
        EXPECT_EQ(x, y) << count;
        EXPECT_EQ(report.iterations, wholeReport.iterations) << count;
        EXPECT_EQ(report.passes, wholeReport.passes) << count;
        EXPECT_GE((Ak * y + bk).minCoeff(), -1e-11) << count;
        rowsOfAllPasses += report.passes * static_cast<std::size_t>(count);
    }
    EXPECT_LT(evaluated, rowsOfAllPasses);
    QP::Rows wrong = QP::denseRows(p.A.topRows(3), p.b.head(3));
    wrong.norms = {1.0, 1.0};
    VectorXd x;
    EXPECT_RAISES(QP::solve(x, p.H, p.c, p.lower, p.upper, wrong),
                  "Exception Error: #row norms 2 for 3 rows, which need the values of some rows beside");
}

TEST(ActiveSetQuadraticProgramming, AgreesWithAnEnumerationOfActiveSets) {
    std::mt19937 engine(2024);
    std::normal_distribution<double> normal;
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    enum Hessian { DEFINITE, RANK_DEFICIENT, DIAGONAL_WITH_ZEROS, ZERO };
    int infeasible = 0, solved = 0, rowsBinding = 0;
    for (int problem = 0; problem < 240; ++problem) {
        const int n = 2 + problem % 3;
        const Hessian kind = static_cast<Hessian>((problem / 3) % 4);
        MatrixXd H(n, n);
        if (kind == DEFINITE) {
            const MatrixXd M = MatrixXd::NullaryExpr(n, n, [&]() { return normal(engine); });
            H = M * M.transpose() + 0.01 * MatrixXd::Identity(n, n);
        } else if (kind == RANK_DEFICIENT) {
            const MatrixXd M = MatrixXd::NullaryExpr(n, n - 1, [&]() { return normal(engine); });
            H = M * M.transpose();
        } else if (kind == DIAGONAL_WITH_ZEROS) {
            H = MatrixXd::Zero(n, n);
            H(0, 0) = 1.0 + std::fabs(normal(engine));
        } else {
            H = MatrixXd::Zero(n, n);
        }
        const VectorXd c = 3.0 * VectorXd::NullaryExpr(n, [&]() { return normal(engine); });
        // The box, one side open now and then for a definite Hessian.
        VectorXd lower = VectorXd::NullaryExpr(n, [&]() { return -1.0 - std::fabs(normal(engine)); });
        VectorXd upper = VectorXd::NullaryExpr(n, [&]() { return 1.0 + std::fabs(normal(engine)); });
        if (kind == DEFINITE && problem % 5 == 0) lower(0) = -kInf;
        if (kind == DEFINITE && problem % 7 == 0) upper(n - 1) = kInf;
        if (problem % 11 == 0) upper(1) = lower(1);  // a fixed unknown
        // Rows through a point of the box (so feasible), some through it
        // exactly (degenerate), a duplicate, a sum of two rows, and now and
        // then a row no point of the box meets.
        const VectorXd inside = VectorXd::NullaryExpr(n, [&]() { return 0.5 * normal(engine); })
                                    .cwiseMax(lower)
                                    .cwiseMin(upper);
        const int rows = problem % 4 + (problem % 6 == 0 ? 2 : 0);
        MatrixXd A(rows, n);
        VectorXd b(rows);
        for (int r = 0; r < rows; ++r) {
            if (r >= 2 && pick(engine) % 3 == 0) {
                A.row(r) = A.row(r - 1);  // duplicate
                b(r) = b(r - 1);
            } else if (r >= 2 && pick(engine) % 2 == 0) {
                A.row(r) = A.row(r - 1) + A.row(r - 2);  // dependent
                b(r) = b(r - 1) + b(r - 2);
            } else {
                A.row(r) = VectorXd::NullaryExpr(n, [&]() { return normal(engine); }).transpose();
                b(r) = -A.row(r).dot(inside) + (pick(engine) % 3 == 0 ? 0.0 : 0.3 * std::fabs(normal(engine)));
            }
        }
        const bool impossible = rows > 0 && problem % 13 == 0;
        if (impossible) {
            // a_0 x + b_0 >= 0 asks more than the box can give.
            double most = 0.0;
            for (int i = 0; i < n; ++i) most += std::max(A(0, i) * lower(i), A(0, i) * upper(i));
            if (!std::isfinite(most)) continue;
            b(0) = -most - 0.5;
        }
        const EnumeratedOptimum expected = enumerateActiveSets(H, c, lower, upper, A, b);
        const std::string name = "problem " + std::to_string(problem);
        VectorXd x = VectorXd::Constant(n, 9.0);
        const QP::Report report = QP::solve(x, H, c, lower, upper, QP::denseRows(A, b), 1e-12);
        if (!expected.feasible) {
            ++infeasible;
            EXPECT_EQ(report.status, QP::INFEASIBLE) << name;
            EXPECT_GT(report.infeasibility, 1e-3) << name;
            EXPECT_EQ(x, VectorXd::Constant(n, 9.0)) << name;
            continue;
        }
        ++solved;
        ASSERT_EQ(report.status, QP::SOLVED) << name << " infeasibility " << report.infeasibility << " iterations " << report.iterations << " kind " << kind << " rows " << rows << "\n" << A << "\n" << b.transpose() << "\n" << lower.transpose() << "\n" << upper.transpose() << "\nc " << c.transpose() << "\nexpected " << expected.x.transpose();
        for (int i = 0; i < n; ++i) {
            EXPECT_GE(x(i), lower(i)) << name;
            EXPECT_LE(x(i), upper(i)) << name;
        }
        if (rows > 0) {
            const VectorXd values = A * x + b;
            const double size = 1.0 + A.cwiseAbs().rowwise().sum().maxCoeff() * 3.0 + b.cwiseAbs().maxCoeff();
            EXPECT_GE(values.minCoeff(), -1e-12 * size) << name;
            if (values.minCoeff() < 1e-9 * size) ++rowsBinding;
        }
        const double objective = 0.5 * x.dot(H * x) + c.dot(x);
        EXPECT_NEAR(objective, expected.objective, 1e-10 * (1.0 + std::fabs(expected.objective))) << name;
        if (kind == DEFINITE) {
            EXPECT_LT((x - expected.x).lpNorm<Eigen::Infinity>(), 1e-8) << name << "\n" << x.transpose() << "\n"
                                                                        << expected.x.transpose();
        }
    }
    // The draws cover every case.
    EXPECT_GT(infeasible, 5);
    EXPECT_GT(solved, 150);
    EXPECT_GT(rowsBinding, 30);
}

// A feasible programme built around a chosen minimiser x*: a semidefinite
// Hessian of rank n/2 to n - 1 (or none: a linear programme), bounds of
// which some bind at x* (fixed unknowns among them) and some are infinite
// (not for a linear programme, which keeps its box), and
// rows through x* that repeat, negate (an equal pair, that is an equation),
// add up or cancel (a row equal to minus the sum of two others: three rows
// that hold only as equations) rows through x*, with rows that x* meets with
// room to spare. The linear term is chosen so that the gradient at x* is a
// non-negative combination of the binding normals (some with multiplier 0, a
// degenerate vertex): x* is a minimiser by the KKT conditions, so the
// optimum is its objective. Each row and its offset are finally multiplied
// by 10^u, u uniform in [-spread, spread].
struct BuiltProgramme {
    MatrixXd H, A;
    VectorXd c, lower, upper, b, minimiser;
    double optimum = 0.0;
};

BuiltProgramme degenerateProgramme(std::mt19937& engine, int n, int rows, double spread, bool linear) {
    std::normal_distribution<double> normal;
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    std::uniform_real_distribution<double> uniform(-spread, spread);
    BuiltProgramme p;
    const int rank = linear ? 0 : n / 2 + pick(engine) % (n - n / 2);
    const MatrixXd M = MatrixXd::NullaryExpr(n, rank, [&]() { return normal(engine); });
    p.H = M * M.transpose();
    const VectorXd x = VectorXd::NullaryExpr(n, [&]() { return normal(engine); });
    VectorXd gradient = VectorXd::Zero(n);  // sum of multiplier times normal
    const auto multiplier = [&]() { return pick(engine) % 4 == 0 ? 0.0 : std::fabs(normal(engine)); };
    p.lower.resize(n);
    p.upper.resize(n);
    for (int i = 0; i < n; ++i) {
        p.lower(i) = x(i) - 1.0 - std::fabs(normal(engine));
        p.upper(i) = x(i) + 1.0 + std::fabs(normal(engine));
        switch (pick(engine) % 6) {
            case 0: p.lower(i) = x(i), gradient(i) += multiplier(); break;
            case 1: p.upper(i) = x(i), gradient(i) -= multiplier(); break;
            case 2: p.lower(i) = p.upper(i) = x(i), gradient(i) += normal(engine); break;
            case 3: p.lower(i) = linear ? p.lower(i) : -kInf; break;
            case 4: p.upper(i) = linear ? p.upper(i) : kInf; break;
            default: break;
        }
    }
    p.A.resize(rows, n);
    p.b.resize(rows);
    std::vector<int> through;  // the rows through x*
    for (int r = 0; r < rows; ++r) {
        // 0 fresh through x*, 1 fresh with room, 2 a repeat, 3 a negation,
        // 4 a sum, 5 minus a sum.
        const int kind = through.size() < 2 ? pick(engine) % 2 : pick(engine) % 6;
        const int i = through.empty() ? 0 : through[static_cast<std::size_t>(pick(engine)) % through.size()];
        const int j = through.empty() ? 0 : through[static_cast<std::size_t>(pick(engine)) % through.size()];
        if (kind <= 1) p.A.row(r) = VectorXd::NullaryExpr(n, [&]() { return normal(engine); }).transpose();
        else if (kind == 2) p.A.row(r) = p.A.row(i);
        else if (kind == 3) p.A.row(r) = -p.A.row(i);
        else if (kind == 4) p.A.row(r) = p.A.row(i) + 0.5 * p.A.row(j);
        else p.A.row(r) = -(p.A.row(i) + p.A.row(j));
        p.b(r) = -p.A.row(r).dot(x);
        if (kind == 1) {
            p.b(r) += 0.2 + std::fabs(normal(engine));
        } else {
            through.push_back(r);
            gradient += multiplier() * p.A.row(r).transpose();
        }
    }
    p.c = gradient - p.H * x;
    p.minimiser = x;
    p.optimum = 0.5 * x.dot(p.H * x) + p.c.dot(x);
    for (int r = 0; r < rows; ++r) {
        const double factor = std::pow(10.0, uniform(engine));
        p.A.row(r) *= factor;
        p.b(r) *= factor;
    }
    return p;
}

// Checks a SOLVED answer of a built programme: the bounds hold, each row to
// 1e-12 of its size (its norm, or its offset when larger), and the
// objective is the optimum.
void expectOptimal(const BuiltProgramme& p, const QP::Report& report, const VectorXd& x, const std::string& name) {
    ASSERT_EQ(report.status, QP::SOLVED) << name << ": " << QP::statusName(report.status) << ", infeasibility "
                                         << report.infeasibility << ", row violation " << report.rowViolation << " after "
                                         << report.iterations << " dual steps";
    ASSERT_EQ(x.size(), p.H.rows()) << name;
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        EXPECT_GE(x(i), p.lower(i)) << name;
        EXPECT_LE(x(i), p.upper(i)) << name;
    }
    for (Eigen::Index r = 0; r < p.A.rows(); ++r) {
        const double size = std::max({p.A.row(r).norm(), std::fabs(p.b(r)), 1e-300});
        EXPECT_GE((p.A.row(r).dot(x) + p.b(r)) / size, -1e-12) << name << " row " << r;
    }
    const double objective = 0.5 * x.dot(p.H * x) + p.c.dot(x);
    const double size = 1.0 + std::fabs(p.optimum) + p.c.cwiseAbs().dot(p.minimiser.cwiseAbs());
    EXPECT_NEAR(objective, p.optimum, 1e-10 * size) << name;
}

TEST(ActiveSetQuadraticProgramming, DegenerateProgrammesSolveToTheirOptimum) {
    // n from 10 to 25 and 5 to 29 rows; every other programme with rows of
    // sizes from 10^-6 to 10^6, every third a linear programme.
    std::mt19937 engine(52);
    for (int problem = 0; problem < 240; ++problem) {
        const int n = 10 + problem % 16, rows = 5 + (problem * 7) % 25;
        const BuiltProgramme p = degenerateProgramme(engine, n, rows, problem % 2 ? 6.0 : 0.0, problem % 3 == 0);
        VectorXd x;
        const QP::Report report = QP::solve(x, p.H, p.c, p.lower, p.upper, QP::denseRows(p.A, p.b), 1e-12);
        expectOptimal(p, report, x,
                      "programme " + std::to_string(problem) + " (n " + std::to_string(n) + ", rows " +
                          std::to_string(rows) + ")");
    }
}

// A semidefinite programme is unbounded exactly when a direction of zero
// curvature along which the objective falls is allowed by every bound and
// row: then the status says so, with that ray and the objective's rate along
// it (both found here by hand); when a row or a bound, however far, blocks
// every such ray, the minimum is found.
TEST(ActiveSetQuadraticProgramming, UnboundedProgrammesAreReportedWithTheirRay) {
    const VectorXd free2 = VectorXd::Constant(2, -kInf), open2 = VectorXd::Constant(2, kInf);
    std::vector<Case> cases;
    // No Hessian, no bounds, no rows: the ray is -c scaled to largest entry 1
    // and the rate c'ray = -|c|^2 / |c|_inf.
    cases.push_back({"zero Hessian", VectorXd::Zero(3), (VectorXd(3) << 1.0, -2.0, 0.5).finished(),
                     VectorXd::Constant(3, -kInf), VectorXd::Constant(3, kInf), MatrixXd(0, 3), VectorXd(0),
                     (VectorXd(3) << -0.5, 1.0, -0.25).finished(), true});
    // h = (1, 0), c = (-1, 1): x0 = 1 and x1 falls for ever; the row
    // x0 - x1 >= -5 does not stop it.
    const VectorXd h = (VectorXd(2) << 1.0, 0.0).finished(), c = (VectorXd(2) << -1.0, 1.0).finished();
    cases.push_back({"row along the ray", h, c, free2, open2, (MatrixXd(1, 2) << 1.0, -1.0).finished(),
                     VectorXd::Constant(1, 5.0), (VectorXd(2) << 0.0, -1.0).finished(), true});
    // The row x1 >= -10^6, or the bound x1 >= -10^12, stops it.
    cases.push_back({"row across the ray", h, c, free2, open2, (MatrixXd(1, 2) << 0.0, 1.0).finished(),
                     VectorXd::Constant(1, 1e6), (VectorXd(2) << 1.0, -1e6).finished(), false});
    cases.push_back({"far bound", h, c, (VectorXd(2) << -kInf, -1e12).finished(), open2, MatrixXd(0, 2), VectorXd(0),
                     (VectorXd(2) << 1.0, -1e12).finished(), false});
    // A linear programme over the cone x0 >= 0, x0 + x1 >= 0: c = (0.5, 1)
    // falls along (1, -1), which the cone allows.
    const MatrixXd cone = (MatrixXd(1, 2) << 1.0, 1.0).finished();
    cases.push_back({"cone", VectorXd::Zero(2), (VectorXd(2) << 0.5, 1.0).finished(),
                     (VectorXd(2) << 0.0, -kInf).finished(), open2, cone, VectorXd::Zero(1),
                     (VectorXd(2) << 1.0, -1.0).finished(), true});
    // c = (1, 0.5) rises along every direction of the cone: the minimum 0
    // at the origin.
    cases.push_back({"bounded cone", VectorXd::Zero(2), (VectorXd(2) << 1.0, 0.5).finished(),
                     (VectorXd(2) << 0.0, -kInf).finished(), open2, cone, VectorXd::Zero(1), VectorXd::Zero(2), false});
    for (const Case& cs : cases) {
        const MatrixXd H = cs.h.asDiagonal();
        VectorXd x = VectorXd::Constant(cs.c.size(), 7.0);
        const QP::Report report = QP::solve(x, H, cs.c, cs.lower, cs.upper, QP::denseRows(cs.A, cs.b));
        if (cs.unbounded) {
            ASSERT_EQ(report.status, QP::UNBOUNDED) << cs.name << ": " << QP::statusName(report.status);
            EXPECT_EQ(x, VectorXd::Constant(cs.c.size(), 7.0)) << cs.name;
            ASSERT_EQ(report.ray.size(), cs.expected.size()) << cs.name;
            EXPECT_LT((report.ray - cs.expected).lpNorm<Eigen::Infinity>(), 1e-12)
                << cs.name << ": " << report.ray.transpose();
            EXPECT_NEAR(report.descent, cs.c.dot(cs.expected), 1e-12) << cs.name;
        } else {
            ASSERT_EQ(report.status, QP::SOLVED) << cs.name << ": " << QP::statusName(report.status);
            const double size = std::max(1.0, cs.expected.lpNorm<Eigen::Infinity>());
            EXPECT_LT((x - cs.expected).lpNorm<Eigen::Infinity>(), 1e-12 * size) << cs.name << ": " << x.transpose();
        }
    }
    EXPECT_STREQ(QP::statusName(QP::UNBOUNDED), "unbounded");
}

// Infeasibility needs a certificate beyond the tolerances: the equal pair
// x0 + x1 >= 1 and x0 + x1 <= 1 - gap (multiplied by 10^6 and 10^-6, with a
// semidefinite Hessian) is infeasible by gap relative to the rows' size,
// which the report gives; a gap within the tolerance counts as met.
TEST(ActiveSetQuadraticProgramming, InfeasibilityNeedsACertificateBeyondTheTolerance) {
    const MatrixXd H = (MatrixXd(3, 3) << 1.0, 1.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0).finished();
    const VectorXd c = (VectorXd(3) << 1.0, -1.0, 0.5).finished();
    const VectorXd lower = VectorXd::Constant(3, -2.0), upper = VectorXd::Constant(3, 2.0);
    for (const double gap : {1e-8, 1e-10, 1e-14, 0.0}) {
        MatrixXd A = (MatrixXd(2, 3) << 1.0, 1.0, 0.0, -1.0, -1.0, 0.0).finished();
        VectorXd b = (VectorXd(2) << -1.0, 1.0 - gap).finished();
        A.row(0) *= 1e6, b(0) *= 1e6;
        A.row(1) *= 1e-6, b(1) *= 1e-6;
        VectorXd x = VectorXd::Constant(3, 7.0);
        const QP::Report report = QP::solve(x, H, c, lower, upper, QP::denseRows(A, b), 1e-12);
        const std::string name = "gap " + std::to_string(gap);
        if (gap > 1e-12 * std::sqrt(2.0)) {
            ASSERT_EQ(report.status, QP::INFEASIBLE) << name << ": " << QP::statusName(report.status);
            EXPECT_NEAR(report.infeasibility, gap / std::sqrt(2.0), 1e-3 * gap) << name;
            EXPECT_EQ(x, VectorXd::Constant(3, 7.0)) << name;
        } else {
            ASSERT_EQ(report.status, QP::SOLVED) << name << ": " << QP::statusName(report.status);
            // On the line x0 + x1 = 1 the objective is 1/2 + x0 - x1 + x2 / 2:
            // x0 = -1, x1 = 2 (the bound), x2 = -2.
            EXPECT_LT((x - (VectorXd(3) << -1.0, 2.0, -2.0).finished()).lpNorm<Eigen::Infinity>(), 1e-10) << name;
        }
    }
}

}  // namespace ActiveSetQuadraticProgrammingTestUnit
}  // namespace
