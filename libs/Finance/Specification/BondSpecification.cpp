#include "Finance/Specification/BondSpecification.h"

#include <algorithm>
#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Utils/ScheduleGenerator.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

double entryOr(const std::vector<double>& values, std::size_t k, double fallback) {
    return k < values.size() ? values[k] : fallback;
}

}  // namespace

BondSpecification::BondSpecification(const std::string& id, const std::string& issuer,
                                     const SecuritizationLevel& secLvl, const Currency& curr, const ptime& expiry,
                                     const ptime& issueDate, double notional,
                                     const std::string& floatingRateUnderlying, const std::string& holidays,
                                     std::int32_t exSettle, std::int32_t tradeSettle,
                                     const StringMap& descriptionFields)
    : BaseSpecification(id, expiry, issuer, curr, secLvl, {}, holidays, exSettle, tradeSettle, descriptionFields,
                        "BOND"),
      issueDate_(issueDate),
      notional_(notional),
      floatingRateUnderlying_(floatingRateUnderlying) {
    checkNotional();
}

ScheduleSpecification BondSpecification::forwardSchedule(const std::string& id, const ptime& issueDate,
                                                         const ptime& expiry, const Utilities::Period& period,
                                                         const RollConvention& roll) {
    if (issueDate > expiry)
        ZUR_THROW("Start date of schedule is not before end date. Bond "
                  << id << " matures on " << boost::posix_time::to_simple_string(expiry) << ", before its issue date "
                  << boost::posix_time::to_simple_string(issueDate) << ": give an expiry on or after the issue date");
    return ScheduleSpecification(issueDate, expiry, period, ScheduleSpecification::Forward, roll, nullptr);
}

void BondSpecification::checkNotional() const {
    if (!(notional_ > 0.0)) ZUR_THROW("BondSpecification(): Notional must be positive!");
    if (!std::isfinite(notional_))
        ZUR_THROW("BondSpecification " << objId_ << ": Notional must be a finite number, not " << notional_ << "!");
}

std::vector<ptime> BondSpecification::scheduleDates(const ScheduleSpecification& schedule) {
    std::vector<ptime> dates;
    ScheduleGenerator::generate(dates, schedule.start_, schedule.end_, schedule.tenor_, schedule.rollConvention_,
                                schedule.calendar_, schedule.rule_);
    return dates;
}

BondSpecification::BondSpecification(const std::string& id, const std::string& issuer,
                                     const SecuritizationLevel& secLvl, const Currency& curr, const ptime& expiry,
                                     const ptime& issueDate, double notional, DayCounter::Type dc,
                                     const FixedCoupons& fixedCouponSchedule,
                                     const std::string& floatingRateUnderlying, std::vector<ptime> floatingPeriods,
                                     const std::vector<double>& spreads, const std::vector<double>& caps,
                                     const std::vector<double>& floors, const std::string& holidays,
                                     std::int32_t exSettle, std::int32_t tradeSettle,
                                     const StringMap& descriptionFields,
                                     const std::vector<double>& amortizationFactors)
    : BondSpecification(id, issuer, secLvl, curr, expiry, issueDate, notional, floatingRateUnderlying, holidays,
                        exSettle, tradeSettle, descriptionFields) {
    // A rate may be negative, as the schedule and coupon-list constructors and
    // stored files allow: the bond then charges its holder that coupon. The
    // coupons refuse rates that are not finite numbers when they are added.
    for (const auto& c : fixedCouponSchedule) {
        if (c.first < issueDate_) ZUR_THROW("BondSpecification(): Coupon exDates must be after issue Date!");
        if (c.first > expiry_) ZUR_THROW("BondSpecification(): Coupon exDates must not be after the Expiry!");
    }
    for (std::size_t i = 1; i < fixedCouponSchedule.size(); ++i)
        if (!(fixedCouponSchedule[i - 1].first < fixedCouponSchedule[i].first))
            ZUR_THROW("BondSpecification(): Coupon payDates must be sorted!");

    const std::size_t nFloating = floatingPeriods.size() < 2 ? 0 : floatingPeriods.size() - 1;
    // Without the rate that fixes them, the floating coupons would pay
    // nothing and the bond would price as if it had none.
    if (nFloating > 0 && floatingRateUnderlying_.empty())
        ZUR_THROW("BondSpecification " << id << ": floatingRateUnderlying is empty, but " << nFloating
                                       << " floating periods are given; name the rate that fixes their coupons");
    const bool amortizing = amortizationFactors.size() >= 2;
    const std::size_t nCoupons = std::max(fixedCouponSchedule.size(), nFloating);
    if (amortizing && amortizationFactors.size() < nCoupons)
        ZUR_THROW("BondSpecification(): " << amortizationFactors.size() << " amortization factors for " << nCoupons
                                          << " coupons, one factor per coupon needed!");
    const auto factor = [&](std::size_t k) { return amortizing ? amortizationFactors[k] : 1.0; };

    for (std::size_t k = 0; k < fixedCouponSchedule.size(); ++k) {
        const ptime& start = k == 0 ? issueDate_ : fixedCouponSchedule[k - 1].first;
        const ptime& end = fixedCouponSchedule[k].first;
        couponSchedule_.add(start, end, end, dc, fixedCouponSchedule[k].second, factor(k));
    }
    for (std::size_t k = 0; k < nFloating; ++k) {
        const ptime& start = floatingPeriods[k];
        const ptime& end = floatingPeriods[k + 1];
        couponSchedule_.add(start, end, end, dc, start, start, end, entryOr(spreads, k, 0.0),
                            entryOr(caps, k, 1e10), entryOr(floors, k, -1e10), floatingRateUnderlying_, factor(k));
    }
}

BondSpecification::BondSpecification(const std::string& id, const std::string& issuer,
                                     const SecuritizationLevel& secLvl, const Currency& curr, const ptime& expiry,
                                     const ptime& issueDate, double notional, double fixedRate,
                                     const ScheduleSpecification& schedule, DayCounter::Type dc,
                                     const std::string& holidays, std::int32_t exSettle, std::int32_t tradeSettle,
                                     const StringMap& descriptionFields)
    : BondSpecification(id, issuer, secLvl, curr, expiry, issueDate, notional, "", holidays, exSettle, tradeSettle,
                        descriptionFields) {
    const auto dates = scheduleDates(schedule);
    if (dates.size() < 2) {
        ZUR_LOG(WARNING) << "Couponschedule " << id << " does not contain an element.";
        return;
    }
    for (std::size_t i = 1; i < dates.size(); ++i) couponSchedule_.add(dates[i - 1], dates[i], dates[i], dc, fixedRate, 1.0);
}

BondSpecification::BondSpecification(const std::string& id, const std::string& issuer,
                                     const SecuritizationLevel& secLvl, const Currency& curr, const ptime& expiry,
                                     const ptime& issueDate, double notional,
                                     const std::vector<CouponDescription>& coupons, std::int32_t exSettle,
                                     std::int32_t tradeSettle, const StringMap& descriptionFields,
                                     const std::string& floatingRateUnderlying)
    : BondSpecification(id, issuer, secLvl, curr, expiry, issueDate, notional, floatingRateUnderlying, "", exSettle,
                        tradeSettle, descriptionFields) {
    couponSchedule_ = CouponSchedule(coupons);
}

BondSpecification::BondSpecification(const std::string& id, const std::string& issuer,
                                     const SecuritizationLevel& secLvl, const Currency& curr, const ptime& expiry,
                                     const ptime& issueDate, double notional, DayCounter::Type dc,
                                     const ScheduleSpecification& schedule,
                                     const std::string& floatingRateUnderlying, double spread, double cap,
                                     double floor, const std::string& holidays, std::int32_t exSettle,
                                     std::int32_t tradeSettle, const StringMap& descriptionFields)
    : BondSpecification(id, issuer, secLvl, curr, expiry, issueDate, notional, floatingRateUnderlying, holidays,
                        exSettle, tradeSettle, descriptionFields) {
    if (floatingRateUnderlying_.empty()) return;
    const auto dates = scheduleDates(schedule);
    for (std::size_t i = 1; i < dates.size(); ++i)
        couponSchedule_.add(dates[i - 1], dates[i], dates[i], dc, dates[i - 1], dates[i - 1], dates[i], spread, cap,
                            floor, floatingRateUnderlying_, 1.0);
}

boost::posix_time::ptime BondSpecification::getLastPaymentDate() const {
    boost::posix_time::ptime last = expiry_;
    for (const auto& c : getCouponSchedule()) keepLater(last, c.getPaymentDate());
    return last;
}

}  // namespace Finance
}  // namespace Zureduzad
