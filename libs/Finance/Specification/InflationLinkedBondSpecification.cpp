#include "Finance/Specification/InflationLinkedBondSpecification.h"

#include <stdexcept>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

InflationLinkedBondSpecification::InflationLinkedBondSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& curr,
    const ptime& issueDate, const ptime& expiry, double notional, const std::vector<CouponDescription>& coupons,
    std::uint32_t inflationLag, const std::string& inflationInterpolation, const std::string& inflationIndex,
    bool deflationProtection, const ptime& referenceInflationIndexDate, std::int32_t exSettle,
    std::int32_t tradeSettle, const StringMap& descriptionFields)
    : BondSpecification(id, issuer, secLvl, curr, expiry, issueDate, notional, coupons, exSettle, tradeSettle,
                        descriptionFields, ""),
      inflationLag_(inflationLag),
      inflationInterpolation_(inflationInterpolation),
      inflationIndex_(inflationIndex),
      referenceInflationIndexDate_(referenceInflationIndexDate),
      deflationProtection_(deflationProtection) {
    productType_ = "INFLATION_LINKED_BOND";
    if (!referenceInflationIndexDate_.is_not_a_date_time()) return;
    // Special dates and shifts past the calendar's range fail as the date
    // library's range check does for any date outside it.
    if (issueDate.is_special() || inflationLag_ > 12u * 9999u)
        throw std::out_of_range("Year is out of valid range: 1400..9999");
    const boost::gregorian::date base =
        issueDate.date() - boost::gregorian::months(static_cast<int>(inflationLag_));
    referenceInflationIndexDate_ = ptime(base, issueDate.time_of_day());
}

}  // namespace Finance
}  // namespace Zureduzad
