#include "Finance/Definition/SimpleHolidayCalendar.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

SimpleHolidayCalendar::SimpleHolidayCalendar() : SimpleHolidayCalendar("EmptyCalendar") {}

SimpleHolidayCalendar::SimpleHolidayCalendar(const std::string& objId)
    : HolidayCalendar(objId), isWeekdayHoliday_(7, false) {}

bool SimpleHolidayCalendar::isHoliday(const boost::gregorian::date& d) const {
    const int weekday = d.day_of_week();
    return isWeekdayHoliday_[weekday] || holidays_.count(d) > 0;
}

void SimpleHolidayCalendar::setWeekdayAsHoliday(int weekday) {
    if (weekday < 0 || weekday > 6) throw boost::gregorian::bad_weekday();
    isWeekdayHoliday_[static_cast<std::size_t>(weekday)] = true;
}

void SimpleHolidayCalendar::setHolidays(const std::set<boost::gregorian::date>& holidays) { holidays_ = holidays; }

void SimpleHolidayCalendar::setHolidays(const std::vector<boost::posix_time::ptime>& holidays) {
    std::set<boost::gregorian::date> dates;
    for (const auto& h : holidays) dates.insert(h.date());
    holidays_.swap(dates);
}

void SimpleHolidayCalendar::checkWeekdayFlags() const {
    if (isWeekdayHoliday_.size() != 7) {
        ZUR_THROW("SimpleHolidayCalendar " << objId_ << ": isWeekdayHoliday_ holds " << isWeekdayHoliday_.size()
                                           << " flags instead of 7");
    }
}

}  // namespace Finance
}  // namespace Zureduzad
