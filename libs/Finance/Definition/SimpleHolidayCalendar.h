// Holiday calendar of weekday flags and explicit holiday dates; the one
// calendar that can be persisted.
#pragma once

#include <set>
#include <vector>

#include <cereal/types/set.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Definition/HolidayCalendar.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class SimpleHolidayCalendar : public HolidayCalendar {
public:
    // Archive constructor: id "EmptyCalendar", no holiday.
    SimpleHolidayCalendar();
    explicit SimpleHolidayCalendar(const std::string& objId);

    std::string getClassName() const override { return "SimpleHolidayCalendar"; }

    using HolidayCalendar::isHoliday;
    bool isHoliday(const boost::gregorian::date& d) const override;

    // Weekday 0 (Sunday) to 6 (Saturday); raises the date library's weekday error otherwise.
    void setWeekdayAsHoliday(int weekday);
    void setHolidays(const std::set<boost::gregorian::date>& holidays);
    void setHolidays(const std::vector<boost::posix_time::ptime>& holidays);

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("HolidayCalendar", cereal::base_class<HolidayCalendar>(this)),
           CEREAL_NVP(isWeekdayHoliday_), CEREAL_NVP(holidays_));
        if (Archive::is_loading::value) checkWeekdayFlags();
    }

private:
    void checkWeekdayFlags() const;

    std::vector<bool> isWeekdayHoliday_;
    std::set<boost::gregorian::date> holidays_;
};

}  // namespace Finance
}  // namespace Zureduzad
