// Union of member calendars, shared rather than copied; in memory only.
#pragma once

#include <memory>
#include <vector>

#include "Finance/Definition/HolidayCalendar.h"

namespace Zureduzad {
namespace Finance {

class CombinedHolidayCalendar : public HolidayCalendar {
public:
    // Raises when a member is empty.
    CombinedHolidayCalendar(const std::string& objId,
                            const std::vector<std::shared_ptr<const HolidayCalendar>>& calendars);

    std::string getClassName() const override { return "CombinedHolidayCalendar"; }

    using HolidayCalendar::isHoliday;
    // True as soon as a member, asked in order, reports a holiday.
    bool isHoliday(const boost::gregorian::date& d) const override;

private:
    std::vector<std::shared_ptr<const HolidayCalendar>> calendars_;
};

}  // namespace Finance
}  // namespace Zureduzad
