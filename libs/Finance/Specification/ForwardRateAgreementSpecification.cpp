#include "Finance/Specification/ForwardRateAgreementSpecification.h"

#include "Finance/Specification/RateConventions.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

ForwardRateAgreementSpecification::ForwardRateAgreementSpecification() = default;

ForwardRateAgreementSpecification::ForwardRateAgreementSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& currency,
    double notional, double rate, bool buyer, const boost::posix_time::ptime& startDate,
    const boost::posix_time::ptime& endDate, const boost::posix_time::ptime& rateStartDate,
    const boost::posix_time::ptime& rateEndDate, DayCounter::Type dc, DayCounter::Type rateDc,
    const std::string& udlId)
    : BaseSpecification(id, endDate, issuer, currency, secLvl, StringMap(), "", 0, 0, StringMap(), "FRA"),
      notional_(notional),
      rate_(rate),
      buyer_(buyer),
      startDate_(startDate),
      endDate_(endDate),
      rateStartDate_(rateStartDate),
      rateEndDate_(rateEndDate),
      dc_(std::make_shared<DayCounter>(dc)),
      rateDc_(std::make_shared<DayCounter>(rateDc)),
      udlId_(udlId) {}

std::shared_ptr<ForwardRateAgreementSpecification> ForwardRateAgreementSpecification::makeSpecification(
    const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& currency,
    const std::string& udlId, boost::gregorian::date tradeDate, int spotLag, Utilities::Period startPeriod,
    Utilities::Period ratePeriod, double notional, double rate, std::shared_ptr<const HolidayCalendar> calendar,
    RollConvention roll, DayCounter::Type dc, RollConvention rateRoll, DayCounter::Type rateDc, bool buyer) {
    std::int32_t years = startPeriod.getNumYears() + ratePeriod.getNumYears();
    std::int32_t months = startPeriod.getNumMonths() + ratePeriod.getNumMonths();
    const std::int32_t days = startPeriod.getNumDays() + ratePeriod.getNumDays();
    while (months > 12) {
        months -= 12;
        ++years;
    }
    ZUR_REQUIRE(years >= 0 && months >= 0 && days >= 0, "Invalid periods");
    const char* what = "Calendar of forward rate agreement";
    const auto spot = RateConventions::spotDate(tradeDate, spotLag, calendar, what);
    const auto start = RateConventions::endDate(spot, startPeriod, calendar, roll, what);
    const auto end = RateConventions::endDate(spot, Utilities::Period(years, months, days), calendar, roll, what);
    const auto rateEnd = RateConventions::endDate(start, ratePeriod, calendar, rateRoll, what);
    const boost::posix_time::ptime startTime(start);
    return std::make_shared<ForwardRateAgreementSpecification>(id, issuer, secLvl, currency, notional, rate, buyer,
                                                               startTime, boost::posix_time::ptime(end), startTime,
                                                               boost::posix_time::ptime(rateEnd), dc, rateDc, udlId);
}

}  // namespace Finance
}  // namespace Zureduzad
