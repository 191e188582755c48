#include "Finance/Utils/BlackScholesEuropean.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

#include "Numerics/Optimization/Brent.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace BlackScholes {

namespace {

constexpr double kSqrtTwoPi = 2.5066282746310002;
constexpr double kTiny = 1e-10;

// Standard normal distribution function and density.
inline double cdf(double x) { return 0.5 * std::erfc(-x * M_SQRT1_2); }
inline double pdf(double x) { return std::exp(-0.5 * x * x) / kSqrtTwoPi; }

constexpr double kInf = std::numeric_limits<double>::infinity();

// The inputs every function checks first. A forward or volatility that is not
// a number fails the same checks as a non-positive forward or a negative
// volatility; a maturity that is not a number, and a discount factor that is
// not finite, are refused. An infinite forward has no price.
inline void checkInputs(double maturity, double discountFactor, double forward, double volatility,
                        const char* forwardName) {
    if (!(forward > 0 && forward < kInf)) {
        if (forward == kInf) ZUR_THROW("Error: " << forwardName << " must be finite, but is " << forward);
        ZUR_THROW("Error: " << forwardName << " must be > 0, but is " << forward);
    }
    if (!(volatility >= 0)) ZUR_THROW("Error: volatility must be positive, but is " << volatility);
    if (std::isnan(maturity)) ZUR_THROW("Error: maturity must be a number, but is " << maturity);
    if (!std::isfinite(discountFactor))
        ZUR_THROW("Error: discountFactor must be a finite number, but is " << discountFactor);
}

// The value where the closed form is not formed: the strike checks, a zero
// volatility, a strike at or below 1e-10, a maturity at or below 1e-10, an
// infinite strike, and a standard deviation s that overflowed (the call is
// then worth the whole forward, the put the whole strike) or underflowed to 0.
[[gnu::cold, gnu::noinline]] double undiscountedOutsideFormula(double strike, double maturity, double forward, double volatility, double s,
                                  double sign) {
    ZUR_ASSERT(!std::isnan(strike), "strike cannot be negative");
    const double intrinsic = std::max(sign * (forward - strike), 0.0);
    if (volatility == 0) return intrinsic;
    ZUR_ASSERT(!(strike < 0), "strike cannot be negative");
    if (strike <= kTiny) return sign > 0 ? forward : 0.0;
    if (!(maturity > kTiny) || strike == kInf) return intrinsic;
    if (s == kInf) return sign > 0 ? forward : strike;
    return intrinsic;
}

// Undiscounted call (sign +1) or put (sign -1) value. d1 and d2 are formed as
// ln(F/K)/s +- s/2, so that a large s drives them apart instead of overflowing
// the variance; every input outside the regular range takes one branch. The
// quotient F/K comes first: it shares the divider with the square root, and
// the logarithm waits for it, not for s.
inline double undiscounted(double strike, double maturity, double forward, double volatility, double sign) {
    const double ratio = forward / strike;
    const double s = volatility * std::sqrt(maturity);
    if (s > 0 && s < kInf && strike > kTiny && strike < kInf && maturity > kTiny) {
        const double m = std::log(ratio) / s, h = 0.5 * s;
        return sign * (forward * cdf(sign * (m + h)) - strike * cdf(sign * (m - h)));
    }
    return undiscountedOutsideFormula(strike, maturity, forward, volatility, s, sign);
}

// N(d1) where the closed form is not formed: its limits, 1 in the money and 0
// out of it, and 1 for an unbounded standard deviation.
[[gnu::cold, gnu::noinline]] double callDeltaOutsideFormula(double normalizedStrike, double maturity, double normalizedForward,
                               double volatility, double s) {
    ZUR_ASSERT(!std::isnan(normalizedStrike), "strike cannot be negative");
    if (volatility == 0) return normalizedForward > normalizedStrike ? 1.0 : 0.0;
    ZUR_ASSERT(!(normalizedStrike < 0), "strike cannot be negative");
    if (normalizedStrike <= kTiny) return 1.0;
    if (maturity > kTiny && s == kInf && normalizedStrike < kInf) return 1.0;
    return normalizedStrike < normalizedForward ? 1.0 : 0.0;
}

// The five values of the no-arbitrage messages, 17 significant digits each.
std::string boundaryValues(double price, double df, double strike, double forward, double maturity) {
    std::ostringstream os;
    os << std::setprecision(17) << "price = " << price << ", df = " << df << ", strike = " << strike
       << ", forward = " << forward << ", maturity = " << maturity;
    return os.str();
}

}  // namespace

double calcEuropeanCallPrice(double strike, double maturity, double discountFactor, double forward, double volatility) {
    checkInputs(maturity, discountFactor, forward, volatility, "forward");
    return undiscounted(strike, maturity, forward, volatility, 1.0) * discountFactor;
}

double calcEuropeanPutPrice(double strike, double maturity, double discountFactor, double forward, double volatility) {
    checkInputs(maturity, discountFactor, forward, volatility, "forward");
    return undiscounted(strike, maturity, forward, volatility, -1.0) * discountFactor;
}

double calcEuropeanPrice(double strike, double maturity, double discountFactor, double forward, double volatility,
                         OptionType::Type optionType) {
    if (optionType == OptionType::Call)
        return calcEuropeanCallPrice(strike, maturity, discountFactor, forward, volatility);
    if (optionType == OptionType::Put) return calcEuropeanPutPrice(strike, maturity, discountFactor, forward, volatility);
    ZUR_THROW("Error: option type " << OptionType::toString(optionType) << " not supported.");
}

double calcEuropeanCallDelta(double normalizedStrike, double maturity, double discountFactor,
                             double normalizedForward, double volatility) {
    checkInputs(maturity, discountFactor, normalizedForward, volatility, "normalizedForward");
    const double ratio = normalizedForward / normalizedStrike;  // ahead of the square root, as in the price
    const double s = volatility * std::sqrt(maturity);
    if (s > 0 && s < kInf && normalizedStrike > kTiny && normalizedStrike < kInf && maturity > kTiny)
        return cdf(std::log(ratio) / s + 0.5 * s);
    return callDeltaOutsideFormula(normalizedStrike, maturity, normalizedForward, volatility, s);
}

double calcEuropeanPutDelta(double normalizedStrike, double maturity, double discountFactor,
                            double normalizedForward, double volatility) {
    return calcEuropeanCallDelta(normalizedStrike, maturity, discountFactor, normalizedForward, volatility) - 1.0;
}

double calcEuropeanDelta(double normalizedStrike, double maturity, double discountFactor, double normalizedForward,
                         double volatility, OptionType::Type optionType) {
    if (optionType == OptionType::Call)
        return calcEuropeanCallDelta(normalizedStrike, maturity, discountFactor, normalizedForward, volatility);
    if (optionType == OptionType::Put)
        return calcEuropeanPutDelta(normalizedStrike, maturity, discountFactor, normalizedForward, volatility);
    ZUR_THROW("Error: option type " << OptionType::toString(optionType) << " not supported.");
}

double calcEuropeanDigitalPutPrice(double strike, double maturity, double discountFactor, double forward,
                                   double volatility, double dkvolatility) {
    checkInputs(maturity, discountFactor, forward, volatility, "forward");
    if (std::isnan(strike)) ZUR_THROW("Error: strike must be a number, but is " << strike);
    if (std::isnan(dkvolatility)) ZUR_THROW("Error: dkvolatility must be a number, but is " << dkvolatility);
    // Written so that an infinite volatility at a zero maturity counts as no variance.
    if (!(volatility * volatility * maturity >= kTiny)) return strike >= forward ? discountFactor : 0.0;
    ZUR_ASSERT(!(strike < 0), "strike cannot be negative");
    const double s = volatility * std::sqrt(maturity);
    // An unbounded variance leaves all mass below any positive strike.
    if (s == kInf) return strike > 0 ? discountFactor : 0.0;
    const double m = std::log(forward / strike) / s, h = 0.5 * s;
    const double density = pdf(m + h);
    // The smile term vanishes with the density, also where sqrt(maturity) is infinite.
    const double smile = density > 0 ? forward * std::sqrt(maturity) * density * dkvolatility : 0.0;
    return (smile + (1.0 - cdf(m - h))) * discountFactor;
}

double calcEuropeanDigitalCallPrice(double strike, double maturity, double discountFactor, double forward,
                                    double volatility, double dkvolatility) {
    return discountFactor * (1.0 - calcEuropeanDigitalPutPrice(strike, maturity, 1.0, forward, volatility,
                                                                dkvolatility));
}

double calcImpliedVol(double price, double strike, double maturity, double discountFactor, double forward,
                      OptionType::Type optionType, double tol) {
    if (optionType == OptionType::Put)
        return calcImpliedVol(price + (forward - strike) * discountFactor, strike, maturity, discountFactor, forward,
                              OptionType::Call, tol);
    if (optionType != OptionType::Call) ZUR_THROW("Implied Vol() only defined for OptionType Call and PUT!");
    // Written so that a price that is not a number fails the bounds too.
    if (!((forward - strike) * discountFactor < price))
        ZUR_THROW("Call price violates lower no-arbitrage boundary: "
                  << boundaryValues(price, discountFactor, strike, forward, maturity));
    if (!(price < discountFactor * forward))
        ZUR_THROW("Call price violates upper no-arbitrage boundary: "
                  << boundaryValues(price, discountFactor, strike, forward, maturity));
    const auto objective = [&](double vol) {
        return calcEuropeanCallPrice(strike, maturity, discountFactor, forward, vol);
    };
    double root = 0.0;
    std::uint64_t nIter = 0, nEval = 0;
    if (Numerics::Optimization::Brent::solve(objective, 1000, price, 0.01, 3.5, tol, root, nIter, nEval) != 0)
        ZUR_THROW("No Convergence reached!");
    return root;
}

double calcImpliedVol(double price, double strike, double maturity, double discountFactor, double forward,
                      const std::string& optionType, double tol) {
    return calcImpliedVol(price, strike, maturity, discountFactor, forward, OptionType::fromString(optionType), tol);
}

}  // namespace BlackScholes
}  // namespace Finance
}  // namespace Zureduzad
