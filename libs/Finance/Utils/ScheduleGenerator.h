// Business-day rolling and schedule generation.
#pragma once

#include <memory>
#include <vector>

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Definition/HolidayCalendar.h"
#include "Finance/Definition/Period.h"
#include "Finance/Utils/RollConvention.h"
#include "Finance/Utils/ScheduleSpecification.h"

namespace Zureduzad {
namespace Finance {

class ScheduleGenerator {
public:
    // Moves date onto a business day of calendar under convention; referenceDate
    // serves ModifiedFollowingEOM only. An empty calendar has no holidays.
    static void rollDate(boost::gregorian::date& date, const std::shared_ptr<const HolidayCalendar>& calendar,
                         const RollConvention& convention, const boost::gregorian::date& referenceDate);

    // Replaces dates by the schedule from start to end: the anchors unrolled,
    // the dates between them rolled. Raises for a period that does not move
    // the dates away from the anchor.
    static void generate(std::vector<boost::gregorian::date>& dates, const boost::gregorian::date& start,
                         const boost::gregorian::date& end, const Utilities::Period& period,
                         const RollConvention& convention, const std::shared_ptr<const HolidayCalendar>& calendar,
                         ScheduleSpecification::Rule rule);

    // The same on date-times; every entry takes the time of day of end.
    static void generate(std::vector<boost::posix_time::ptime>& dates, const boost::posix_time::ptime& start,
                         const boost::posix_time::ptime& end, const Utilities::Period& period,
                         const RollConvention& convention, const std::shared_ptr<const HolidayCalendar>& calendar,
                         ScheduleSpecification::Rule rule);
};

}  // namespace Finance
}  // namespace Zureduzad
