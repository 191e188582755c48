#include "Finance/Utils/BuehlerUtils.h"

#include <cmath>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace Buehler {

namespace {

// What the transforms read from the curves between the two dates.
struct CurveValues {
    double survival, dividends, discount, forward;
};

CurveValues readCurves(const char* caller, const boost::posix_time::ptime& valDate,
                       const boost::posix_time::ptime& expiry, const std::shared_ptr<const ForwardCurve>& fwdCurve,
                       const std::shared_ptr<const DiscountCurve>& discCurve, bool discountCurveRequired) {
    ZUR_ASSERT(fwdCurve, caller << "(): forward curve must be given");
    ZUR_ASSERT(discCurve || !discountCurveRequired, caller << "(): discount curve must be given");
    CurveValues v;
    v.survival = fwdCurve->SV(valDate, expiry);
    v.dividends = fwdCurve->discountedFutureCashDivs(valDate, expiry);
    v.discount = discCurve ? discCurve->value(valDate, expiry) : 1.0;
    v.forward = fwdCurve->value(valDate, expiry);
    return v;
}

double yearFraction(const char* caller, const std::shared_ptr<const DayCounter>& dayCounter,
                    const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& expiry) {
    ZUR_ASSERT(dayCounter, caller << "(): day counter must be given");
    return dayCounter->yf(valDate, expiry);
}

}  // namespace

double computeXStrike(double strike, double nonDefFwd, double discFutureCashDiv) {
    const double xStrike = (strike - discFutureCashDiv) / (nonDefFwd - discFutureCashDiv);
    if (std::isnan(xStrike))
        ZUR_THROW("computeXStrike(): no x-strike for strike " << strike << ", forward " << nonDefFwd
                                                               << " and dividends " << discFutureCashDiv);
    return xStrike;
}

double computeRealStrike(double strikeX, double nonDefFwd, double discFutureCashDiv) {
    const double strike = (nonDefFwd - discFutureCashDiv) * strikeX + discFutureCashDiv;
    if (std::isnan(strike))
        ZUR_THROW("computeRealStrike(): no real strike for x-strike " << strikeX << ", forward " << nonDefFwd
                                                                      << " and dividends " << discFutureCashDiv);
    return strike;
}

void transformToRealCallPrice(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& expiry,
                              const std::shared_ptr<const ForwardCurve>& fwdCurve,
                              const std::shared_ptr<const DiscountCurve>& discCurve, double xCallPrice,
                              double xStrike, double& realCallPrice, double& realStrike) {
    const CurveValues v = readCurves("transformToRealCallPrice", valDate, expiry, fwdCurve, discCurve, false);
    const double price = v.discount * v.survival * (v.forward - v.dividends) * xCallPrice;
    const double strike = computeRealStrike(xStrike, v.forward, v.dividends);
    if (std::isnan(price)) ZUR_THROW("transformToRealCallPrice(): no real call price for x call price " << xCallPrice);
    realCallPrice = price;
    realStrike = strike;
}

void transformToXCallPrice(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& expiry,
                           const std::shared_ptr<const ForwardCurve>& fwdCurve,
                           const std::shared_ptr<const DiscountCurve>& discCurve, double realCallPrice,
                           double realStrike, double& xCallPrice, double& xStrike) {
    const CurveValues v = readCurves("transformToXCallPrice", valDate, expiry, fwdCurve, discCurve, false);
    const double price = realCallPrice / ((v.forward - v.dividends) * v.discount * v.survival);
    const double strike = computeXStrike(realStrike, v.forward, v.dividends);
    if (std::isnan(price)) ZUR_THROW("transformToXCallPrice(): no x call price for real call price " << realCallPrice);
    xCallPrice = price;
    xStrike = strike;
}

double computeBuehlerImpliedVolfromBS(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& expiry,
                                      double realStrike, const std::shared_ptr<const DayCounter>& dayCounter,
                                      const std::shared_ptr<const ForwardCurve>& fwdCurve,
                                      const std::shared_ptr<const DiscountCurve>& discCurve, double bsVol) {
    const char* caller = "computeBuehlerImpliedVolfromBS";
    const double T = yearFraction(caller, dayCounter, valDate, expiry);
    const CurveValues v = readCurves(caller, valDate, expiry, fwdCurve, discCurve, true);
    const double price = BlackScholes::calcEuropeanCallPrice(realStrike, T, v.discount, v.forward, bsVol);
    const double xStrike = computeXStrike(realStrike, v.forward, v.dividends);
    return BlackScholes::calcImpliedVol(price / v.discount / (v.forward - v.dividends) / v.survival, xStrike, T, 1.0,
                                        1.0, OptionType::Call, 0.001);
}

double computeBSImpliedVolfromBuehler(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& expiry,
                                      double xStrike, const std::shared_ptr<const DayCounter>& dayCounter,
                                      const std::shared_ptr<const ForwardCurve>& fwdCurve,
                                      const std::shared_ptr<const DiscountCurve>& discCurve, double xVol) {
    const char* caller = "computeBSImpliedVolfromBuehler";
    const double T = yearFraction(caller, dayCounter, valDate, expiry);
    const CurveValues v = readCurves(caller, valDate, expiry, fwdCurve, discCurve, true);
    const double xPrice = BlackScholes::calcEuropeanCallPrice(xStrike, T, 1.0, 1.0, xVol);
    const double realPrice = v.survival * (v.discount * (v.forward - v.dividends)) * xPrice;
    const double realStrike = computeRealStrike(xStrike, v.forward, v.dividends);
    return BlackScholes::calcImpliedVol(realPrice, realStrike, T, v.discount, v.forward, OptionType::Call, 0.001);
}

}  // namespace Buehler
}  // namespace Finance
}  // namespace Zureduzad
