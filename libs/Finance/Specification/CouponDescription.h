// One coupon period of a bond: accrual period, payment date and day counter,
// an annualised fixed rate, the terms of a floating rate (fixing date,
// projection period, fixing underlying, spread, cap and floor) and the share
// of the bond's notional outstanding in the period. Amounts are per unit of
// the bond's notional.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class DiscountCurve;
class CouponSchedule;

class CouponDescription {
public:
    using CurveMap = std::map<std::string, std::shared_ptr<const DiscountCurve>>;

    // Archive constructor: dates not-a-date-time, undefined day counter, zeros.
    CouponDescription() = default;
    // Stores the terms with amortization factor 1 and the accrual year
    // fraction under dc; checks nothing (the schedule's add does).
    CouponDescription(const boost::posix_time::ptime& accrualStart, const boost::posix_time::ptime& accrualEnd,
                      const boost::posix_time::ptime& paymentDate, DayCounter::Type dc, double anualizedFixedCoupon,
                      const boost::posix_time::ptime& fixingDate = boost::posix_time::ptime(),
                      const boost::posix_time::ptime& floatingPeriodStart = boost::posix_time::ptime(),
                      const boost::posix_time::ptime& floatingPeriodEnd = boost::posix_time::ptime(),
                      double floatingSpread = 0.0, double floatingRateCap = 1e10, double floatingRateFloor = -1e10,
                      const std::string& floatingFixingUdl = std::string());

    const boost::posix_time::ptime& getAccrualStart() const { return accrualStart_; }
    const boost::posix_time::ptime& getAccruelEnd() const { return accrualEnd_; }
    const boost::posix_time::ptime& getPaymentDate() const { return paymentDate_; }
    const boost::posix_time::ptime& getFixingDate() const { return fixingDate_; }
    const boost::posix_time::ptime& getFloatingStart() const { return floatingPeriodStart_; }
    const boost::posix_time::ptime& getFloatingEnd() const { return floatingPeriodEnd_; }
    DayCounter::Type getDayCounterType() const { return dc_; }
    // The coupon's day counter, shared by every coupon of its convention;
    // raises "Unknown daycounter type" for the undefined one.
    const DayCounter& getDayCounter() const { return dayCounterOf(dc_); }
    static const DayCounter& dayCounterOf(DayCounter::Type type);
    double getFixedCoupon() const { return anualizedFixedCoupon_; }
    double getFloatingSpread() const { return floatingSpread_; }
    double getFloatingCap() const { return floatingRateCap_; }
    double getFloatingFloor() const { return floatingRateFloor_; }
    double getAccrualPeriod() const { return accrualPeriodLength_; }
    double getAmortizationFactor() const { return amortizationFactor_; }
    const std::string& getFixingUdl() const { return floatingFixingUdl_; }
    bool isFixedCoupon() const { return floatingFixingUdl_.empty(); }

    // Accrual length x fixed rate x amortization factor.
    double getCashflowFixedCoupon() const;
    // Accrual length x spread x amortization factor.
    double getCashflowSpread() const;

    // Whether the coupon's rate is fixed at valDate rather than forecast, by
    // the rule of ValuationDateRule: fixed on an earlier day, or on the
    // valuation day (at any time of it) with that day's fixing `dayFixing`
    // given (NaN when none is).
    bool isFixedAt(const boost::posix_time::ptime& valDate, double dayFixing) const;
    // Where a forecast of the floating period at valDate starts: its start,
    // or valDate for a period that started before it.
    boost::posix_time::ptime getForecastStart(const boost::posix_time::ptime& valDate) const;
    // The share of the floating period's length (in the coupon's day count)
    // that its forecast at valDate covers: 1 unless the period started
    // before valDate.
    double getForecastShare(const boost::posix_time::ptime& valDate) const;

    // The index fixing the coupon pays at valDate: lastFixing when it fixed
    // on an earlier day, dayFixing when it fixes on the valuation day and that
    // fixing is given; NaN when its rate is forecast (or it is fixed).
    double getFixingAt(const boost::posix_time::ptime& valDate, double lastFixing, double dayFixing) const;
    // The floating rate within cap and floor at valDate: fixing + spread for
    // a fixing that is a number, else the rate projected on fwdCurve over the
    // floating period from its forecast start plus the spread (raises
    // without a curve).
    double getFloatRate(const boost::posix_time::ptime& valDate,
                        const std::shared_ptr<const DiscountCurve>& fwdCurve, double fixing) const;

    // Floating cash flow per unit notional; 0 for a fixed coupon. A coupon
    // fixed on an earlier day pays lastFixing + spread, one fixed on the
    // valuation day with its fixing given dayFixing + spread, any other the
    // rate projected on fwdCurve over the floating period from its forecast
    // start (getForecastStart) plus the spread;
    // each rate is bounded by the coupon's cap and floor.
    double getCashflowFloatCoupon(const boost::posix_time::ptime& valDate,
                                  const std::shared_ptr<const DiscountCurve>& fwdCurve, double lastFixing,
                                  double dayFixing = std::numeric_limits<double>::quiet_NaN()) const;
    // The same from the curve held under the coupon's fixing underlying.
    double getCashflowFloatCoupon(const boost::posix_time::ptime& valDate, const CurveMap& fwdCurves,
                                  double lastFixing, double dayFixing = std::numeric_limits<double>::quiet_NaN()) const;

    // The coupon rate accrued up to a date inside the accrual period: the fixed
    // rate, or for a floating coupon lastFixing + spread within cap and floor.
    double getAccruedRate(double lastFixing) const;
    // The same at the coupon's own rate at valDate: the fixed rate, or the
    // floating rate (getFloatRate) at its fixing (getFixingAt).
    double getAccruedRate(const boost::posix_time::ptime& valDate,
                          const std::shared_ptr<const DiscountCurve>& fwdCurve, double lastFixing,
                          double dayFixing) const;

    // The rate within the coupon's cap and floor.
    double boundedRate(double rate) const;

    // Raises unless the rate, spread, amortization factor and accrual length
    // are finite, cap and floor are numbers that bound (a cap of -inf or a
    // floor of +inf would make the rate infinite), the amortization factor is
    // not negative and the accrual length is positive, or 0 where the day
    // counter gives the accrual dates no length (a stored length is taken as
    // it stands, not compared with the year fraction of the accrual dates).
    // The schedule checks each coupon it takes; reading checks each coupon
    // read.
    void checkTerms() const;

    template <class Archive>
    void save(Archive& ar, const std::uint32_t /*version*/) const {
        ar(CEREAL_NVP(accrualStart_), CEREAL_NVP(accrualEnd_), CEREAL_NVP(paymentDate_), CEREAL_NVP(fixingDate_),
           CEREAL_NVP(floatingPeriodStart_), CEREAL_NVP(floatingPeriodEnd_),
           cereal::make_nvp("dc_", DayCounter::toString(dc_)), CEREAL_NVP(floatingSpread_),
           CEREAL_NVP(floatingRateCap_), CEREAL_NVP(floatingRateFloor_), CEREAL_NVP(anualizedFixedCoupon_),
           CEREAL_NVP(accrualPeriodLength_), CEREAL_NVP(floatingFixingUdl_), CEREAL_NVP(amortizationFactor_));
    }
    template <class Archive>
    void load(Archive& ar, const std::uint32_t /*version*/) {
        std::string dc;
        ar(CEREAL_NVP(accrualStart_), CEREAL_NVP(accrualEnd_), CEREAL_NVP(paymentDate_), CEREAL_NVP(fixingDate_),
           CEREAL_NVP(floatingPeriodStart_), CEREAL_NVP(floatingPeriodEnd_), cereal::make_nvp("dc_", dc));
        dc_ = DayCounter::fromString(dc);
        ar(CEREAL_NVP(floatingSpread_), CEREAL_NVP(floatingRateCap_), CEREAL_NVP(floatingRateFloor_),
           CEREAL_NVP(anualizedFixedCoupon_), CEREAL_NVP(accrualPeriodLength_), CEREAL_NVP(floatingFixingUdl_),
           CEREAL_NVP(amortizationFactor_));
        checkTerms();
    }

private:
    friend class CouponSchedule;

    boost::posix_time::ptime accrualStart_;
    boost::posix_time::ptime accrualEnd_;
    boost::posix_time::ptime paymentDate_;
    boost::posix_time::ptime fixingDate_;
    boost::posix_time::ptime floatingPeriodStart_;
    boost::posix_time::ptime floatingPeriodEnd_;
    DayCounter::Type dc_ = DayCounter::UNDEF;
    double floatingRateCap_ = 1e10;
    double floatingRateFloor_ = -1e10;
    double floatingSpread_ = 0.0;
    double anualizedFixedCoupon_ = 0.0;
    double accrualPeriodLength_ = 0.0;
    std::string floatingFixingUdl_;
    double amortizationFactor_ = 1.0;
};

}  // namespace Finance
}  // namespace Zureduzad
