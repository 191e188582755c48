#include "Finance/Definition/CombinedHolidayCalendar.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

CombinedHolidayCalendar::CombinedHolidayCalendar(const std::string& objId,
                                                 const std::vector<std::shared_ptr<const HolidayCalendar>>& calendars)
    : HolidayCalendar(objId), calendars_(calendars) {
    for (std::size_t i = 0; i < calendars_.size(); ++i) {
        if (!calendars_[i]) ZUR_THROW("CombinedHolidayCalendar " << objId << ": member " << i << " is empty");
    }
}

bool CombinedHolidayCalendar::isHoliday(const boost::gregorian::date& d) const {
    for (const auto& calendar : calendars_) {
        if (calendar->isHoliday(d)) return true;
    }
    return false;
}

}  // namespace Finance
}  // namespace Zureduzad
