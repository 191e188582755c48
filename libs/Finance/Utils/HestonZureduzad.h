// European call and put prices in the Heston stochastic-volatility model,
// from the characteristic function of the log-price: Lewis' single integral
// with the Black price of the same mean variance as control variate, taken by
// adaptive Gauss-Kronrod integration to 1e-9 of spot (1e-8 promised) for
// maturities from a week to ten years, volatility of variance up to 2 and
// correlation up to 0.95 in size, whether or not 2 kappa theta >= sigma^2.
// Arguments of the price functions, in order:
// strike K, maturity T (years), discount factor DF, dividend discount factor
// Q, spot S, initial variance v0, speed of mean reversion kappa, long-run
// variance theta, volatility of variance sigma, correlation rho. The forward
// is F = S Q / DF.
#pragma once

#include <complex>

namespace Zureduzad {
namespace Finance {
namespace Heston {

// Inputs that the formula cannot price (a non-positive or non-finite K, S, DF
// or Q, a negative T, v0 or theta, a sigma that is not positive, a rho outside
// [-1, 1], anything that is not a number) raise an error, as does a price that
// does not come out finite. At T = 0 the price is the discounted intrinsic value.
// The call is kept inside its no-arbitrage bounds DF max(F - K, 0) and DF F,
// so neither it nor the put (by parity, put = call - DF (F - K)) is negative.
double calcEuropeanCall(double strike, double maturity, double discountFactor, double dividendDiscountFactor,
                        double spot, double shortVariance, double speedOfMeanReversion, double longVariance,
                        double volOfVar, double correlation);
double calcEuropeanPut(double strike, double maturity, double discountFactor, double dividendDiscountFactor,
                       double spot, double shortVariance, double speedOfMeanReversion, double longVariance,
                       double volOfVar, double correlation);
double calcEuropeanOption(bool isCall, double strike, double maturity, double discountFactor,
                          double dividendDiscountFactor, double spot, double shortVariance,
                          double speedOfMeanReversion, double longVariance, double volOfVar, double correlation);

// phi(z) = E[exp(i z ln S_T)] = exp(i z ln S + A(z) + v0 L(z)); unchecked. The
// form with e^{-dT} and g = (b - d)/(b + d), which stays on the principal
// branch of the logarithm.
std::complex<double> characteristicFunction(const std::complex<double>& z, double logSpot, double maturity,
                                            double discountFactor, double dividendDiscountFactor,
                                            double shortVariance, double speedOfMeanReversion, double longVariance,
                                            double volOfVar, double correlation);
// The part of ln phi(z) that does not scale with v0 (drift included).
std::complex<double> characteristicFunctionAffine(const std::complex<double>& z, double maturity,
                                                  double discountFactor, double dividendDiscountFactor,
                                                  double speedOfMeanReversion, double longVariance, double volOfVar,
                                                  double correlation);
// The coefficient of v0 in ln phi(z).
std::complex<double> characteristicFunctionLinear(const std::complex<double>& z, double maturity,
                                                  double speedOfMeanReversion, double volOfVar, double correlation);

}  // namespace Heston
}  // namespace Finance
}  // namespace Zureduzad
