#include "Finance/Utils/ScheduleGenerator.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/DateArithmetic.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::gregorian::date;
using Utilities::DateArithmetic;

namespace {

// One calendar day forward or back; leaving the years 1400 to 9999 raises the year error.
date nextDay(const date& d) { return DateArithmetic::addDays(d, 1); }
date previousDay(const date& d) { return DateArithmetic::addDays(d, -1); }

bool isBusinessDay(const date& d, const std::shared_ptr<const HolidayCalendar>& calendar) {
    return !calendar || !calendar->isHoliday(d);
}

// The anchor moved by k periods in the direction sign (+1 or -1); the
// multiplied counts are formed in 64 bits and checked before they are added.
date advance(const date& anchor, const Utilities::Period& period, std::int64_t k, int sign) {
    const std::int64_t steps = sign * k;
    const date afterYears = DateArithmetic::addMonths(anchor, DateArithmetic::times(12 * steps, period.getNumYears()));
    const date afterMonths = DateArithmetic::addMonths(afterYears, DateArithmetic::times(steps, period.getNumMonths()));
    return DateArithmetic::addDays(afterMonths, DateArithmetic::times(steps, period.getNumDays()));
}

[[noreturn]] void raiseStandingPeriod(const Utilities::Period& period) {
    ZUR_THROW("ScheduleGenerator::generate: the period " << period.getNumYears() << "Y" << period.getNumMonths() << "M"
                                                         << period.getNumDays()
                                                         << "D does not move the dates away from the anchor");
}

}  // namespace

void ScheduleGenerator::rollDate(date& d, const std::shared_ptr<const HolidayCalendar>& calendar,
                                 const RollConvention& convention, const date& referenceDate) {
    if (convention.getType() == RollConvention::ModifiedFollowingEOM) {
        date t = nextDay(referenceDate);
        while (!isBusinessDay(t, calendar)) t = nextDay(t);
        if (t.month() != referenceDate.month()) {
            date last = d.end_of_month();
            while (!isBusinessDay(last, calendar)) last = previousDay(last);
            d = last;
            return;
        }
    }
    if (!calendar || !calendar->isHoliday(d)) return;
    switch (convention.getType()) {
        case RollConvention::Following: {
            date x = d;
            do x = nextDay(x); while (calendar->isHoliday(x));
            d = x;
            return;
        }
        case RollConvention::ModifiedFollowing:
        case RollConvention::ModifiedFollowingEOM: {
            date x = d;
            do x = nextDay(x); while (calendar->isHoliday(x));
            if (x.month() != d.month()) {
                x = d;
                do x = previousDay(x); while (calendar->isHoliday(x));
            }
            d = x;
            return;
        }
        case RollConvention::Preceding: {
            date x = d;
            do x = previousDay(x); while (calendar->isHoliday(x));
            d = x;
            return;
        }
        case RollConvention::Unadjusted: return;
        default: ZUR_THROW("ScheduleGenerator::rollDate: Rollconvention not implemented");
    }
}

void ScheduleGenerator::generate(std::vector<date>& dates, const date& start, const date& end,
                                 const Utilities::Period& period, const RollConvention& convention,
                                 const std::shared_ptr<const HolidayCalendar>& calendar,
                                 ScheduleSpecification::Rule rule) {
    dates.clear();
    if (rule != ScheduleSpecification::Forward && rule != ScheduleSpecification::Backward) return;
    if (rule == ScheduleSpecification::Backward && end < start) {
        dates.push_back(start);
        return;
    }
    // A period without net length would never reach the other anchor.
    const long long monthsPerPeriod = 12LL * period.getNumYears() + period.getNumMonths();
    if (monthsPerPeriod == 0 && period.getNumDays() == 0) raiseStandingPeriod(period);

    std::vector<date> working;
    if (rule == ScheduleSpecification::Forward) {
        working.push_back(start);
        for (std::int64_t k = 1;; ++k) {
            date x = advance(start, period, k, +1);
            if (x <= start) raiseStandingPeriod(period);
            rollDate(x, calendar, convention, end);
            if (x > end) break;
            working.push_back(x);
        }
        if (working.back() < end) working.push_back(end);
        dates.swap(working);
        return;
    }
    working.push_back(end);
    for (std::int64_t k = 1;; ++k) {
        date x = advance(end, period, k, -1);
        if (x >= end) raiseStandingPeriod(period);
        rollDate(x, calendar, convention, start);
        if (x < start) break;
        working.push_back(x);
    }
    dates.reserve(working.size() + 1);
    dates.push_back(start);
    for (auto it = working.rbegin(); it != working.rend(); ++it) {
        if (*it > start) dates.push_back(*it);
    }
}

void ScheduleGenerator::generate(std::vector<boost::posix_time::ptime>& dates, const boost::posix_time::ptime& start,
                                 const boost::posix_time::ptime& end, const Utilities::Period& period,
                                 const RollConvention& convention,
                                 const std::shared_ptr<const HolidayCalendar>& calendar,
                                 ScheduleSpecification::Rule rule) {
    std::vector<date> schedule;
    generate(schedule, start.date(), end.date(), period, convention, calendar, rule);
    const boost::posix_time::time_duration timeOfDay = end.time_of_day();
    dates.resize(schedule.size());
    for (std::size_t i = 0; i < schedule.size(); ++i) dates[i] = boost::posix_time::ptime(schedule[i], timeOfDay);
}

}  // namespace Finance
}  // namespace Zureduzad
