#include "Finance/Specification/CallableBondSpecification.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

CallableBondSpecification::CallableBondSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& curr,
    const ptime& expiry, const ptime& issueDate, double notional, DayCounter::Type dc, const FixedCoupons& fixedCoupons,
    const std::string& floatingRateUnderlying, const std::vector<ptime>& floatingPeriods,
    const std::vector<ptime>& callDates, const std::vector<double>& callPrices, const std::vector<double>& spreads,
    const std::vector<double>& floatingRateCaps, const std::vector<double>& floatingRateFloors,
    const std::string& holidays)
    : BondSpecification(id, issuer, secLvl, curr, expiry, issueDate, notional, dc, fixedCoupons,
                        floatingRateUnderlying, floatingPeriods, spreads, floatingRateCaps, floatingRateFloors,
                        holidays, 0, 0, StringMap(), std::vector<double>()),
      callDates_(callDates),
      callPrices_(callPrices) {
    productType_ = "CALLABLE_BOND";
    if (callPrices_.empty()) callPrices_.assign(callDates_.size(), kParCallPrice);
    checkCallSchedule();
}

void CallableBondSpecification::checkCallSchedule() const {
    if (callPrices_.size() < callDates_.size())
        ZUR_THROW("CallableBondSpecification " << getObjectId() << ": " << callPrices_.size() << " call prices for "
                                               << callDates_.size()
                                               << " call dates, one price per call date needed!");
    // A call price caps the bond's value per unit of notional: one that is
    // not a positive finite amount would price the bond at or below zero.
    for (std::size_t i = 0; i < callPrices_.size(); ++i)
        if (!(std::isfinite(callPrices_[i]) && callPrices_[i] > 0.0))
            ZUR_THROW("CallableBondSpecification " << getObjectId() << ": call price " << callPrices_[i] << " (entry "
                                                   << i << ") must be a positive finite amount per unit of notional");
}

CallableBondSpecification::CallableBondSpecification(const std::string& id, const std::string& issuer,
                                                     const SecuritizationLevel& secLvl, const Currency& curr,
                                                     const ptime& expiry, const ptime& issueDate, double notional,
                                                     DayCounter::Type dc, const Utilities::Period& couponFreq,
                                                     double coupon, const RollConvention& rollConvention,
                                                     const std::string& holidays)
    : BondSpecification(id, issuer, secLvl, curr, expiry, issueDate, notional, coupon,
                        forwardSchedule(id, issueDate, expiry, couponFreq, rollConvention), dc, holidays, 0, 0,
                        StringMap()) {
    productType_ = "CALLABLE_BOND";
    for (const auto& c : getCouponSchedule())
        if (c.getPaymentDate() > issueDate_) callDates_.push_back(c.getPaymentDate());
    callPrices_.assign(callDates_.size(), kParCallPrice);
}

CallableBondSpecification::CallableBondSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& curr,
    const ptime& expiry, const ptime& issueDate, double notional, DayCounter::Type dc,
    const Utilities::Period& couponFreq, const std::string& floatingRateUnderlying, double spread,
    double floatingRateCap, double floatingRateFloor, const RollConvention& rollConvention,
    const std::string& holidays)
    : BondSpecification(id, issuer, secLvl, curr, expiry, issueDate, notional, dc,
                        forwardSchedule(id, issueDate, expiry, couponFreq, rollConvention), floatingRateUnderlying,
                        spread, floatingRateCap, floatingRateFloor, holidays, 0, 0, StringMap()) {
    productType_ = "CALLABLE_BOND";
    for (const auto& c : getCouponSchedule())
        if (!c.isFixedCoupon() && c.getFixingDate() < expiry_) callDates_.push_back(c.getFixingDate());
    callPrices_.assign(callDates_.size(), kParCallPrice);
}

}  // namespace Finance
}  // namespace Zureduzad
