// Date-time text parsing by a boost date-time format.
#pragma once

#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

namespace Zureduzad {
namespace Utilities {

class ParameterParser {
public:
    ParameterParser() = delete;
    // Reads a ptime with the given format; not-a-date-time when the text does not read.
    static boost::posix_time::ptime strToPTime(const std::string& text, const std::string& format);
};

}  // namespace Utilities
}  // namespace Zureduzad
