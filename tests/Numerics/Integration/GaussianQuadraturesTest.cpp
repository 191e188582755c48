#include <cmath>

#include <boost/math/constants/constants.hpp>
#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Integration/GaussianQuadratures.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace GaussianQuadraturesTestUnit {

using namespace Zureduzad::Numerics;

namespace {

const double kPi = boost::math::constants::pi<double>();

// x^k as a function object.
struct Power {
    int k;
    double operator()(double x) const { return std::pow(x, k); }
};

double factorial(int k) { return k <= 1 ? 1.0 : k * factorial(k - 1); }

}  // namespace

TEST(OrthogonalPolynomial, RecurrenceAndLogGamma) {
    const GaussLaguerrePolynomial laguerre(0.0);
    for (double x : {-1.0, 0.0, 0.5, 3.0}) EXPECT_DOUBLE_EQ(laguerre.value(2, x), x * x - 4 * x + 2);
    EXPECT_EQ(laguerre.value(0, 7.0), 1.0);
    EXPECT_EQ(laguerre.mu_0(), 1.0);
    EXPECT_DOUBLE_EQ(laguerre.weightedValue(1, 4.0), 3.0 * std::exp(-2.0));
    EXPECT_EQ(laguerre.logGamma(1.0), 0.0);
    EXPECT_NEAR(laguerre.logGamma(0.5), std::log(std::sqrt(kPi)), 1e-13 * std::log(std::sqrt(kPi)));
    for (double x : {0.1, 2.5, 10.0, 55.5}) EXPECT_NEAR(laguerre.logGamma(x), std::lgamma(x), 1e-9) << x;
    EXPECT_RAISES(laguerre.logGamma(0.0), "Assertion failed Positive argument required");

    // Legendre monic p_2 = x^2 - 1/3; Hermite monic p_3 = x^3 - 1.5 x.
    const GaussLegendrePolynomial legendre;
    EXPECT_NEAR(legendre.value(2, 0.4), 0.16 - 1.0 / 3.0, 1e-15);
    const GaussHermitePolynomial hermite(0.0);
    EXPECT_NEAR(hermite.value(3, 1.2), 1.728 - 1.8, 1e-15);

    const GaussChebyshevPolynomial chebyshev;
    EXPECT_EQ(chebyshev.beta(1), 0.5);
    EXPECT_EQ(chebyshev.beta(2), 0.25);
    EXPECT_EQ(chebyshev.beta(7), 0.25);
    EXPECT_EQ(GaussJacobiPolynomial(0.3, -0.3).alpha(0), -0.3);
    EXPECT_EQ(GaussJacobiPolynomial(0.3, 0.5).beta(0), 0.0);
    EXPECT_RAISES(legendre.beta(0), "Assertion failed can't compute b_k for jacobi integration\n");
}

TEST(OrthogonalPolynomial, ConstructorBounds) {
    EXPECT_RAISES(GaussLaguerrePolynomial(-1.0), "Assertion failed s must be bigger than -1");
    EXPECT_RAISES(GaussHermitePolynomial(-0.5), "Assertion failed mu must be bigger than -0.5");
    EXPECT_RAISES(GaussJacobiPolynomial(-1.5, -0.6), "Assertion failed alpha+beta must be bigger than -2");
    EXPECT_RAISES(GaussGegenbauerPolynomial(-0.5), "Assertion failed alpha+beta must be bigger than -2");
    EXPECT_RAISES(GaussJacobiPolynomial(-1.0, 0.5), "Assertion failed alpha must be bigger than -1");
    EXPECT_RAISES(GaussJacobiPolynomial(0.5, -1.0), "Assertion failed beta  must be bigger than -1");
}

TEST(GaussianQuadrature, SmallRules) {
    const GaussianQuadrature two(2, GaussLegendrePolynomial());
    ASSERT_EQ(two.order(), 2u);
    EXPECT_NEAR(two.nodes()[0], 1 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(two.nodes()[1], -1 / std::sqrt(3.0), 1e-15);
    const double mu0 = GaussLegendrePolynomial().mu_0();
    EXPECT_NEAR(two.weights()[0], mu0 / 2, 1e-15);
    EXPECT_NEAR(two.weights()[1], mu0 / 2, 1e-15);
    EXPECT_NEAR(mu0, 2.0, 1e-9);

    const GaussianQuadrature one(1, GaussLaguerrePolynomial(0));
    EXPECT_EQ(one.nodes()[0], 1.0);
    EXPECT_NEAR(one.weights()[0], std::exp(1.0), 1e-15);
    // A negative recurrence coefficient gives a NaN in the Jacobi matrix: the
    // decomposition stops instead of sweeping for ever.
    struct Broken : GaussLaguerrePolynomial {
        double beta(std::size_t) const override { return -1.0; }
    };
    EXPECT_RAISES(GaussianQuadrature(4, Broken()),
                  "Exception TqrEigenDecomposition: non-finite value in the matrix after 0 sweeps");
    EXPECT_RAISES(GaussianQuadrature(0, GaussLaguerrePolynomial(0)),
                  "Assertion failed GaussianQuadrature: the order must be at least 1");
}

TEST(GaussianQuadrature, ApplicationSumsFromTheSmallestNode) {
    const GaussianQuadrature rule(3, GaussLegendrePolynomial());
    std::vector<double> visited;
    rule([&visited](double x) {
        visited.push_back(x);
        return 1.0;
    });
    ASSERT_EQ(visited.size(), 3u);
    EXPECT_LT(visited[0], visited[1]);
    EXPECT_LT(visited[1], visited[2]);
}

// An n-point Gauss rule integrates every polynomial of degree up to 2n - 1
// exactly: checked against the moments of each weight.
TEST(GaussianQuadrature, ExactForPolynomialsOfDegreeBelowTwoN) {
    const int n = 6;
    const GaussianQuadrature laguerre(n, GaussLaguerrePolynomial(0.0));
    const GaussianQuadrature laguerreS(n, GaussLaguerrePolynomial(1.5));
    const GaussianQuadrature hermite(n, GaussHermitePolynomial(0.0));
    const GaussianQuadrature legendre(n, GaussLegendrePolynomial());
    const GaussianQuadrature chebyshev(n, GaussChebyshevPolynomial());
    const GaussianQuadrature chebyshev2(n, GaussChebyshev2ndPolynomial());
    const GaussianQuadrature jacobi(n, GaussJacobiPolynomial(1.0, 0.0));
    for (int k = 0; k < 2 * n; ++k) {
        const Power p{k};
        // int_0^inf x^k e^-x dx = k!; the weights carry 1 / w, so integrate f = x^k w.
        EXPECT_NEAR(laguerre([&](double x) { return p(x) * std::exp(-x); }), factorial(k), 1e-8 * factorial(k)) << k;
        EXPECT_NEAR(laguerreS([&](double x) { return p(x) * std::pow(x, 1.5) * std::exp(-x); }),
                    std::tgamma(k + 2.5), 1e-8 * std::tgamma(k + 2.5))
            << k;
        const double hermiteMoment = k % 2 ? 0.0 : std::tgamma((k + 1) / 2.0);
        EXPECT_NEAR(hermite([&](double x) { return p(x) * std::exp(-x * x); }), hermiteMoment, 1e-8) << k;
        const double legendreMoment = k % 2 ? 0.0 : 2.0 / (k + 1);
        EXPECT_NEAR(legendre(p), legendreMoment, 1e-9) << k;
        // int_-1^1 x^k / sqrt(1 - x^2) dx = pi (k-1)!! / k!! for even k.
        double chebyshevMoment = k % 2 ? 0.0 : kPi;
        for (int j = 2; j <= k && k % 2 == 0; j += 2) chebyshevMoment *= (j - 1.0) / j;
        EXPECT_NEAR(chebyshev([&](double x) { return p(x) / std::sqrt(1 - x * x); }), chebyshevMoment, 1e-8) << k;
        // int_-1^1 x^k sqrt(1 - x^2) dx = moment of the first kind / (k + 2).
        EXPECT_NEAR(chebyshev2([&](double x) { return p(x) * std::sqrt(1 - x * x); }),
                    chebyshevMoment / (k + 2), 1e-8)
            << k;
        // int_-1^1 x^k (1 - x) dx
        EXPECT_NEAR(jacobi([&](double x) { return p(x) * (1 - x); }), legendreMoment - (k % 2 ? 2.0 / (k + 2) : 0.0),
                    1e-8)
            << k;
    }
    // Degree 2n is no longer exact.
    EXPECT_GT(std::fabs(legendre(Power{2 * n}) - 2.0 / (2 * n + 1)), 1e-6);
}

TEST(GaussianQuadrature, HestonSizedLaguerreRule) {
    const GaussianQuadrature rule(120, GaussLaguerrePolynomial(0.0));
    ASSERT_EQ(rule.order(), 120u);
    for (Eigen::Index i = 1; i < 120; ++i) EXPECT_GT(rule.nodes()[i - 1], rule.nodes()[i]);
    EXPECT_GT(rule.nodes()[119], 0.0);
    // int_0^inf e^-x cos(x) dx = 1/2; int_0^inf x e^-2x dx = 1/4.
    EXPECT_NEAR(rule([](double x) { return std::exp(-x) * std::cos(x); }), 0.5, 1e-10);
    EXPECT_NEAR(rule([](double x) { return x * std::exp(-2 * x); }), 0.25, 1e-10);
}

TEST(GaussianQuadrature, HyperbolicWeight) {
    // int x^2 / cosh(x) dx = pi^3 / 4 and int x^4 / cosh(x) dx = 5 pi^5 / 16.
    const GaussianQuadrature rule(8, GaussHyperbolicPolynomial());
    const auto withWeight = [](double x, int k) { return std::pow(x, k) / std::cosh(x); };
    EXPECT_NEAR(rule([&](double x) { return withWeight(x, 0); }), kPi, 1e-12);
    EXPECT_NEAR(rule([&](double x) { return withWeight(x, 2); }), std::pow(kPi, 3) / 4, 1e-10);
    EXPECT_NEAR(rule([&](double x) { return withWeight(x, 4); }), 5 * std::pow(kPi, 5) / 16, 1e-8);
}

TEST(TabulatedGaussLegendre, TablesAreTheRoundedGaussLegendreRules) {
    TabulatedGaussLegendre rule(6);
    for (std::size_t order : {6, 7, 12, 20}) {
        rule.order(order);
        ASSERT_EQ(rule.order(), order);
        ASSERT_EQ(rule.tableSize(), (order + 1) / 2);
        for (std::size_t i = 1; i < rule.tableSize(); ++i) EXPECT_LT(rule.nodes()[i - 1], rule.nodes()[i]);
        if (order % 2) {
            EXPECT_EQ(rule.nodes()[0], 0.0);
        }
        // Rounded to 15 decimals, the rule is exact to that precision up to degree 2n - 1.
        for (int k = 0; k < int(2 * order); ++k)
            EXPECT_NEAR(rule(Power{k}), k % 2 ? 0.0 : 2.0 / (k + 1), 1e-14) << order << " " << k;
        // The same nodes and weights as the Golub-Welsch rule (up to the
        // accuracy of its gamma approximation in mu_0).
        const GaussianQuadrature computed(order, GaussLegendrePolynomial());
        for (std::size_t i = 0; i < rule.tableSize(); ++i) {
            const Eigen::Index j = Eigen::Index(rule.tableSize() - 1 - i);  // decreasing order, x >= 0 first
            EXPECT_NEAR(rule.nodes()[i], computed.nodes()[j], 1e-14);
            EXPECT_NEAR(rule.weights()[i], computed.weights()[j], 1e-9);
            EXPECT_EQ(rule.nodes()[i], std::round(rule.nodes()[i] * 1e15) / 1e15);
        }
    }
    rule.order(12);
    EXPECT_RAISES(rule.order(8), "Exception Order 8 not supported");
    EXPECT_EQ(rule.order(), 12u);
    EXPECT_EQ(rule.tableSize(), 6u);
}

}  // namespace GaussianQuadraturesTestUnit
}  // namespace
