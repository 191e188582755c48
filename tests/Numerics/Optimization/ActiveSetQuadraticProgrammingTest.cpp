// The bounded quadratic programme with many inequality rows: closed forms,
// an infeasible programme, and an optimality certificate (KKT) for a
// programme with thousands of rows of which few bind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "Numerics/Optimization/ActiveSetQuadraticProgramming.h"
#include "support/ErrorText.h"

namespace {

using Zureduzad::Numerics::Optimization::ActiveSetQuadraticProgramming;
typedef ActiveSetQuadraticProgramming QP;
using Eigen::MatrixXd;
using Eigen::VectorXd;

const double kInf = std::numeric_limits<double>::infinity();

TEST(ActiveSetQuadraticProgramming, ClosedForms) {
    // Separable cases: the minimiser of h x^2 / 2 + c x clipped to the box;
    // and the projection of -c onto one half-space a x + b >= 0 when the
    // point -c violates it: x = -c + (-(a.(-c)) - b) a / |a|^2.
    struct Case {
        const char* name;
        VectorXd h, c, lower, upper;
        MatrixXd A;
        VectorXd b;
        VectorXd expected;
    };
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

// An ill-conditioned programme (eigenvalues from 1 to 1e-9) with 4000 random
// rows, the box [0, 1.5] and a minimum outside both: the answer must satisfy
// the KKT conditions to rounding, checked here from the answer alone: the
// bounds and rows hold, and the gradient is a non-negative combination of
// the normals of the binding constraints.
TEST(ActiveSetQuadraticProgramming, ManyRowsMeetTheOptimalityConditions) {
    std::mt19937 engine(11);
    std::normal_distribution<double> normal;
    const int n = 60, rows = 4000;
    MatrixXd Q = MatrixXd::NullaryExpr(n, n, [&]() { return normal(engine); });
    Q = Eigen::HouseholderQR<MatrixXd>(Q).householderQ();
    VectorXd spectrum(n);
    for (int i = 0; i < n; ++i) spectrum(i) = std::pow(10.0, -9.0 * i / (n - 1));
    const MatrixXd H = Q * spectrum.asDiagonal() * Q.transpose();
    const VectorXd c = VectorXd::NullaryExpr(n, [&]() { return normal(engine); });
    MatrixXd A = MatrixXd::NullaryExpr(rows, n, [&]() { return normal(engine); });
    VectorXd b = VectorXd::NullaryExpr(rows, [&]() { return 3.0 + std::fabs(normal(engine)); });
    VectorXd x;
    const QP::Report report =
        QP::solve(x, H, c, VectorXd::Zero(n), VectorXd::Constant(n, 1.5), QP::denseRows(A, b), 1e-12);
    ASSERT_EQ(report.status, QP::SOLVED);
    EXPECT_GT(report.activeRows, 0u);
    EXPECT_GT(report.activeBounds, 0u);
    EXPECT_LT(report.workingRows, static_cast<std::size_t>(rows) / 4);  // the rows were screened
    EXPECT_LT(report.boundProjection, 1e-10);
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
    EXPECT_LT((N * multipliers - gradient).norm(), 1e-9 * (1.0 + gradient.norm()));
    EXPECT_GE(multipliers.minCoeff(), -1e-9);
}

}  // namespace
