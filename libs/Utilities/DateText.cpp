#include "Utilities/DateText.h"

#include <boost/date_time/posix_time/time_formatters.hpp>

namespace Zureduzad {
namespace Utilities {

std::string dateText(const boost::posix_time::ptime& value) { return boost::posix_time::to_simple_string(value); }

}  // namespace Utilities
}  // namespace Zureduzad
