#include "Numerics/Integration/GaussianOrthogonalPolynomial.h"

#include <boost/math/constants/constants.hpp>

namespace Zureduzad {
namespace Numerics {

double GaussianOrthogonalPolynomial::value(std::size_t n, double x) const {
    if (n == 0) return 1.0;
    double previous = 1.0;
    double current = x - alpha(0);
    for (std::size_t k = 2; k <= n; ++k) {
        const double next = (x - alpha(k - 1)) * current - previous * beta(k - 1);
        previous = current;
        current = next;
    }
    return current;
}

double GaussianOrthogonalPolynomial::weightedValue(std::size_t n, double x) const {
    const double weight = w(x);
    return value(n, x) * std::sqrt(weight);
}

GaussLaguerrePolynomial::GaussLaguerrePolynomial(double s) : s_(s) {
    ZUR_ASSERT(s > -1.0, "s must be bigger than -1");
}

double GaussLaguerrePolynomial::mu_0() const { return std::exp(logGamma(1.0 + s_)); }
double GaussLaguerrePolynomial::alpha(std::size_t k) const { return double(2 * k + 1) + s_; }
double GaussLaguerrePolynomial::beta(std::size_t k) const { return k == 0 ? 0.0 : double(k) * (s_ + double(k)); }
double GaussLaguerrePolynomial::w(double x) const { return std::pow(x, s_) * std::exp(-x); }

GaussHermitePolynomial::GaussHermitePolynomial(double mu) : mu_(mu) {
    ZUR_ASSERT(mu > -0.5, "mu must be bigger than -0.5");
}

double GaussHermitePolynomial::mu_0() const { return std::exp(logGamma(0.5 + mu_)); }
double GaussHermitePolynomial::alpha(std::size_t) const { return 0.0; }
double GaussHermitePolynomial::beta(std::size_t k) const {
    if (k == 0) return 0.0;
    return k % 2 == 1 ? 0.5 * double(k) + mu_ : 0.5 * double(k);
}
double GaussHermitePolynomial::w(double x) const { return std::pow(std::fabs(x), 2.0 * mu_) * std::exp(-x * x); }

GaussJacobiPolynomial::GaussJacobiPolynomial(double alpha, double beta) : alpha_(alpha), beta_(beta) {
    ZUR_ASSERT(alpha + beta > -2.0, "alpha+beta must be bigger than -2");
    ZUR_ASSERT(alpha > -1.0, "alpha must be bigger than -1");
    ZUR_ASSERT(beta > -1.0, "beta  must be bigger than -1");
}

double GaussJacobiPolynomial::mu_0() const {
    return std::pow(2.0, alpha_ + beta_ + 1.0) *
           std::exp(logGamma(1.0 + alpha_) + logGamma(1.0 + beta_) - logGamma(alpha_ + beta_ + 2.0));
}

double GaussJacobiPolynomial::alpha(std::size_t k) const {
    const double t = 2.0 * double(k) + alpha_ + beta_;
    const double denominator = (2.0 + t) * t;
    const double numerator = beta_ * beta_ - alpha_ * alpha_;
    if (denominator != 0.0) return numerator / denominator;
    if (numerator != 0.0) ZUR_THROW("can't compute a_k for jacobi integration\n");
    const double d2 = 2.0 * (1.0 + t);
    ZUR_ASSERT(d2 != 0.0, "can't compute a_k for jacobi integration\n");
    return 2.0 * beta_ / d2;
}

double GaussJacobiPolynomial::beta(std::size_t k) const {
    const double kk = double(k);
    const double t = alpha_ + 2.0 * kk + beta_;
    const double numerator = ((4.0 * kk * (kk + alpha_)) * (kk + beta_)) * (kk + alpha_ + beta_);
    const double denominator = (t * t - 1.0) * (t * t);
    if (denominator != 0.0) return numerator / denominator;
    if (numerator != 0.0) ZUR_THROW("can't compute b_k for jacobi integration\n");
    const double d2 = (2.0 * t - 1.0) * 2.0 * t;
    ZUR_ASSERT(d2 != 0.0, "can't compute b_k for jacobi integration\n");
    return (4.0 * kk * (kk + beta_)) * (2.0 * kk + 2.0 * alpha_ + beta_) / d2;
}

double GaussJacobiPolynomial::w(double x) const { return std::pow(1.0 - x, alpha_) * std::pow(1.0 + x, beta_); }

double GaussHyperbolicPolynomial::mu_0() const { return boost::math::constants::pi<double>(); }
double GaussHyperbolicPolynomial::alpha(std::size_t) const { return 0.0; }
// Recurrence coefficients of the weight 1/cosh(x): pi^2 k^2 / 4.
double GaussHyperbolicPolynomial::beta(std::size_t k) const {
    const double pi = boost::math::constants::pi<double>();
    return k == 0 ? pi : pi * pi * double(k) * double(k) / 4.0;
}
double GaussHyperbolicPolynomial::w(double x) const { return 1.0 / std::cosh(x); }

}  // namespace Numerics
}  // namespace Zureduzad
