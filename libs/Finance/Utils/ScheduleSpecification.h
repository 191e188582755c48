// Description of a coupon schedule: start, end, tenor, rule, roll convention
// and calendar (which may be empty: no holidays).
#pragma once

#include <cstdint>
#include <memory>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Definition/HolidayCalendar.h"
#include "Finance/Definition/Period.h"
#include "Finance/Utils/RollConvention.h"

namespace Zureduzad {
namespace Finance {

class ScheduleSpecification {
public:
    enum Rule : std::int32_t { Forward = 0, Backward = 1 };

    // Raises "Start date of schedule is not before end date." when start lies after end.
    ScheduleSpecification(const boost::posix_time::ptime& start, const boost::posix_time::ptime& end,
                          const Utilities::Period& period, const Rule& rule, const RollConvention& rollConvention,
                          std::shared_ptr<const HolidayCalendar> calendar);

    boost::posix_time::ptime start_;
    boost::posix_time::ptime end_;
    Utilities::Period tenor_;
    Rule rule_;
    RollConvention rollConvention_;
    std::shared_ptr<const HolidayCalendar> calendar_;
};

}  // namespace Finance
}  // namespace Zureduzad
