#include "Finance/Specification/CouponSchedule.h"

#include <cmath>
#include <limits>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/FixingMap.h"
#include "Finance/Definition/ValuationDateRule.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using boost::posix_time::to_iso_string;

CouponSchedule::CouponSchedule(std::vector<CouponDescription> coupons) : coupons_(std::move(coupons)) {
    for (const auto& c : coupons_) c.checkTerms();
}

void CouponSchedule::sort_() const { ZUR_THROW("Not yet implemented."); }

void CouponSchedule::checkNewCoupon(const ptime& accrualStart, const ptime& accrualEnd,
                                    const ptime& paymentDate) const {
    if (!(accrualEnd > accrualStart))
        ZUR_THROW("Accrual start (" << to_iso_string(accrualStart) << ") must be before accrual end ("
                                    << to_iso_string(accrualEnd) << ").");
    if (paymentDate < accrualEnd) ZUR_THROW("Payment date must be after accrual end.");
}

void CouponSchedule::add(const ptime& accrualStart, const ptime& accrualEnd, const ptime& paymentDate,
                         DayCounter::Type dc, double anualizedFixedCoupon, double amortizationFactor) {
    checkNewCoupon(accrualStart, accrualEnd, paymentDate);
    // Coupons are kept in order of payment; one paid before the last is refused
    // before it is appended.
    if (!coupons_.empty() && paymentDate < coupons_.back().paymentDate_) sort_();
    CouponDescription coupon(accrualStart, accrualEnd, paymentDate, dc, anualizedFixedCoupon);
    coupon.amortizationFactor_ = amortizationFactor;
    coupon.checkTerms();
    coupons_.push_back(coupon);
    ZUR_LOG(DEBUG) << "Added fixed coupon, accrual-start: " << to_iso_string(accrualStart)
                   << ", accrual-end: " << to_iso_string(accrualEnd) << ", paymentdate: " << to_iso_string(paymentDate)
                   << ", daycounter: " << DayCounter::toString(dc) << ", coupon: " << 100.0 * anualizedFixedCoupon
                   << "%";
}

void CouponSchedule::add(const ptime& accrualStart, const ptime& accrualEnd, const ptime& paymentDate,
                         DayCounter::Type dc, const ptime& fixingDate, const ptime& floatingPeriodStart,
                         const ptime& floatingPeriodEnd, double floatingSpread, double floatingRateCap,
                         double floatingRateFloor, const std::string& floatingFixingUdl, double amortizationFactor) {
    checkNewCoupon(accrualStart, accrualEnd, paymentDate);
    if (floatingPeriodStart < fixingDate)
        ZUR_THROW("Fixing date (" << to_iso_string(fixingDate) << ") must be before floating start date ("
                                  << to_iso_string(floatingPeriodStart) << ")");
    if (!coupons_.empty() && paymentDate < coupons_.back().paymentDate_) sort_();
    CouponDescription coupon(accrualStart, accrualEnd, paymentDate, dc, 0.0, fixingDate, floatingPeriodStart,
                             floatingPeriodEnd, floatingSpread, floatingRateCap, floatingRateFloor,
                             floatingFixingUdl);
    coupon.amortizationFactor_ = amortizationFactor;
    coupon.checkTerms();
    coupons_.push_back(coupon);
}

double CouponSchedule::getAccrued(const ptime& valDate, double lastFixing) const {
    double accrued = 0.0;
    for (const auto& c : coupons_) {
        if (!(c.accrualStart_ < valDate && valDate < c.accrualEnd_)) continue;
        const double y = c.getDayCounter().yf(c.accrualStart_, valDate);
        accrued += y * c.getAccruedRate(lastFixing) * c.amortizationFactor_;
    }
    return accrued;
}

double CouponSchedule::getAccrued(const ptime& valDate, const PastFixings& lastFixing, double dayFixing,
                                  const std::shared_ptr<const DiscountCurve>& fwdCurve) const {
    double accrued = 0.0;
    for (std::size_t i = 0; i < coupons_.size(); ++i) {
        const CouponDescription& c = coupons_[i];
        if (!(c.accrualStart_ < valDate && valDate < c.accrualEnd_)) continue;
        const double y = c.getDayCounter().yf(c.accrualStart_, valDate);
        accrued += y * c.getAccruedRate(valDate, fwdCurve, lastFixing.of(i), dayFixing) * c.amortizationFactor_;
    }
    return accrued;
}

namespace {

// The last fixing in `fixings` of the owed floating coupons whose fixing date
// `fixedBy` accepts, read by ValuationDateRule (an infinite one is refused);
// `fallback` when there is none.
template <class Accept>
double scheduleFixing(const std::vector<CouponDescription>& coupons, const FixingMap* fixings, const ptime& valDate,
                      double fallback, Accept fixedBy) {
    double fixing = fallback;
    if (!fixings) return fixing;
    for (const auto& c : coupons) {
        if (c.isFixedCoupon() || !ValuationDateRule::isOwed(c.getPaymentDate(), valDate) || !fixedBy(c.getFixingDate()))
            continue;
        const double value = ValuationDateRule::fixingOf(fixings, c.getFixingUdl(), c.getFixingDate(), valDate);
        if (ValuationDateRule::read(c.getFixingDate(), valDate, value) == ValuationDateRule::Reading::Fixed)
            fixing = value;
    }
    return fixing;
}

}  // namespace

double CouponSchedule::getDayFixing(const FixingMap* fixings, const ptime& valDate) const {
    return scheduleFixing(coupons_, fixings, valDate, std::numeric_limits<double>::quiet_NaN(), [&](const ptime& d) {
        return ValuationDateRule::isOnValuationDay(d, valDate);
    });
}

double CouponSchedule::getPastFixing(const FixingMap* fixings, const ptime& valDate, double fallback) const {
    return scheduleFixing(coupons_, fixings, valDate, fallback,
                          [&](const ptime& d) { return ValuationDateRule::isFixedBeforeValuationDay(d, valDate); });
}

const CouponDescription* CouponSchedule::firstOwedFixedBefore(const ptime& valDate) const {
    for (const auto& c : coupons_)
        if (!c.isFixedCoupon() && ValuationDateRule::isOwed(c.getPaymentDate(), valDate) &&
            ValuationDateRule::isFixedBeforeValuationDay(c.getFixingDate(), valDate))
            return &c;
    return nullptr;
}

void CouponSchedule::getPaymentDates(std::vector<ptime>& dates, const ptime& valDate) const {
    dates.clear();
    for (const auto& c : coupons_)
        if (ValuationDateRule::isOwed(c.paymentDate_, valDate)) dates.push_back(c.paymentDate_);
}

void CouponSchedule::notionalSteps(std::vector<ptime>& dates, std::vector<double>& values, const ptime& valDate,
                                   const ptime& redemptionDate, bool outstanding) const {
    dates.clear();
    values.clear();
    for (std::size_t i = 0; i + 1 < coupons_.size(); ++i) {
        const auto& c = coupons_[i];
        const double next = coupons_[i + 1].amortizationFactor_;
        if (ValuationDateRule::isOwed(c.paymentDate_, valDate) && c.amortizationFactor_ != next) {
            dates.push_back(c.paymentDate_);
            values.push_back(outstanding ? c.amortizationFactor_ : c.amortizationFactor_ - next);
        }
    }
    dates.push_back(redemptionDate);
    values.push_back(coupons_.empty() ? 1.0 : coupons_.back().amortizationFactor_);
}

void CouponSchedule::getNotionalExchangeCashflows(std::vector<ptime>& dates, std::vector<double>& amounts,
                                                  const ptime& valDate, const ptime& redemptionDate) const {
    notionalSteps(dates, amounts, valDate, redemptionDate, false);
}

void CouponSchedule::getNotionalSchedule(std::vector<ptime>& dates, std::vector<double>& factors,
                                         const ptime& valDate, const ptime& redemptionDate) const {
    notionalSteps(dates, factors, valDate, redemptionDate, true);
}

}  // namespace Finance
}  // namespace Zureduzad
