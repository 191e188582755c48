#include "Utilities/ParameterParser.h"

#include <locale>
#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace Zureduzad {
namespace Utilities {

boost::posix_time::ptime ParameterParser::strToPTime(const std::string& text, const std::string& format) {
    boost::posix_time::ptime result(boost::posix_time::not_a_date_time);
    std::istringstream stream(text);
    // The locale owns the facet.
    auto* facet = new boost::posix_time::time_input_facet(format);
    stream.imbue(std::locale(std::locale(), facet));
    try {
        stream >> result;
    } catch (const std::exception&) {
        result = boost::posix_time::ptime(boost::posix_time::not_a_date_time);
    }
    if (stream.fail()) result = boost::posix_time::ptime(boost::posix_time::not_a_date_time);
    return result;
}

}  // namespace Utilities
}  // namespace Zureduzad
