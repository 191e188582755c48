#include "Finance/Specification/DepositSpecification.h"

#include "Finance/Specification/RateConventions.h"

namespace Zureduzad {
namespace Finance {

DepositSpecification::DepositSpecification() = default;

DepositSpecification::DepositSpecification(const std::string& id, const std::string& issuer,
                                           const SecuritizationLevel& secLvl, const Currency& currency,
                                           const boost::posix_time::ptime& issueDate,
                                           const boost::posix_time::ptime& startDate,
                                           const boost::posix_time::ptime& expiry, double notional, double rate,
                                           DayCounter::Type dc, const std::string& holidays, int exSettle,
                                           int tradeSettle)
    : BaseSpecification(id, expiry, issuer, currency, secLvl, StringMap(), holidays, exSettle, tradeSettle,
                        StringMap(), "DEPOSIT"),
      issueDate_(issueDate),
      startDate_(startDate),
      rate_(rate),
      dc_(DayCounter::toString(dc)),
      notional_(notional) {}

std::shared_ptr<DepositSpecification> DepositSpecification::makeSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& currency,
    const boost::gregorian::date& tradeDate, int spotLag, const Utilities::Period& tenor, double notional,
    double rate, const std::shared_ptr<const HolidayCalendar>& calendar, DayCounter::Type dc,
    const RollConvention& roll) {
    const char* what = "Calendar of deposit";
    const auto start = RateConventions::spotDate(tradeDate, spotLag, calendar, what);
    const auto end = RateConventions::endDate(start, tenor, calendar, roll, what);
    return std::make_shared<DepositSpecification>(id, issuer, secLvl, currency, boost::posix_time::ptime(tradeDate),
                                                  boost::posix_time::ptime(start), boost::posix_time::ptime(end),
                                                  notional, rate, dc, "", 0, 0);
}

}  // namespace Finance
}  // namespace Zureduzad
