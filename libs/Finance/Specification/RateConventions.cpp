#include "Finance/Specification/RateConventions.h"

#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/VariableNotionalStructure.h"
#include "Finance/Utils/ScheduleGenerator.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

const std::shared_ptr<const HolidayCalendar>& RateConventions::requireCalendar(
    const std::shared_ptr<const HolidayCalendar>& calendar, const char* what) {
    ZUR_REQUIRE(calendar, what << " must not be null");
    return calendar;
}

std::shared_ptr<const NotionalStructure> RateConventions::notionalFromAmounts(const std::vector<double>& amounts) {
    ZUR_REQUIRE(!amounts.empty(), "notionals must hold one amount, or one amount per period");
    if (amounts.size() == 1) return std::make_shared<ConstNotionalStructure>(amounts[0]);
    return std::make_shared<VariableNotionalStructure>(amounts);
}

boost::gregorian::date RateConventions::spotDate(const boost::gregorian::date& tradeDate, int spotLag,
                                                 const std::shared_ptr<const HolidayCalendar>& calendar,
                                                 const char* what) {
    return requireCalendar(calendar, what)->addBusinessDays(tradeDate, spotLag);
}

boost::gregorian::date RateConventions::endDate(const boost::gregorian::date& start, const Utilities::Period& tenor,
                                                const std::shared_ptr<const HolidayCalendar>& calendar,
                                                const RollConvention& roll, const char* what) {
    requireCalendar(calendar, what);
    boost::gregorian::date end = tenor.calcBoostEndDate(start);
    ScheduleGenerator::rollDate(end, calendar, roll, start);
    return end;
}

std::vector<boost::posix_time::ptime> RateConventions::rateEndDates(
    const std::vector<boost::posix_time::ptime>& starts, const Utilities::Period& ratePeriod,
    const std::shared_ptr<const HolidayCalendar>& calendar, const RollConvention& rateRoll) {
    std::vector<boost::posix_time::ptime> result;
    result.reserve(starts.size());
    for (const auto& start : starts) {
        boost::gregorian::date end = ratePeriod.calcBoostEndDate(start.date());
        ScheduleGenerator::rollDate(end, calendar, rateRoll, start.date());
        result.push_back(boost::posix_time::ptime(end));
    }
    return result;
}

}  // namespace Finance
}  // namespace Zureduzad
