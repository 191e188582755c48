// Fixed, floating, mixed or amortising bond: issue date, notional, optional
// floating-rate underlying and the coupon schedule that describes every
// coupon cash flow per unit of notional. The notional is redeemed at expiry.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/CouponSchedule.h"
#include "Finance/Utils/ScheduleSpecification.h"

namespace Zureduzad {
namespace Finance {

class BondSpecification : public BaseSpecification {
public:
    using FixedCoupons = std::vector<std::pair<boost::posix_time::ptime, double>>;

    BondSpecification() = default;
    // General constructor. The notional must be positive; fixed coupons lie
    // between issue date and expiry and are strictly increasing in date, with
    // finite rates of either sign; fixed coupon k accrues from the previous coupon date (the issue
    // date for the first). Floating coupon k runs from floating period k to
    // k + 1 and fixes at its start, with spread, cap and floor k (0, 1e10 and
    // -1e10 beyond their lists). Two or more amortization factors give coupon
    // k (fixed and floating counted apart) factor k and must cover every coupon.
    BondSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                      const Currency& curr, const boost::posix_time::ptime& expiry,
                      const boost::posix_time::ptime& issueDate, double notional, DayCounter::Type dc,
                      const FixedCoupons& fixedCouponSchedule, const std::string& floatingRateUnderlying,
                      std::vector<boost::posix_time::ptime> floatingPeriods, const std::vector<double>& spreads,
                      const std::vector<double>& caps, const std::vector<double>& floors, const std::string& holidays,
                      std::int32_t exSettle, std::int32_t tradeSettle, const StringMap& descriptionFields,
                      const std::vector<double>& amortizationFactors);
    // Fixed bond: one coupon at the fixed rate per period of the generated
    // schedule (a WARNING and no coupons when it has fewer than two dates).
    BondSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                      const Currency& curr, const boost::posix_time::ptime& expiry,
                      const boost::posix_time::ptime& issueDate, double notional, double fixedRate,
                      const ScheduleSpecification& schedule, DayCounter::Type dc, const std::string& holidays,
                      std::int32_t exSettle, std::int32_t tradeSettle, const StringMap& descriptionFields);
    // Bond from ready coupons, taken in their order with their terms checked
    // (not their dates); the notional must be positive, as for every bond.
    BondSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                      const Currency& curr, const boost::posix_time::ptime& expiry,
                      const boost::posix_time::ptime& issueDate, double notional,
                      const std::vector<CouponDescription>& coupons, std::int32_t exSettle,
                      std::int32_t tradeSettle, const StringMap& descriptionFields,
                      const std::string& floatingRateUnderlying);
    // Floating bond: one coupon per period of the generated schedule, fixed at
    // the period start; no coupons without an underlying id.
    BondSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                      const Currency& curr, const boost::posix_time::ptime& expiry,
                      const boost::posix_time::ptime& issueDate, double notional, DayCounter::Type dc,
                      const ScheduleSpecification& schedule, const std::string& floatingRateUnderlying, double spread,
                      double cap, double floor, const std::string& holidays, std::int32_t exSettle,
                      std::int32_t tradeSettle, const StringMap& descriptionFields);

    // The schedule of the constructors that take a coupon frequency: forward
    // from the issue date to the expiry, the odd period last, no calendar. An
    // expiry before the issue date is refused, naming the bond.
    static ScheduleSpecification forwardSchedule(const std::string& id, const boost::posix_time::ptime& issueDate,
                                                 const boost::posix_time::ptime& expiry,
                                                 const Utilities::Period& period, const RollConvention& roll);

    std::string getClassName() const override { return "BondSpecification"; }
    // The latest of the maturity and the coupon payment dates: a coupon may
    // be paid after the maturity, and the bond owes it until then.
    boost::posix_time::ptime getLastPaymentDate() const override;

    double getNotional() const { return notional_; }
    const boost::posix_time::ptime& getIssueDate() const { return issueDate_; }
    bool hasFloat() const { return !floatingRateUnderlying_.empty(); }
    const std::string& getFloatingRateUnderlying() const { return floatingRateUnderlying_; }
    // The coupons in order of payment.
    const std::vector<CouponDescription>& getCouponSchedule() const { return couponSchedule_.getCoupons(); }
    // The schedule with its queries (accrued interest, payment dates, redemptions).
    const CouponSchedule& getSchedule() const { return couponSchedule_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)), CEREAL_NVP(issueDate_),
           CEREAL_NVP(notional_), CEREAL_NVP(dc_), CEREAL_NVP(fixedCouponSchedule_),
           CEREAL_NVP(floatingRateUnderlying_), CEREAL_NVP(floatingCouponPeriods_), CEREAL_NVP(floatingRateSpreads_),
           CEREAL_NVP(couponSchedule_));
        if (Archive::is_loading::value) checkNotional();
    }

protected:
    // Raises unless the notional is positive and finite: a bond of notional
    // 0 prices 0 and one of a negative notional a negative price. Every
    // constructor and reading check it. (The coupons check their own terms,
    // when added and when read.)
    void checkNotional() const;

    // The dates of the schedule; raises what the generator raises.
    static std::vector<boost::posix_time::ptime> scheduleDates(const ScheduleSpecification& schedule);

    boost::posix_time::ptime issueDate_;
    double notional_ = 0.0;
    std::string dc_;
    FixedCoupons fixedCouponSchedule_;
    std::string floatingRateUnderlying_;
    std::vector<boost::posix_time::ptime> floatingCouponPeriods_;
    std::vector<double> floatingRateSpreads_;
    CouponSchedule couponSchedule_;

private:
    // The terms every constructor stores: the base with product type "BOND" and
    // no underlying ids, issue date, notional (checked positive and finite) and
    // floating-rate underlying; no coupons yet.
    BondSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                      const Currency& curr, const boost::posix_time::ptime& expiry,
                      const boost::posix_time::ptime& issueDate, double notional,
                      const std::string& floatingRateUnderlying, const std::string& holidays, std::int32_t exSettle,
                      std::int32_t tradeSettle, const StringMap& descriptionFields);
};

}  // namespace Finance
}  // namespace Zureduzad
