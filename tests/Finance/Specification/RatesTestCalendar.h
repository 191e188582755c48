// Shared by the rates product tests: midnight dates and a calendar whose only
// holidays are Saturdays and Sundays.
#pragma once

#include <memory>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "Finance/Definition/SimpleHolidayCalendar.h"

namespace RatesTest {

inline boost::posix_time::ptime at(int y, int m, int d, int h = 0, int mi = 0) {
    return boost::posix_time::ptime(boost::gregorian::date(y, m, d),
                                    boost::posix_time::hours(h) + boost::posix_time::minutes(mi));
}

inline std::shared_ptr<const Zureduzad::Finance::HolidayCalendar> weekends() {
    auto calendar = std::make_shared<Zureduzad::Finance::SimpleHolidayCalendar>("WEEKENDS");
    calendar->setWeekdayAsHoliday(0);
    calendar->setWeekdayAsHoliday(6);
    return calendar;
}

}  // namespace RatesTest
