#include "Finance/Utils/ScheduleSpecification.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

ScheduleSpecification::ScheduleSpecification(const boost::posix_time::ptime& start,
                                             const boost::posix_time::ptime& end, const Utilities::Period& period,
                                             const Rule& rule, const RollConvention& rollConvention,
                                             std::shared_ptr<const HolidayCalendar> calendar)
    : start_(start), end_(end), tenor_(period), rule_(rule), rollConvention_(rollConvention),
      calendar_(std::move(calendar)) {
    if (start_ > end_)
        ZUR_THROW("Start date of schedule is not before end date. The schedule starts on "
                  << boost::posix_time::to_simple_string(start_) << ", after its end on "
                  << boost::posix_time::to_simple_string(end_) << ": give a start on or before the end");
}

}  // namespace Finance
}  // namespace Zureduzad
