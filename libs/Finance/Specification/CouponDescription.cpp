#include "Finance/Specification/CouponDescription.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

template <DayCounter::Type T>
const DayCounter& sharedDayCounter() {
    static const DayCounter dc(T);
    return dc;
}

}  // namespace

const DayCounter& CouponDescription::dayCounterOf(DayCounter::Type type) {
    switch (type) {
        case DayCounter::ActAct: return sharedDayCounter<DayCounter::ActAct>();
        case DayCounter::Act365Fixed: return sharedDayCounter<DayCounter::Act365Fixed>();
        case DayCounter::Act360: return sharedDayCounter<DayCounter::Act360>();
        case DayCounter::ThirtyU360: return sharedDayCounter<DayCounter::ThirtyU360>();
        case DayCounter::ThirtyE360: return sharedDayCounter<DayCounter::ThirtyE360>();
        case DayCounter::Act252: return sharedDayCounter<DayCounter::Act252>();
        default: break;
    }
    ZUR_THROW("Unknown daycounter type");
}

CouponDescription::CouponDescription(const boost::posix_time::ptime& accrualStart,
                                     const boost::posix_time::ptime& accrualEnd,
                                     const boost::posix_time::ptime& paymentDate, DayCounter::Type dc,
                                     double anualizedFixedCoupon, const boost::posix_time::ptime& fixingDate,
                                     const boost::posix_time::ptime& floatingPeriodStart,
                                     const boost::posix_time::ptime& floatingPeriodEnd, double floatingSpread,
                                     double floatingRateCap, double floatingRateFloor,
                                     const std::string& floatingFixingUdl)
    : accrualStart_(accrualStart),
      accrualEnd_(accrualEnd),
      paymentDate_(paymentDate),
      fixingDate_(fixingDate),
      floatingPeriodStart_(floatingPeriodStart),
      floatingPeriodEnd_(floatingPeriodEnd),
      dc_(dc),
      floatingRateCap_(floatingRateCap),
      floatingRateFloor_(floatingRateFloor),
      floatingSpread_(floatingSpread),
      anualizedFixedCoupon_(anualizedFixedCoupon),
      accrualPeriodLength_(dayCounterOf(dc).yf(accrualStart, accrualEnd)),
      floatingFixingUdl_(floatingFixingUdl) {}

double CouponDescription::getCashflowFixedCoupon() const {
    return accrualPeriodLength_ * anualizedFixedCoupon_ * amortizationFactor_;
}

double CouponDescription::getCashflowSpread() const {
    return floatingSpread_ * accrualPeriodLength_ * amortizationFactor_;
}

double CouponDescription::boundedRate(double rate) const {
    return std::min(floatingRateCap_, std::max(floatingRateFloor_, rate));
}

namespace {

// A term that is not a number turns every amount of the coupon into NaN, an
// infinite one into an infinite price.
void requireFinite(double value, const char* term) {
    if (std::isnan(value)) ZUR_THROW("Coupon " << term << " must be a number, not NaN.");
    if (std::isinf(value)) ZUR_THROW("Coupon " << term << " must be finite, not " << value << ".");
}

// The floating rate of coupon c at valDate at its own fixing (lastFixing,
// dayFixing or a forecast, CouponDescription::getFixingAt); a coupon fixed on
// an earlier day without its fixing pays NaN, never a forecast.
double floatRateAt(const CouponDescription& c, const boost::posix_time::ptime& valDate,
                   const std::shared_ptr<const DiscountCurve>& fwdCurve, double lastFixing, double dayFixing) {
    if (ValuationDateRule::isFixedBeforeValuationDay(c.getFixingDate(), valDate) && std::isnan(lastFixing))
        return lastFixing;
    return c.getFloatRate(valDate, fwdCurve, c.getFixingAt(valDate, lastFixing, dayFixing));
}

}  // namespace

void CouponDescription::checkTerms() const {
    requireFinite(anualizedFixedCoupon_, "rate");
    requireFinite(floatingSpread_, "spread");
    if (std::isnan(floatingRateCap_)) ZUR_THROW("Coupon cap must be a number, not NaN.");
    if (std::isnan(floatingRateFloor_)) ZUR_THROW("Coupon floor must be a number, not NaN.");
    if (floatingRateCap_ == -HUGE_VAL) ZUR_THROW("Coupon cap must not be -inf.");
    if (floatingRateFloor_ == HUGE_VAL) ZUR_THROW("Coupon floor must not be inf.");
    requireFinite(amortizationFactor_, "amortization factor");
    // The share of the notional outstanding: a negative one turns every
    // amount of the coupon round.
    if (amortizationFactor_ < 0.0)
        ZUR_THROW("Coupon amortization factor must not be negative, not " << amortizationFactor_ << ".");
    requireFinite(accrualPeriodLength_, "accrual length");
    // The accrual length is taken as stored (a hand-set stub, another
    // system's count of the period); it only has to be a length. A length of
    // 0 is one only where the day counter gives the accrual dates none (30/360
    // from the 30th to the 31st, Act/252 over a weekend).
    if (accrualPeriodLength_ == 0.0 && dc_ != DayCounter::UNDEF && !accrualStart_.is_special() &&
        !accrualEnd_.is_special() && getDayCounter().yf(accrualStart_, accrualEnd_) == 0.0)
        return;
    if (!(accrualPeriodLength_ > 0.0))
        ZUR_THROW("Coupon accrual length must be positive, not " << accrualPeriodLength_ << ".");
}

double CouponDescription::getAccruedRate(double lastFixing) const {
    if (isFixedCoupon()) return anualizedFixedCoupon_;
    return boundedRate(lastFixing + floatingSpread_);
}

double CouponDescription::getAccruedRate(const boost::posix_time::ptime& valDate,
                                         const std::shared_ptr<const DiscountCurve>& fwdCurve, double lastFixing,
                                         double dayFixing) const {
    if (isFixedCoupon()) return anualizedFixedCoupon_;
    return floatRateAt(*this, valDate, fwdCurve, lastFixing, dayFixing);
}

bool CouponDescription::isFixedAt(const boost::posix_time::ptime& valDate, double dayFixing) const {
    return ValuationDateRule::isFixedBeforeValuationDay(fixingDate_, valDate) ||
           ValuationDateRule::read(fixingDate_, valDate, dayFixing) == ValuationDateRule::Reading::Fixed;
}

boost::posix_time::ptime CouponDescription::getForecastStart(const boost::posix_time::ptime& valDate) const {
    return ValuationDateRule::forecastStart(floatingPeriodStart_, valDate);
}

double CouponDescription::getForecastShare(const boost::posix_time::ptime& valDate) const {
    const boost::posix_time::ptime start = getForecastStart(valDate);
    if (start == floatingPeriodStart_) return 1.0;
    const double whole = getDayCounter().yf(floatingPeriodStart_, floatingPeriodEnd_);
    return whole > 0.0 ? getDayCounter().yf(start, floatingPeriodEnd_) / whole : 1.0;
}

double CouponDescription::getFixingAt(const boost::posix_time::ptime& valDate, double lastFixing,
                                      double dayFixing) const {
    if (isFixedCoupon()) return std::numeric_limits<double>::quiet_NaN();
    if (ValuationDateRule::isFixedBeforeValuationDay(fixingDate_, valDate)) return lastFixing;
    return isFixedAt(valDate, dayFixing) ? dayFixing : std::numeric_limits<double>::quiet_NaN();
}

double CouponDescription::getFloatRate(const boost::posix_time::ptime& valDate,
                                       const std::shared_ptr<const DiscountCurve>& fwdCurve, double fixing) const {
    if (!std::isnan(fixing)) return boundedRate(fixing + floatingSpread_);
    if (!fwdCurve) ZUR_THROW("No forward curve for underlying " << floatingFixingUdl_ << " given");
    const boost::posix_time::ptime start = getForecastStart(valDate);
    const double tau = getDayCounter().yf(start, floatingPeriodEnd_);
    const double P = fwdCurve->valueFwd(valDate, start, floatingPeriodEnd_);
    return boundedRate((1.0 / P - 1.0) / tau + floatingSpread_);
}

double CouponDescription::getCashflowFloatCoupon(const boost::posix_time::ptime& valDate,
                                                 const std::shared_ptr<const DiscountCurve>& fwdCurve,
                                                 double lastFixing, double dayFixing) const {
    if (isFixedCoupon()) return 0.0;
    return accrualPeriodLength_ * floatRateAt(*this, valDate, fwdCurve, lastFixing, dayFixing) * amortizationFactor_;
}

double CouponDescription::getCashflowFloatCoupon(const boost::posix_time::ptime& valDate, const CurveMap& fwdCurves,
                                                 double lastFixing, double dayFixing) const {
    if (isFixedCoupon()) return 0.0;
    const auto found = fwdCurves.find(floatingFixingUdl_);
    if (found == fwdCurves.end()) ZUR_THROW("No forward curve for underlying " << floatingFixingUdl_ << " given");
    return getCashflowFloatCoupon(valDate, found->second, lastFixing, dayFixing);
}

}  // namespace Finance
}  // namespace Zureduzad
