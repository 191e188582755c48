// Dates in the texts of messages, formatted out of line so that a unit that
// only reports a date does not compile boost's date-time stream I/O.
#pragma once

#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

namespace Zureduzad {
namespace Utilities {

// The text a date-time streams as ("2024-Mar-15 00:00:00"; special values
// "not-a-date-time", "+infinity", "-infinity").
std::string dateText(const boost::posix_time::ptime& value);

}  // namespace Utilities
}  // namespace Zureduzad
