// Abstract holiday calendar: which dates are not business days, and moving a
// date by a number of business days.
#pragma once

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/base_class.hpp>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

class HolidayCalendar : public Utilities::BaseObject {
public:
    HolidayCalendar() = default;
    explicit HolidayCalendar(const std::string& objId) : BaseObject(objId) {}

    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::CALENDAR; }

    virtual bool isHoliday(const boost::gregorian::date& d) const = 0;
    bool isHoliday(const boost::posix_time::ptime& d) const { return isHoliday(d.date()); }

    // d moved by n business days (d itself never counts; n = 0 returns d).
    // Raises when no business day follows within a year, as on a calendar
    // that marks every weekday.
    boost::gregorian::date addBusinessDays(const boost::gregorian::date& d, int n) const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseObject", cereal::base_class<Utilities::BaseObject>(this)));
    }
};

}  // namespace Finance
}  // namespace Zureduzad
