// The date rules that the convention factories of rates products share.
#pragma once

#include <memory>
#include <vector>

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Definition/HolidayCalendar.h"
#include "Finance/Definition/Period.h"
#include "Finance/Specification/NotionalStructure.h"
#include "Finance/Utils/RollConvention.h"

namespace Zureduzad {
namespace Finance {

class RateConventions {
public:
    // The trade date moved by the spot lag in business days of the calendar
    // (lag 0 keeps it, holiday or not). `what` names the calendar in the error
    // raised when it is missing.
    static boost::gregorian::date spotDate(const boost::gregorian::date& tradeDate, int spotLag,
                                           const std::shared_ptr<const HolidayCalendar>& calendar, const char* what);
    // The start plus the tenor, rolled on the calendar with the start as reference date.
    static boost::gregorian::date endDate(const boost::gregorian::date& start, const Utilities::Period& tenor,
                                          const std::shared_ptr<const HolidayCalendar>& calendar,
                                          const RollConvention& roll, const char* what);
    // One amount: a constant notional; several: one amount per period. An
    // empty list raises.
    static std::shared_ptr<const NotionalStructure> notionalFromAmounts(const std::vector<double>& amounts);
    // The end of the index rate starting on each date: the start's date plus
    // the rate period, rolled on the calendar with the start's date as
    // reference date, at 00:00:00.
    static std::vector<boost::posix_time::ptime> rateEndDates(const std::vector<boost::posix_time::ptime>& starts,
                                                              const Utilities::Period& ratePeriod,
                                                              const std::shared_ptr<const HolidayCalendar>& calendar,
                                                              const RollConvention& rateRoll);
    // Raises "<what> calendar of <product> must not be null" for a missing calendar.
    static const std::shared_ptr<const HolidayCalendar>& requireCalendar(
        const std::shared_ptr<const HolidayCalendar>& calendar, const char* what);
};

}  // namespace Finance
}  // namespace Zureduzad
