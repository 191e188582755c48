// Families of monic orthogonal polynomials, each described by the integral of
// its weight function mu_0, the coefficients alpha(k) and beta(k) of its
// three-term recurrence and the weight function w(x).
#pragma once

#include <cmath>
#include <cstddef>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {

class GaussianOrthogonalPolynomial {
public:
    virtual ~GaussianOrthogonalPolynomial() = default;

    virtual double mu_0() const = 0;
    virtual double alpha(std::size_t k) const = 0;
    virtual double beta(std::size_t k) const = 0;
    virtual double w(double x) const = 0;

    // The monic polynomial p_n at x.
    double value(std::size_t n, double x) const;
    // value(n, x) * sqrt(w(x)).
    double weightedValue(std::size_t n, double x) const;

    // ln Gamma(x), x > 0, by the six-term Lanczos approximation (gamma = 5).
    double logGamma(double x) const {
        ZUR_ASSERT(x > 0.0, "Positive argument required");
        const double t = x + 5.5;
        const double L = std::log(t);
        double ser = 1.000000000190015 + 76.18009172947146 / (x + 1.0);
        ser += -86.50532032941678 / (x + 2.0);
        ser += 24.01409824083091 / (x + 3.0);
        ser += -1.231739572450155 / (x + 4.0);
        ser += 0.001208650973866179 / (x + 5.0);
        ser += -5.395239384953e-6 / (x + 6.0);
        return std::log(2.5066282746310007 * ser / x) - (t - (x + 0.5) * L);
    }
};

// Weight x^s e^(-x) on (0, inf), s > -1.
class GaussLaguerrePolynomial : public GaussianOrthogonalPolynomial {
public:
    explicit GaussLaguerrePolynomial(double s = 0.0);
    double mu_0() const override;
    double alpha(std::size_t k) const override;
    double beta(std::size_t k) const override;
    double w(double x) const override;

private:
    double s_;
};

// Weight |x|^(2 mu) e^(-x^2) on the real line, mu > -0.5.
class GaussHermitePolynomial : public GaussianOrthogonalPolynomial {
public:
    explicit GaussHermitePolynomial(double mu = 0.0);
    double mu_0() const override;
    double alpha(std::size_t k) const override;
    double beta(std::size_t k) const override;
    double w(double x) const override;

private:
    double mu_;
};

// Weight (1 - x)^alpha (1 + x)^beta on (-1, 1).
class GaussJacobiPolynomial : public GaussianOrthogonalPolynomial {
public:
    GaussJacobiPolynomial(double alpha, double beta);
    double mu_0() const override;
    double alpha(std::size_t k) const override;
    double beta(std::size_t k) const override;
    double w(double x) const override;

protected:
    double alpha_;
    double beta_;
};

class GaussLegendrePolynomial : public GaussJacobiPolynomial {
public:
    GaussLegendrePolynomial() : GaussJacobiPolynomial(0.0, 0.0) {}
};

class GaussChebyshevPolynomial : public GaussJacobiPolynomial {
public:
    GaussChebyshevPolynomial() : GaussJacobiPolynomial(-0.5, -0.5) {}
};

class GaussChebyshev2ndPolynomial : public GaussJacobiPolynomial {
public:
    GaussChebyshev2ndPolynomial() : GaussJacobiPolynomial(0.5, 0.5) {}
};

class GaussGegenbauerPolynomial : public GaussJacobiPolynomial {
public:
    explicit GaussGegenbauerPolynomial(double lambda) : GaussJacobiPolynomial(lambda - 0.5, lambda - 0.5) {}
};

// Weight 1 / cosh(x) on the real line.
class GaussHyperbolicPolynomial : public GaussianOrthogonalPolynomial {
public:
    double mu_0() const override;
    double alpha(std::size_t k) const override;
    double beta(std::size_t k) const override;
    double w(double x) const override;
};

}  // namespace Numerics
}  // namespace Zureduzad
