// Strike, price and volatility transforms of the affine dividend model
// S = (F - D) X + D at expiry: F the non-defaultable forward, D the discounted
// future cash dividends, X the pure process with forward 1. An option on S
// with strike K is (F - D) options on X with the x-strike (K - D)/(F - D).
#pragma once

#include <memory>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace Zureduzad {
namespace Finance {

class DayCounter;
class DiscountCurve;
class ForwardCurve;

namespace Buehler {

// (strike - D)/(F - D). F = D gives an infinite x-strike; a result that is
// not a number (a NaN argument, or strike = F = D) raises.
double computeXStrike(double strike, double nonDefFwd, double discFutureCashDiv);
// (F - D) strikeX + D; a result that is not a number raises.
double computeRealStrike(double strikeX, double nonDefFwd, double discFutureCashDiv);

// Real call price DF SV (F - D) c and real strike from an x call price c and
// its x-strike; an empty discount curve counts as DF = 1. The results are
// written only when everything has been read.
void transformToRealCallPrice(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& expiry,
                              const std::shared_ptr<const ForwardCurve>& fwdCurve,
                              const std::shared_ptr<const DiscountCurve>& discCurve, double xCallPrice,
                              double xStrike, double& realCallPrice, double& realStrike);
// The inverse of transformToRealCallPrice.
void transformToXCallPrice(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& expiry,
                           const std::shared_ptr<const ForwardCurve>& fwdCurve,
                           const std::shared_ptr<const DiscountCurve>& discCurve, double realCallPrice,
                           double realStrike, double& xCallPrice, double& xStrike);

// The volatility of the pure process at the x-strike of realStrike that gives
// the call price of the Black-Scholes volatility bsVol on the forward.
double computeBuehlerImpliedVolfromBS(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& expiry,
                                      double realStrike, const std::shared_ptr<const DayCounter>& dayCounter,
                                      const std::shared_ptr<const ForwardCurve>& fwdCurve,
                                      const std::shared_ptr<const DiscountCurve>& discCurve, double bsVol);
// The Black-Scholes volatility at the real strike of xStrike that gives the
// call price of the pure-process volatility xVol.
double computeBSImpliedVolfromBuehler(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& expiry,
                                      double xStrike, const std::shared_ptr<const DayCounter>& dayCounter,
                                      const std::shared_ptr<const ForwardCurve>& fwdCurve,
                                      const std::shared_ptr<const DiscountCurve>& discCurve, double xVol);

}  // namespace Buehler
}  // namespace Finance
}  // namespace Zureduzad
