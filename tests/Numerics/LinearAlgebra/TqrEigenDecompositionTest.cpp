#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/LinearAlgebra/TqrEigenDecomposition.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace TqrEigenDecompositionTestUnit {

using Zureduzad::Numerics::TqrEigenDecomposition;

namespace {

Eigen::VectorXd vec(std::initializer_list<double> values) {
    Eigen::VectorXd v(Eigen::Index(values.size()));
    Eigen::Index i = 0;
    for (double x : values) v[i++] = x;
    return v;
}

// The dense symmetric tridiagonal matrix.
Eigen::MatrixXd dense(const Eigen::VectorXd& d, const Eigen::VectorXd& e) {
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(d.size(), d.size());
    for (Eigen::Index i = 0; i < d.size(); ++i) A(i, i) = d[i];
    for (Eigen::Index i = 0; i < e.size(); ++i) A(i + 1, i) = A(i, i + 1) = e[i];
    return A;
}

const TqrEigenDecomposition::ShiftStrategy kStrategies[] = {TqrEigenDecomposition::Unshifted,
                                                            TqrEigenDecomposition::OverRelaxedShift,
                                                            TqrEigenDecomposition::NearestEigenValueShift};

}  // namespace

TEST(TqrEigenDecomposition, ReconstructsWithEveryShift) {
    const Eigen::Index n = 15;
    Eigen::VectorXd d(n), e(n - 1);
    for (Eigen::Index i = 0; i < n; ++i) d[i] = std::sin(1.0 + 2.0 * i);
    for (Eigen::Index i = 0; i < n - 1; ++i) e[i] = 0.5 + std::cos(double(i)) * 0.3;
    const Eigen::MatrixXd A = dense(d, e);
    Eigen::VectorXd reference;
    for (auto strategy : kStrategies) {
        const TqrEigenDecomposition tqr(d, e, TqrEigenDecomposition::AllEigenVectors, strategy);
        const Eigen::MatrixXd& V = tqr.eigenvectors();
        const Eigen::VectorXd& lambda = tqr.eigenvalues();
        EXPECT_LT((V * lambda.asDiagonal() * V.transpose() - A).cwiseAbs().maxCoeff(), 1e-13);
        EXPECT_LT((V.transpose() * V - Eigen::MatrixXd::Identity(n, n)).cwiseAbs().maxCoeff(), 1e-13);
        for (Eigen::Index i = 0; i < n; ++i) {
            EXPECT_GE(V(0, i), 0.0);
            if (i > 0) {
                EXPECT_GE(lambda[i - 1], lambda[i]);
            }
        }
        if (reference.size() == 0) reference = lambda;
        EXPECT_LT((lambda - reference).cwiseAbs().maxCoeff(), 1e-13);
        EXPECT_GT(tqr.iterations(), 0);

        const TqrEigenDecomposition first(d, e, TqrEigenDecomposition::FirstRowEigenVectors, strategy);
        ASSERT_EQ(first.eigenvectors().rows(), 1);
        EXPECT_LT((first.eigenvectors().row(0) - V.row(0)).cwiseAbs().maxCoeff(), 1e-13);
        const TqrEigenDecomposition none(d, e, TqrEigenDecomposition::NoEigenVectors, strategy);
        EXPECT_EQ(none.eigenvectors().rows(), 0);
        EXPECT_LT((none.eigenvalues() - reference).cwiseAbs().maxCoeff(), 1e-13);
    }
}

TEST(TqrEigenDecomposition, SmallCases) {
    const TqrEigenDecomposition single(vec({4.0}), Eigen::VectorXd(0), TqrEigenDecomposition::FirstRowEigenVectors,
                                       TqrEigenDecomposition::OverRelaxedShift);
    EXPECT_EQ(single.eigenvalues()[0], 4.0);
    EXPECT_EQ(single.eigenvectors()(0, 0), 1.0);
    EXPECT_EQ(single.iterations(), 0);

    const TqrEigenDecomposition diagonal(vec({1, 3, 2}), vec({0, 0}));
    EXPECT_EQ(diagonal.iterations(), 0);
    EXPECT_EQ(diagonal.eigenvalues(), vec({3, 2, 1}));
    Eigen::MatrixXd expected(3, 3);
    expected << 0, 0, 1, 1, 0, 0, 0, 1, 0;
    EXPECT_EQ(diagonal.eigenvectors(), expected);

    const TqrEigenDecomposition two(vec({2, 2}), vec({1}), TqrEigenDecomposition::FirstRowEigenVectors,
                                    TqrEigenDecomposition::OverRelaxedShift);
    EXPECT_NEAR(two.eigenvalues()[0], 3.0, 1e-15);
    EXPECT_NEAR(two.eigenvalues()[1], 1.0, 1e-15);
    EXPECT_NEAR(two.eigenvectors()(0, 0), 1 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(two.eigenvectors()(0, 1), 1 / std::sqrt(2.0), 1e-15);
}

TEST(TqrEigenDecomposition, Errors) {
    EXPECT_RAISES(TqrEigenDecomposition(vec({1, 2, 3}), vec({1, 2, 3})), "Assertion failed Wrong dimensions");
    EXPECT_RAISES(TqrEigenDecomposition(vec({1, 2, 3}), vec({1})), "Assertion failed Wrong dimensions");
    EXPECT_RAISES(TqrEigenDecomposition(vec({1, 2}), vec({1}), static_cast<TqrEigenDecomposition::EigenVectorCalculation>(3)),
                  "Assertion failed TqrEigenDecomposition: unknown eigenvector calculation 3");
    EXPECT_RAISES(TqrEigenDecomposition(vec({1, 2}), vec({1}), TqrEigenDecomposition::AllEigenVectors,
                                        static_cast<TqrEigenDecomposition::ShiftStrategy>(-1)),
                  "Assertion failed TqrEigenDecomposition: unknown shift strategy -1");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto strategy : kStrategies) {
        EXPECT_RAISES(TqrEigenDecomposition(vec({1, nan, 3}), vec({1, 1}), TqrEigenDecomposition::AllEigenVectors,
                                            strategy),
                      "Exception TqrEigenDecomposition: non-finite value in the matrix after 1 sweeps");
        EXPECT_RAISES(TqrEigenDecomposition(vec({1, 2, 3}), vec({nan, 1}), TqrEigenDecomposition::NoEigenVectors,
                                            strategy),
                      "Exception TqrEigenDecomposition: non-finite value in the matrix after 1 sweeps");
        EXPECT_RAISES(TqrEigenDecomposition(vec({1, 2, 3}), vec({1, std::numeric_limits<double>::infinity()}),
                                            TqrEigenDecomposition::NoEigenVectors, strategy),
                      "Exception TqrEigenDecomposition: non-finite value in the matrix after 0 sweeps");
    }
}

// Wilkinson's matrices W(2m+1)+ (diagonal |m - i|, off-diagonal 1) have
// pairs of eigenvalues that agree to many digits; the largest pair of W21+
// differs by about 1e-14. A shift taken from a cancelling expansion of
// (d[k] - d[k-1])^2 stalls on such a pair.
TEST(TqrEigenDecomposition, CloseEigenvaluePairsConverge) {
    const struct {
        int m;
        TqrEigenDecomposition::ShiftStrategy strategy;
    } cases[] = {{10, TqrEigenDecomposition::NearestEigenValueShift},
                 {20, TqrEigenDecomposition::NearestEigenValueShift},
                 {20, TqrEigenDecomposition::OverRelaxedShift},
                 {50, TqrEigenDecomposition::NearestEigenValueShift},
                 {50, TqrEigenDecomposition::OverRelaxedShift}};
    for (const auto& c : cases) {
        const Eigen::Index n = 2 * c.m + 1;
        Eigen::VectorXd d(n), e = Eigen::VectorXd::Ones(n - 1);
        for (Eigen::Index i = 0; i < n; ++i) d[i] = std::fabs(double(c.m - i));
        const TqrEigenDecomposition tqr(d, e, TqrEigenDecomposition::AllEigenVectors, c.strategy);
        const Eigen::MatrixXd& V = tqr.eigenvectors();
        const Eigen::VectorXd& lambda = tqr.eigenvalues();
        EXPECT_LT((V * lambda.asDiagonal() * V.transpose() - dense(d, e)).cwiseAbs().maxCoeff(), 1e-12) << n;
        EXPECT_LT((V.transpose() * V - Eigen::MatrixXd::Identity(n, n)).cwiseAbs().maxCoeff(), 1e-12) << n;
        EXPECT_NEAR(lambda.sum(), double(c.m * (c.m + 1)), 1e-11) << n;  // the trace
        // The largest pair lies within (m, m + 1) and is nearly degenerate.
        EXPECT_GT(lambda[0], c.m);
        EXPECT_LT(lambda[0], c.m + 1);
        EXPECT_LT(lambda[0] - lambda[1], 1e-6) << n;
    }
    // W21+'s largest eigenvalue, as published by Wilkinson: 10.746194182903.
    Eigen::VectorXd d(21), e = Eigen::VectorXd::Ones(20);
    for (Eigen::Index i = 0; i < 21; ++i) d[i] = std::fabs(double(10 - i));
    const TqrEigenDecomposition w21(d, e, TqrEigenDecomposition::NoEigenVectors,
                                    TqrEigenDecomposition::NearestEigenValueShift);
    EXPECT_NEAR(w21.eigenvalues()[0], 10.746194182903, 1e-11);
    EXPECT_NEAR(w21.eigenvalues()[1], 10.746194182903, 1e-11);
}

}  // namespace TqrEigenDecompositionTestUnit
}  // namespace
