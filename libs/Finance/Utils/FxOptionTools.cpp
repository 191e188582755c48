#include "Finance/Utils/FxOptionTools.h"

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>

#include <boost/math/special_functions/erf.hpp>

#include "Numerics/Optimization/Brent.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace FxOptionTools {

namespace {

constexpr double kTiny = 1e-10;
constexpr double kSqrtTwoPi = 2.5066282746310002;
constexpr std::uint64_t kMaxIter = 1000;

inline double cdf(double x) { return 0.5 * std::erfc(-x * M_SQRT1_2); }
inline double pdf(double x) { return std::exp(-0.5 * x * x) / kSqrtTwoPi; }
// Inverse of cdf on (0, 1).
inline double inverseCdf(double p) { return -M_SQRT2 * boost::math::erfc_inv(2.0 * p); }

// Strictly above the floor and finite; a NaN fails.
inline bool aboveFloor(double x) { return x > kTiny && x < std::numeric_limits<double>::infinity(); }

inline double sign(OptionType::Type type) { return type == OptionType::Call ? 1.0 : -1.0; }

// A forward or a discount factor scales every result: one that is zero,
// negative or infinite gives a strike or delta of that sign or size.
void checkFxPositiveFinite(const char* function, const char* name, double value) {
    ZUR_ASSERT(value > 0.0 && std::isfinite(value),
               function << ": " << name << " must be a positive finite number, but is " << value);
}

// The checks every strike search starts with, in their order.
void checkStrikeInputs(double delta, double maturity, double forward, double volatility, double dfBaseCurr,
                       OptionType::Type optionType, bool spotDelta) {
    ZUR_ASSERT(aboveFloor(volatility), "calcFxOptionStrike(): Volatility must be nonnegative!");
    ZUR_ASSERT(aboveFloor(maturity), "calcFxOptionStrike(): Maturity must be nonnegative!");
    ZUR_ASSERT(aboveFloor(forward), "calcFxOptionStrike(): Forward must be nonnegative!");
    if (optionType != OptionType::Call && optionType != OptionType::Put)
        ZUR_THROW("calcFxOptionStrike(): Only OptionType::Call and OptionType::Put allowed!");
    if (std::isnan(delta)) ZUR_THROW("computeFxOptionStrike(): delta out of range: " << delta);
    ZUR_ASSERT(!spotDelta || std::isfinite(dfBaseCurr),
               "calcFxOptionStrike(): Base currency discount factor must be a number!");
    if (spotDelta) checkFxPositiveFinite("calcFxOptionStrike()", "dfBaseCurr", dfBaseCurr);
}

// The strike of a delta that is not premium adjusted, in closed form.
double closedFormStrike(double delta, double maturity, double forward, double volatility, double dfBaseCurr,
                        OptionType::Type optionType, bool spotDelta) {
    const double bound = spotDelta ? dfBaseCurr : 1.0;
    // Written so that the test fails for a delta that is not a number.
    if (!(delta + bound >= kTiny) || !(bound - delta >= kTiny))
        ZUR_THROW("computeFxOptionStrike(): delta out of range: " << delta);
    const double p = sign(optionType) * delta / bound;
    // A delta of the wrong sign for its type, or zero, has no strike.
    if (!(p > 0.0)) ZUR_THROW("computeFxOptionStrike(): delta out of range: " << delta);
    const double s = volatility * std::sqrt(maturity);
    return forward * std::exp(0.5 * volatility * volatility * maturity - sign(optionType) * s * inverseCdf(p));
}

// Log-moneyness ln(F/K) of the largest premium-adjusted call delta. In
// d = (x - s^2/2)/s the function s N(d) - phi(d) falls to its minimum at
// d = -s, where it is negative, and then rises through its one zero, so the
// bracket starts at d = -s and its upper end doubles until the sign changes.
double logMoneynessOfLargestDelta(double s) {
    const auto toX = [s](double d) { return s * d + 0.5 * s * s; };
    double dHigh = 1.0;
    while (impliciteFunction(toX(dHigh), s) <= 0.0 && dHigh < 64.0) dHigh *= 2.0;
    const auto objective = [s](double x) { return impliciteFunction(x, s); };
    double root = 0.0;
    std::uint64_t nIter = 0, nEval = 0;
    if (Numerics::Optimization::Brent::solve(objective, kMaxIter, 0.0, toX(-s), toX(dHigh), 1e-12, root, nIter,
                                             nEval) != 0)
        ZUR_THROW("No Convergence reached!");
    return root;
}

// A premium-adjusted call delta rises to its largest value, `largest` at
// the strike `atStrike`, and falls from there: a delta above that largest
// one has no strike.
void checkReachableCallDelta(double delta, double largest, double atStrike, bool spotDelta) {
    if (delta <= largest) return;
    ZUR_THROW("calcFxOptionStrike(): no strike gives the premium-adjusted "
              << (spotDelta ? "spot" : "forward") << " call delta " << std::setprecision(10) << delta
              << ": the largest reachable is " << largest << ", at the strike " << atStrike);
}

// The at-the-money forms take exp(-+vol^2 maturity / 2): a negative maturity
// would grow the strike without bound, an infinite vol or maturity make it 0
// or infinite, and a negative vol would pass as its absolute value.
void checkAtmTerms(const char* function, double maturity, double vol) {
    ZUR_ASSERT(maturity >= 0.0 && std::isfinite(maturity),
               function << ": maturity must be a finite number of at least 0, but is " << maturity);
    ZUR_ASSERT(std::isfinite(vol), function << ": vol must be a finite number, but is " << vol);
    ZUR_ASSERT(vol >= 0.0, function << ": vol must not be negative, but is " << vol);
}

}  // namespace

double calcATMStrike(double fwd, double maturity, double vol, bool premiumAdjustedDelta) {
    if (std::isnan(fwd) || std::isnan(maturity) || std::isnan(vol))
        ZUR_THROW("calcATMStrike(): fwd, maturity and vol must be numbers, but are " << fwd << ", " << maturity
                                                                                     << ", " << vol);
    checkFxPositiveFinite("calcATMStrike()", "fwd", fwd);
    checkAtmTerms("calcATMStrike()", maturity, vol);
    const double halfVariance = 0.5 * vol * vol * maturity;
    return fwd * std::exp(premiumAdjustedDelta ? -halfVariance : halfVariance);
}

double calcATMDelta(double forDf, double maturity, double vol, bool premiumAdjustedDelta, bool spotDelta) {
    if (std::isnan(maturity) || std::isnan(vol) || (spotDelta && std::isnan(forDf)))
        ZUR_THROW("calcATMDelta(): forDf, maturity and vol must be numbers, but are " << forDf << ", " << maturity
                                                                                      << ", " << vol);
    // The base-currency factor enters a spot delta only.
    if (spotDelta) checkFxPositiveFinite("calcATMDelta()", "forDf", forDf);
    checkAtmTerms("calcATMDelta()", maturity, vol);
    double delta = 0.5;
    if (premiumAdjustedDelta) delta *= std::exp(-0.5 * vol * vol * maturity);
    return spotDelta ? delta * forDf : delta;
}

double impliciteFunction(double x, double s) {
    const double d = (x - 0.5 * s * s) / s;
    if (std::isinf(d)) return d < 0 ? 0.0 : s;
    return s * cdf(d) - pdf(d);
}

double calcFxOptionDelta(double strike, double maturity, double /*dfQuoteCurr*/, double forward, double volatility,
                         double dfBaseCurr, OptionType::Type optionType, bool premiumAdjustedDelta, bool spotDelta) {
    ZUR_ASSERT(aboveFloor(volatility), "calcFxOptionDelta(): Volatility must be nonnegative!");
    ZUR_ASSERT(aboveFloor(maturity), "calcFxOptionDelta(): Maturity must be nonnegative!");
    ZUR_ASSERT(aboveFloor(forward), "calcFxOptionDelta(): Forward must be nonnegative!");
    ZUR_ASSERT(aboveFloor(strike), "calcFxOptionDelta(): Strike must be nonnegative!");
    if (optionType != OptionType::Call && optionType != OptionType::Put)
        ZUR_THROW("calcFxOptionDelta(): Only OptionType::Call and OptionType::Put allowed!");
    ZUR_ASSERT(!spotDelta || std::isfinite(dfBaseCurr),
               "calcFxOptionDelta(): Base currency discount factor must be a number!");
    if (spotDelta) checkFxPositiveFinite("calcFxOptionDelta()", "dfBaseCurr", dfBaseCurr);
    const double w = sign(optionType);
    const double s = volatility * std::sqrt(maturity);
    const double d1 = (std::log(forward / strike) + 0.5 * volatility * volatility * maturity) / s;
    const double delta = premiumAdjustedDelta ? w * (strike / forward) * cdf(w * (d1 - s)) : w * cdf(w * d1);
    return spotDelta ? delta * dfBaseCurr : delta;
}

double calcFxOptionCallDelta(double strike, double maturity, double dfQuoteCurr, double forward, double volatility,
                             double dfBaseCurr, bool premiumAdjustedDelta, bool spotDelta) {
    return calcFxOptionDelta(strike, maturity, dfQuoteCurr, forward, volatility, dfBaseCurr, OptionType::Call,
                             premiumAdjustedDelta, spotDelta);
}

double calcFxOptionPutDelta(double strike, double maturity, double dfQuoteCurr, double forward, double volatility,
                            double dfBaseCurr, bool premiumAdjustedDelta, bool spotDelta) {
    return calcFxOptionDelta(strike, maturity, dfQuoteCurr, forward, volatility, dfBaseCurr, OptionType::Put,
                             premiumAdjustedDelta, spotDelta);
}

double calcFxOptionStrike(double delta, double maturity, double dfQuoteCurr, double forward, double volatility,
                          double dfBaseCurr, OptionType::Type optionType, bool premiumAdjustedDelta, bool spotDelta) {
    checkStrikeInputs(delta, maturity, forward, volatility, dfBaseCurr, optionType, spotDelta);
    if (!premiumAdjustedDelta)
        return closedFormStrike(delta, maturity, forward, volatility, dfBaseCurr, optionType, spotDelta);

    const auto premiumAdjusted = [&](double strike) {
        return calcFxOptionDelta(strike, maturity, dfQuoteCurr, forward, volatility, dfBaseCurr, optionType, true,
                                 spotDelta);
    };
    // Strikes to a fixed fraction of the forward, whatever its level.
    const double tolerance = 1e-12 * forward;
    double low = 2e-10, high = 100.0 * forward;
    if (optionType == OptionType::Call) {
        // The premium-adjusted call delta rises to its largest value at lowStrike
        // and falls from there; the strike sought lies on the falling side.
        const double closedForm =
            closedFormStrike(delta, maturity, forward, volatility, dfBaseCurr, optionType, spotDelta);
        low = forward * std::exp(-logMoneynessOfLargestDelta(volatility * std::sqrt(maturity)));
        checkReachableCallDelta(delta, premiumAdjusted(low), low, spotDelta);
        // The premium-adjusted delta lies below the plain one, so at the plain
        // strike it is below the target; when that strike lies on the rising
        // side, the falling side is walked until the delta drops below it.
        high = closedForm;
        if (!(high > low)) {
            high = low;
            for (int i = 0; i < 2000 && premiumAdjusted(high) >= delta; ++i) high *= 2.0;
        }
    } else {
        // The premium-adjusted put delta -(K/F) N(-d2) falls from 0 without
        // bound as the strike grows: a delta of 0 or above, or one closer to
        // 0 than at the smallest strike, has no strike; a lower one lies
        // beyond a high enough strike.
        if (!(delta < premiumAdjusted(low))) ZUR_THROW("computeFxOptionStrike(): delta out of range: " << delta);
        for (int i = 0; i < 2000 && premiumAdjusted(high) > delta; ++i) high *= 2.0;
    }
    double root = 0.0;
    std::uint64_t nIter = 0, nEval = 0;
    if (Numerics::Optimization::Brent::solve(premiumAdjusted, kMaxIter, delta, low, high, tolerance, root, nIter,
                                             nEval) != 0)
        ZUR_THROW("No Convergence reached!");
    return root;
}

double calcFxOptionCallStrike(double delta, double maturity, double dfQuoteCurr, double forward, double volatility,
                              double dfBaseCurr, bool premiumAdjustedDelta, bool spotDelta) {
    return calcFxOptionStrike(delta, maturity, dfQuoteCurr, forward, volatility, dfBaseCurr, OptionType::Call,
                              premiumAdjustedDelta, spotDelta);
}

double calcFxOptionPutStrike(double delta, double maturity, double dfQuoteCurr, double forward, double volatility,
                             double dfBaseCurr, bool premiumAdjustedDelta, bool spotDelta) {
    return calcFxOptionStrike(delta, maturity, dfQuoteCurr, forward, volatility, dfBaseCurr, OptionType::Put,
                              premiumAdjustedDelta, spotDelta);
}

}  // namespace FxOptionTools
}  // namespace Finance
}  // namespace Zureduzad
