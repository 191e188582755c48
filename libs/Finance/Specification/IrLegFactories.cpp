// Convention factories of the swap legs: every date derives from a start date,
// a tenor, calendars and conventions passed by the caller.
#include <algorithm>
#include <memory>
#include <vector>

#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/IrOISLegSpecification.h"
#include "Finance/Specification/RateConventions.h"
#include "Finance/Specification/ResettingNotionalStructure.h"
#include "Finance/Specification/VariableNotionalStructure.h"
#include "Finance/Utils/ScheduleGenerator.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

using boost::gregorian::date;
using boost::posix_time::ptime;
typedef std::vector<ptime> Dates;
typedef std::shared_ptr<const HolidayCalendar> CalendarPtr;

// Accrual periods: start, then start + k periods rolled, up to the end (start +
// tenor rolled with the start as reference date); the start is never rolled.
struct PeriodSchedule {
    Dates starts, ends;

    PeriodSchedule(const date& start, const Utilities::Period& tenor, const CalendarPtr& calendar,
                   const Utilities::Period& period, const RollConvention& roll) {
        const date end = RateConventions::endDate(start, tenor, calendar, roll, "Schedule calendar of a swap leg");
        std::vector<date> dates;
        if (start <= end)
            ScheduleGenerator::generate(dates, start, end, period, roll, calendar, ScheduleSpecification::Forward);
        ZUR_REQUIRE(dates.size() >= 2, "startDates must contain at least one element");
        for (std::size_t i = 0; i + 1 < dates.size(); ++i) {
            starts.push_back(ptime(dates[i]));
            ends.push_back(ptime(dates[i + 1]));
        }
    }
    std::size_t size() const { return starts.size(); }
    // The start dates with the first replaced by not-a-date-time: no exchange at the first start.
    Dates laterStarts() const {
        Dates result = starts;
        result.front() = ptime(boost::posix_time::not_a_date_time);
        return result;
    }
};

std::shared_ptr<IrFloatLegSpecification> floatLeg(const PeriodSchedule& schedule,
                                                  const std::shared_ptr<const NotionalStructure>& notional,
                                                  const Currency& currency, const std::string& indexId,
                                                  const std::string& fixingId, const CalendarPtr& resetCalendar,
                                                  DayCounter::Type payDc, const Utilities::Period& ratePeriod,
                                                  DayCounter::Type rateDc, const RollConvention& rateRoll,
                                                  double spread) {
    return std::make_shared<IrFloatLegSpecification>(
        notional, schedule.starts, schedule.starts, schedule.ends, schedule.starts,
        RateConventions::rateEndDates(schedule.starts, ratePeriod,
                                      RateConventions::requireCalendar(resetCalendar, "Reset calendar of a swap leg"),
                                      rateRoll),
        schedule.ends, currency, indexId,
        fixingId, payDc, rateDc, spread);
}

}  // namespace

std::shared_ptr<IrFixedLegSpecification> IrFixedLegSpecification::makeSpecification(
    const date& start, const Utilities::Period& tenor, double notional, const Currency& currency, double fixedRate,
    const CalendarPtr& calendar, const Utilities::Period& period, DayCounter::Type dc, const RollConvention& roll) {
    const PeriodSchedule schedule(start, tenor, calendar, period, roll);
    return std::make_shared<IrFixedLegSpecification>(fixedRate, std::make_shared<ConstNotionalStructure>(notional),
                                                     schedule.starts, schedule.ends, schedule.ends, currency, dc);
}

std::shared_ptr<IrFloatLegSpecification> IrFloatLegSpecification::makeSpecification(
    const date& start, const Utilities::Period& tenor, double notional, const Currency& currency,
    const std::string& indexId, const std::string& fixingId, const CalendarPtr& scheduleCalendar,
    const CalendarPtr& resetCalendar, const Utilities::Period& payPeriod, DayCounter::Type payDc,
    const RollConvention& payRoll, const Utilities::Period& ratePeriod, DayCounter::Type rateDc,
    const RollConvention& rateRoll, double spread, bool exchange) {
    const PeriodSchedule schedule(start, tenor, scheduleCalendar, payPeriod, payRoll);
    std::shared_ptr<const NotionalStructure> structure;
    if (exchange)
        structure = std::make_shared<VariableNotionalStructure>(std::vector<double>(schedule.size(), notional),
                                                                schedule.laterStarts(), schedule.ends);
    else
        structure = std::make_shared<ConstNotionalStructure>(notional);
    return floatLeg(schedule, structure, currency, indexId, fixingId, resetCalendar, payDc, ratePeriod, rateDc,
                    rateRoll, spread);
}

std::shared_ptr<IrFloatLegSpecification> IrFloatLegSpecification::makeCrossCurrencySpecification(
    const date& start, const Utilities::Period& tenor, double notional, const Currency& currency,
    const Currency& notionalCurrency, const std::string& indexId, const std::string& fixingId,
    const CalendarPtr& scheduleCalendar, const CalendarPtr& resetCalendar, const Utilities::Period& payPeriod,
    DayCounter::Type payDc, const RollConvention& payRoll, const Utilities::Period& ratePeriod,
    DayCounter::Type rateDc, const RollConvention& rateRoll, double spread, bool exchange, bool resetting) {
    const PeriodSchedule schedule(start, tenor, scheduleCalendar, payPeriod, payRoll);
    const std::size_t n = schedule.size();
    const Dates none(n, ptime(boost::posix_time::not_a_date_time));
    auto structure = std::make_shared<ResettingNotionalStructure>(
        notionalCurrency, ResettingNotionalStructure::pairFixingId(notionalCurrency, currency),
        std::vector<double>(n, notional), exchange ? schedule.laterStarts() : none,
        exchange ? schedule.ends : none, resetting ? schedule.starts : Dates(n, schedule.starts.front()));
    return floatLeg(schedule, structure, currency, indexId, fixingId, resetCalendar, payDc, ratePeriod, rateDc,
                    rateRoll, spread);
}

std::shared_ptr<IrOISLegSpecification> IrOISLegSpecification::makeSpecification(
    const date& start, const Utilities::Period& tenor, double notional, const Currency& currency,
    const std::string& indexId, const std::string& fixingId, const CalendarPtr& scheduleCalendar,
    const CalendarPtr& resetCalendar, const Utilities::Period& payPeriod, DayCounter::Type payDc,
    const RollConvention& payRoll, const Utilities::Period& ratePeriod, DayCounter::Type rateDc,
    const RollConvention& rateRoll, int fixingLag, int paymentLag) {
    const PeriodSchedule schedule(start, tenor, scheduleCalendar, payPeriod, payRoll);
    RateConventions::requireCalendar(resetCalendar, "Reset calendar of a swap leg");
    DailyDates fixings, rateStarts, rateEnds;
    Dates payDates;
    std::vector<date> daily;
    for (std::size_t i = 0; i < schedule.size(); ++i) {
        ScheduleGenerator::generate(daily, schedule.starts[i].date(), schedule.ends[i].date(), ratePeriod, rateRoll,
                                    resetCalendar, ScheduleSpecification::Forward);
        // Days that roll onto one business day give one date.
        daily.erase(std::unique(daily.begin(), daily.end()), daily.end());
        fixings.emplace_back();
        rateStarts.emplace_back();
        rateEnds.emplace_back();
        for (std::size_t j = 0; j + 1 < daily.size(); ++j) {
            rateStarts.back().push_back(ptime(daily[j]));
            rateEnds.back().push_back(ptime(daily[j + 1]));
            fixings.back().push_back(ptime(resetCalendar->addBusinessDays(daily[j], fixingLag)));
        }
        payDates.push_back(ptime(scheduleCalendar->addBusinessDays(schedule.ends[i].date(), paymentLag)));
    }
    return std::make_shared<IrOISLegSpecification>(std::make_shared<ConstNotionalStructure>(notional), fixings,
                                                   schedule.starts, schedule.ends, rateStarts, rateEnds, payDates,
                                                   currency, indexId, fixingId, payDc, rateDc, 0.0);
}

}  // namespace Finance
}  // namespace Zureduzad
