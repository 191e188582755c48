#include "Finance/Utils/HestonZureduzad.h"

#include <algorithm>
#include <cmath>

#include "Finance/Utils/BlackScholesEuropean.h"
#include "Finance/Utils/OptionZureduzad.h"
#include "Numerics/Integration/AdaptiveGaussKronrod.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace Heston {

namespace {

typedef std::complex<double> Complex;
constexpr double kPi = 3.141592653589793;
const Complex kI(0.0, 1.0);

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

// exp(x) - 1 without the cancellation near 0: with s, c the sine and cosine
// of half the imaginary part, cos = 1 - 2 s^2 and sin = 2 s c.
Complex expm1Complex(const Complex& x) {
    const double s = std::sin(0.5 * x.imag()), c = std::cos(0.5 * x.imag());
    const double em1 = std::expm1(x.real());
    return Complex(em1 * (1.0 - 2.0 * s * s) - 2.0 * s * s, (em1 + 1.0) * 2.0 * s * c);
}

// 1 / x for the finite, non-zero values met here, without the library's
// guards against overflow and infinities.
Complex reciprocal(const Complex& x) {
    const double norm = x.real() * x.real() + x.imag() * x.imag();
    return Complex(x.real() / norm, -x.imag() / norm);
}

// The principal logarithm of 1 + w without the cancellation near w = 0.
Complex log1pComplex(const Complex& w) {
    const double a = w.real(), b = w.imag();
    return Complex(0.5 * std::log1p(a * (2.0 + a) + b * b), std::atan2(b, 1.0 + a));
}

// ln phi(z) = i z (ln S + ln(Q/DF)) + A0(z) + v0 L(z) in the form that keeps
// on the principal branch ("little trap": e^{-dT} with Re d >= 0 and g from
// b - d over b + d), rewritten without cancellation: with p = z^2 + i z,
// b - d = -sigma^2 p / (b + d), 1 - g = 2 d / (b + d) and
// (1 - g e) / (1 - g) = 1 + w, w = (b - d)(1 - e) / (2 d), so
//   L = -p (1 - e) / (2 d (1 + w)),
//   A0 = kappa theta / sigma^2 ((b - d) T - 2 ln(1 + w)),
// which stays exact as sigma tends to 0 and for small d T.
struct LogCharacteristic {
    Complex affine, linear;  // A0 (without the drift) and L
};

LogCharacteristic logCharacteristic(const Complex& z, double maturity, double kappa, double theta, double sigma,
                                    double rho) {
    const Complex b = kappa - kI * rho * sigma * z;
    const Complex p = z * (z + kI);
    const Complex d = std::sqrt(b * b + sigma * sigma * p);
    // b + d vanishes only where p does (d = -b at z = -i when kappa < rho sigma):
    // there b - d is formed as it stands.
    const Complex bPlusD = b + d;
    const Complex bMinusD = bPlusD == 0.0 ? b - d : -sigma * sigma * p * reciprocal(bPlusD);
    const Complex oneMinusE = -expm1Complex(-d * maturity);
    const Complex halfOverD = 0.5 * reciprocal(d);
    const Complex w = bMinusD * oneMinusE * halfOverD;
    LogCharacteristic c;
    c.linear = -p * oneMinusE * halfOverD * reciprocal(1.0 + w);
    c.affine = (kappa * theta / (sigma * sigma)) * (bMinusD * maturity - 2.0 * log1pComplex(w));
    return c;
}

// The time average of the expected variance over [0, T].
double meanVariance(double maturity, double v0, double kappa, double theta) {
    const double x = kappa * maturity;
    const double weight = std::fabs(x) < 1e-8 ? 1.0 - 0.5 * x : -std::expm1(-x) / x;
    return theta + (v0 - theta) * weight;
}

// Relative accuracy aimed at, per unit of spot: one tenth of the promised 1e-8.
constexpr double kHestonTolerance = 1e-9;

// The call price by Lewis' formula with the Black call of the same mean
// variance as control variate:
//   C = C_Black - DF sqrt(F K) / pi int_0^inf Re[e^{i u k} (psi(u - i/2) - psi_B(u - i/2))] / (u^2 + 1/4) du,
// k = ln(F/K), psi the characteristic function of ln(S_T/F) and
// psi_B(u - i/2) = exp(-W (u^2 + 1/4) / 2) that of the Black model with total
// variance W. The integral is cut where the tail cannot matter and taken by
// adaptive Gauss-Kronrod integration.
double lewisCall(double strike, double maturity, double discountFactor, double forward, double v0, double kappa,
                 double theta, double sigma, double rho) {
    const double k = std::log(forward / strike);
    const double totalVariance = std::max(meanVariance(maturity, v0, kappa, theta), 0.0) * maturity;
    const double scale = discountFactor * std::sqrt(forward * strike) / kPi;
    // The integral may err by this much: the price then errs by at most
    // kHestonTolerance DF F = kHestonTolerance S Q. Should the pieces run out
    // first (only for far more extreme inputs than the range promised), the
    // best estimate is taken and the caller keeps it inside the bounds.
    const double tolerance = kHestonTolerance * discountFactor * forward / scale;
    const auto heston = [&](double u) {
        const LogCharacteristic c = logCharacteristic(Complex(u, -0.5), maturity, kappa, theta, sigma, rho);
        return c.affine + v0 * c.linear;
    };
    // The Black part is left out where it is below 1e-18.
    const double blackCut = std::sqrt(2.0 * 41.5 / std::max(totalVariance, 1e-300));
    const auto integrand = [&](double u) {
        const double q = u * u + 0.25;
        const Complex x = heston(u);
        const double h = std::exp(x.real()) * std::cos(x.imag() + u * k);
        return (u < blackCut ? h - std::exp(-0.5 * totalVariance * q) * std::cos(u * k) : h) / q;
    };
    // Cut at U where the tail cannot matter. Beyond U the integrand behaves
    // like Re[e^{-w u}] |psi(U - i/2)| / u^2 up to a constant factor, w the
    // local rate -d/du ln(e^{iuk} psi(u - i/2)) with Re w > 0; integrating
    // by parts bounds the tail by 2 |psi| / (U^2 |w|), and by |psi| / U while
    // U |w| is small. Both are kept below a tenth of the tolerance. The Black
    // part decays faster and is long negligible there. Start where the Black
    // part has fallen to 1e-16.
    const auto tailBound = [&](double u) {
        const double step = 1e-4 * u;
        const Complex x = heston(u);
        const double rate = std::abs((heston(u + step) - x) / step + Complex(0.0, k));
        return std::exp(x.real()) / u * std::min(1.0, 2.0 / (u * rate));
    };
    double upper = totalVariance > 0.0 ? std::sqrt(72.0 / totalVariance) : 1e4;
    while (upper > 1.0 && tailBound(0.5 * upper) < 0.1 * tolerance) upper *= 0.5;
    for (int i = 0; i < 40 && !(tailBound(upper) < 0.1 * tolerance); ++i) upper *= 2.0;
    // Pieces growing geometrically from the scale of the Black part.
    double breaks[40];
    std::size_t count = 0;
    breaks[count++] = 0.0;
    double next = totalVariance > 0.0 ? std::min(upper, 2.0 / std::sqrt(totalVariance)) : upper;
    while (next < upper && count < 38) {
        breaks[count++] = next;
        next *= 2.0;
    }
    breaks[count++] = upper;
    const Numerics::AdaptiveGaussKronrod::Result r =
        Numerics::AdaptiveGaussKronrod::integrate(integrand, breaks, count, tolerance);
    const double black = totalVariance > 0.0
                             ? BlackScholes::calcEuropeanCallPrice(strike, 1.0, discountFactor, forward,
                                                                   std::sqrt(totalVariance))
                             : discountFactor * std::max(forward - strike, 0.0);
    return black - scale * r.value;
}

}  // namespace

std::complex<double> characteristicFunctionLinear(const std::complex<double>& z, double maturity,
                                                  double speedOfMeanReversion, double volOfVar, double correlation) {
    return logCharacteristic(z, maturity, speedOfMeanReversion, 0.0, volOfVar, correlation).linear;
}

std::complex<double> characteristicFunctionAffine(const std::complex<double>& z, double maturity,
                                                  double discountFactor, double dividendDiscountFactor,
                                                  double speedOfMeanReversion, double longVariance, double volOfVar,
                                                  double correlation) {
    return logCharacteristic(z, maturity, speedOfMeanReversion, longVariance, volOfVar, correlation).affine +
           kI * z * std::log(dividendDiscountFactor / discountFactor);
}

std::complex<double> characteristicFunction(const std::complex<double>& z, double logSpot, double maturity,
                                            double discountFactor, double dividendDiscountFactor,
                                            double shortVariance, double speedOfMeanReversion, double longVariance,
                                            double volOfVar, double correlation) {
    const LogCharacteristic c =
        logCharacteristic(z, maturity, speedOfMeanReversion, longVariance, volOfVar, correlation);
    return std::exp(kI * z * (logSpot + std::log(dividendDiscountFactor / discountFactor)) + c.affine +
                    shortVariance * c.linear);
}

double calcEuropeanCall(double strike, double maturity, double discountFactor, double dividendDiscountFactor,
                        double spot, double shortVariance, double speedOfMeanReversion, double longVariance,
                        double volOfVar, double correlation) {
    checkInputs(strike, maturity, discountFactor, dividendDiscountFactor, spot, shortVariance, speedOfMeanReversion,
                longVariance, volOfVar, correlation);
    const double forward = spot * dividendDiscountFactor / discountFactor;
    const double intrinsic = discountFactor * std::max(forward - strike, 0.0);
    if (maturity == 0.0) return intrinsic;
    const double price = lewisCall(strike, maturity, discountFactor, forward, shortVariance, speedOfMeanReversion,
                                   longVariance, volOfVar, correlation);
    if (!std::isfinite(price))
        ZUR_THROW("Heston price: the integration gives no finite price (" << price << ") for strike " << strike
                                                                           << ", maturity " << maturity);
    // What the integration errs stays inside the no-arbitrage bounds of a call.
    return std::min(std::max(price, intrinsic), discountFactor * forward);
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
