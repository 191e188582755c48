#include "Finance/Utils/HestonZureduzad.h"

#include <algorithm>
#include <cmath>

#include "Finance/Utils/OptionZureduzad.h"
#include "Numerics/Integration/GaussianQuadratures.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace Heston {

namespace {

typedef std::complex<double> Complex;
constexpr double kPi = 3.141592653589793;
const Complex kI(0.0, 1.0);

// The 120-point Gauss-Laguerre rule (exponent 0), built once: its weights
// carry exp(node), so the sum approximates the plain integral over (0, inf).
const Numerics::GaussianQuadrature& laguerreRule() {
    static const Numerics::GaussianQuadrature rule(120, Numerics::GaussLaguerrePolynomial(0.0));
    return rule;
}

// Refuses what the formula cannot price; every test is written so that a NaN fails it.
void checkInputs(double strike, double maturity, double discountFactor, double dividendDiscountFactor, double spot,
                 double shortVariance, double speedOfMeanReversion, double longVariance, double volOfVar,
                 double correlation) {
    const auto positive = [](double x) { return x > 0.0 && std::isfinite(x); };
    const auto nonNegative = [](double x) { return x >= 0.0 && std::isfinite(x); };
    ZUR_ASSERT(positive(strike), "Heston price: strike must be > 0, but is " << strike);
    ZUR_ASSERT(nonNegative(maturity), "Heston price: maturity must be >= 0, but is " << maturity);
    ZUR_ASSERT(positive(discountFactor), "Heston price: discount factor must be > 0, but is " << discountFactor);
    ZUR_ASSERT(positive(dividendDiscountFactor),
               "Heston price: dividend discount factor must be > 0, but is " << dividendDiscountFactor);
    ZUR_ASSERT(positive(spot), "Heston price: spot must be > 0, but is " << spot);
    ZUR_ASSERT(nonNegative(shortVariance), "Heston price: short variance must be >= 0, but is " << shortVariance);
    ZUR_ASSERT(std::isfinite(speedOfMeanReversion),
               "Heston price: speed of mean reversion must be finite, but is " << speedOfMeanReversion);
    ZUR_ASSERT(nonNegative(longVariance), "Heston price: long variance must be >= 0, but is " << longVariance);
    ZUR_ASSERT(positive(volOfVar), "Heston price: volatility of variance must be > 0, but is " << volOfVar);
    ZUR_ASSERT(correlation >= -1.0 && correlation <= 1.0,
               "Heston price: correlation must lie in [-1, 1], but is " << correlation);
}

// b, d, g and exp(-d T) of the characteristic function at z.
struct Terms {
    Complex b, d, g, e;
};

Terms terms(const Complex& z, double maturity, double kappa, double sigma, double rho) {
    Terms t;
    t.b = kappa - kI * rho * sigma * z;
    const Complex m = kI * rho * sigma * z - kappa;
    t.d = std::sqrt(m * m + sigma * sigma * (z * z + kI * z));
    t.g = (t.b - t.d) / (t.b + t.d);
    t.e = std::exp(-t.d * maturity);
    return t;
}

Complex linear(const Terms& t, double sigma) {
    return (t.b - t.d) * (1.0 - t.e) / (sigma * sigma * (1.0 - t.g * t.e));
}

Complex affine(const Terms& t, const Complex& z, double maturity, double logCarry, double kappa, double theta,
               double sigma) {
    return (kappa * theta / (sigma * sigma)) * ((t.b - t.d) * maturity - 2.0 * std::log((1.0 - t.g * t.e) / (1.0 - t.g))) +
           kI * z * logCarry;
}

// phi(z) with the terms formed once; logCarry = ln(Q/DF).
Complex phi(const Complex& z, double logSpot, double maturity, double logCarry, double v0, double kappa, double theta,
            double sigma, double rho) {
    const Terms t = terms(z, maturity, kappa, sigma, rho);
    return std::exp(kI * z * logSpot + affine(t, z, maturity, logCarry, kappa, theta, sigma) + v0 * linear(t, sigma));
}

}  // namespace

std::complex<double> characteristicFunctionLinear(const std::complex<double>& z, double maturity,
                                                  double speedOfMeanReversion, double volOfVar, double correlation) {
    return linear(terms(z, maturity, speedOfMeanReversion, volOfVar, correlation), volOfVar);
}

std::complex<double> characteristicFunctionAffine(const std::complex<double>& z, double maturity,
                                                  double discountFactor, double dividendDiscountFactor,
                                                  double speedOfMeanReversion, double longVariance, double volOfVar,
                                                  double correlation) {
    return affine(terms(z, maturity, speedOfMeanReversion, volOfVar, correlation), z, maturity,
                  std::log(dividendDiscountFactor / discountFactor), speedOfMeanReversion, longVariance, volOfVar);
}

std::complex<double> characteristicFunction(const std::complex<double>& z, double logSpot, double maturity,
                                            double discountFactor, double dividendDiscountFactor,
                                            double shortVariance, double speedOfMeanReversion, double longVariance,
                                            double volOfVar, double correlation) {
    return phi(z, logSpot, maturity, std::log(dividendDiscountFactor / discountFactor), shortVariance,
               speedOfMeanReversion, longVariance, volOfVar, correlation);
}

double calcEuropeanCall(double strike, double maturity, double discountFactor, double dividendDiscountFactor,
                        double spot, double shortVariance, double speedOfMeanReversion, double longVariance,
                        double volOfVar, double correlation) {
    checkInputs(strike, maturity, discountFactor, dividendDiscountFactor, spot, shortVariance, speedOfMeanReversion,
                longVariance, volOfVar, correlation);
    const double forward = spot * dividendDiscountFactor / discountFactor;
    if (maturity == 0.0) return discountFactor * std::max(forward - strike, 0.0);
    const double logSpot = std::log(spot);
    const double logStrike = std::log(strike);
    const double logCarry = std::log(dividendDiscountFactor / discountFactor);
    const auto cf = [&](const Complex& z) {
        return phi(z, logSpot, maturity, logCarry, shortVariance, speedOfMeanReversion, longVariance, volOfVar,
                   correlation);
    };
    // F times the integrand of the exercise probability under the share
    // measure, less K times that under the forward measure.
    const auto integrand = [&](double u) {
        const Complex shift = std::exp(-kI * u * logStrike);
        const Complex iu = kI * u;
        return forward * std::real(shift * cf(Complex(u, -1.0)) / (iu * forward)) -
               strike * std::real(shift * cf(Complex(u, 0.0)) / iu);
    };
    const double price = discountFactor * (0.5 * (forward - strike) + laguerreRule()(integrand) / kPi);
    if (!std::isfinite(price))
        ZUR_THROW("Heston price: the integration gives no finite price (" << price << ") for strike " << strike
                                                                           << ", maturity " << maturity);
    return price;
}

double calcEuropeanPut(double strike, double maturity, double discountFactor, double dividendDiscountFactor,
                       double spot, double shortVariance, double speedOfMeanReversion, double longVariance,
                       double volOfVar, double correlation) {
    const double call = calcEuropeanCall(strike, maturity, discountFactor, dividendDiscountFactor, spot,
                                         shortVariance, speedOfMeanReversion, longVariance, volOfVar, correlation);
    return PutCallParity::putCallParity(call, true, dividendDiscountFactor * spot / discountFactor, strike,
                                        discountFactor);
}

double calcEuropeanOption(bool isCall, double strike, double maturity, double discountFactor,
                          double dividendDiscountFactor, double spot, double shortVariance,
                          double speedOfMeanReversion, double longVariance, double volOfVar, double correlation) {
    return isCall ? calcEuropeanCall(strike, maturity, discountFactor, dividendDiscountFactor, spot, shortVariance,
                                     speedOfMeanReversion, longVariance, volOfVar, correlation)
                  : calcEuropeanPut(strike, maturity, discountFactor, dividendDiscountFactor, spot, shortVariance,
                                    speedOfMeanReversion, longVariance, volOfVar, correlation);
}

}  // namespace Heston
}  // namespace Finance
}  // namespace Zureduzad
