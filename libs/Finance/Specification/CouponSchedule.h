// The ordered coupons of a bond, checked as they are added, and the queries of
// the bond pricers: accrued interest, payment dates, notional redemptions and
// the outstanding-notional schedule, all per unit of the bond's notional.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Specification/CouponDescription.h"
#include "Finance/Specification/PastFixings.h"

namespace Zureduzad {
namespace Finance {

class FixingMap;

class CouponSchedule {
public:
    CouponSchedule() = default;
    // Takes the coupons in their order; only their terms are checked
    // (CouponDescription::checkTerms), not their dates.
    explicit CouponSchedule(std::vector<CouponDescription> coupons);

    // Appends a fixed coupon. The accrual period must have positive length,
    // the payment lie on or after the accrual end and not before the payment
    // of the last coupon; a refused coupon leaves the schedule unchanged.
    void add(const boost::posix_time::ptime& accrualStart, const boost::posix_time::ptime& accrualEnd,
             const boost::posix_time::ptime& paymentDate, DayCounter::Type dc, double anualizedFixedCoupon,
             double amortizationFactor);
    // Appends a floating coupon (fixed rate 0) with the checks of the fixed
    // form; the fixing must also lie on or before the floating period start.
    void add(const boost::posix_time::ptime& accrualStart, const boost::posix_time::ptime& accrualEnd,
             const boost::posix_time::ptime& paymentDate, DayCounter::Type dc,
             const boost::posix_time::ptime& fixingDate, const boost::posix_time::ptime& floatingPeriodStart,
             const boost::posix_time::ptime& floatingPeriodEnd, double floatingSpread, double floatingRateCap,
             double floatingRateFloor, const std::string& floatingFixingUdl, double amortizationFactor);

    // Interest accrued at valDate over the coupons whose accrual period holds
    // it strictly inside; a floating coupon accrues lastFixing + spread.
    double getAccrued(const boost::posix_time::ptime& valDate, double lastFixing) const;
    // The same, each coupon at its own rate at valDate: a fixed coupon at its
    // rate, a floating one at its fixing (lastFixing of its position when it
    // fixed on an earlier day, dayFixing when it fixes on the valuation day
    // and that is given) + spread, else at its forecast on fwdCurve.
    double getAccrued(const boost::posix_time::ptime& valDate, const PastFixings& lastFixing, double dayFixing,
                      const std::shared_ptr<const DiscountCurve>& fwdCurve) const;
    // Payment dates strictly after valDate, in coupon order (the order of the
    // pricers' per-coupon amounts).
    void getPaymentDates(std::vector<boost::posix_time::ptime>& dates, const boost::posix_time::ptime& valDate) const;
    // Amortisation steps paid after valDate, then the redemption of the
    // remaining factor (1 without coupons) at redemptionDate.
    void getNotionalExchangeCashflows(std::vector<boost::posix_time::ptime>& dates, std::vector<double>& amounts,
                                      const boost::posix_time::ptime& valDate,
                                      const boost::posix_time::ptime& redemptionDate) const;
    // The factor outstanding up to each such step, then the last factor at redemptionDate.
    void getNotionalSchedule(std::vector<boost::posix_time::ptime>& dates, std::vector<double>& factors,
                             const boost::posix_time::ptime& valDate,
                             const boost::posix_time::ptime& redemptionDate) const;

    // The fixing given in `fixings` for the floating coupon still owed at
    // valDate that fixes on the valuation day (at any time of it); NaN when
    // there is no such coupon or fixing, or no map.
    double getDayFixing(const FixingMap* fixings, const boost::posix_time::ptime& valDate) const;
    // The fixing given in `fixings` for the floating coupon still owed at
    // valDate that fixed on an earlier day; `fallback` (the bond's past
    // fixing) when there is no such fixing or no map.
    double getPastFixing(const FixingMap* fixings, const boost::posix_time::ptime& valDate, double fallback) const;
    // The first floating coupon still owed at valDate whose rate fixed on an
    // earlier day (it needs a past fixing); null when there is none.
    const CouponDescription* firstOwedFixedBefore(const boost::posix_time::ptime& valDate) const;

    const std::vector<CouponDescription>& getCoupons() const { return coupons_; }
    bool empty() const { return coupons_.empty(); }
    std::size_t size() const { return coupons_.size(); }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(coupons_));
    }

private:
    // Checks shared by both forms of add; raises when the coupon is refused.
    void checkNewCoupon(const boost::posix_time::ptime& accrualStart, const boost::posix_time::ptime& accrualEnd,
                        const boost::posix_time::ptime& paymentDate) const;
    // Reordering the coupons is not provided: raises "Not yet implemented.".
    [[noreturn]] void sort_() const;
    // Steps of the amortization factor after valDate, as (date, value) pairs
    // with value = step (redemptions) or outstanding factor (schedule).
    void notionalSteps(std::vector<boost::posix_time::ptime>& dates, std::vector<double>& values,
                       const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& redemptionDate,
                       bool outstanding) const;

    std::vector<CouponDescription> coupons_;
};

}  // namespace Finance
}  // namespace Zureduzad
