#include "Finance/Specification/BondSpecification.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

BondSpecification::BondSpecification(const std::string& id, const std::string& issuer,
                                     const SecuritizationLevel& secLvl, const Currency& curr,
                                     const boost::posix_time::ptime& expiry,
                                     const boost::posix_time::ptime& issueDate, double notional,
                                     DayCounter::Type /*dc*/, const FixedCoupons& fixedCouponSchedule,
                                     const std::string& floatingRateUnderlying,
                                     std::vector<boost::posix_time::ptime> floatingPeriods,
                                     const std::vector<double>& /*spreads*/, const std::vector<double>& /*caps*/,
                                     const std::vector<double>& /*floors*/, const std::string& holidays,
                                     std::int32_t exSettle, std::int32_t tradeSettle,
                                     const StringMap& descriptionFields,
                                     const std::vector<double>& /*amortizationFactors*/)
    : BaseSpecification(id, expiry, issuer, curr, secLvl, {}, holidays, exSettle, tradeSettle, descriptionFields,
                        "BOND"),
      issueDate_(issueDate),
      notional_(notional),
      floatingRateUnderlying_(floatingRateUnderlying) {
    if (!(notional_ > 0.0)) ZUR_THROW("BondSpecification(): Notional must be positive!");
    for (const auto& c : fixedCouponSchedule) {
        if (c.first < issueDate_) ZUR_THROW("BondSpecification(): Coupon exDates must be after issue Date!");
        if (c.first > expiry_) ZUR_THROW("BondSpecification(): Coupon exDates must not be after the Expiry!");
        if (c.second < 0.0) ZUR_THROW("BondSpecification(): Coupons must be non-negative!");
    }
    for (std::size_t i = 1; i < fixedCouponSchedule.size(); ++i)
        if (!(fixedCouponSchedule[i - 1].first < fixedCouponSchedule[i].first))
            ZUR_THROW("BondSpecification(): Coupon payDates must be sorted!");
    ZUR_REQUIRE(fixedCouponSchedule.empty() && floatingPeriods.size() < 2,
                "BondSpecification(): bonds with coupons are not yet supported");
}

}  // namespace Finance
}  // namespace Zureduzad
