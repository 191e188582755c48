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
    // The reader carries an hour beyond 23 into the next days without a range
    // check: a text that runs past 9999-12-31 gives no date either.
    if (!result.is_special() && (result < boost::posix_time::ptime(boost::posix_time::min_date_time) ||
                                 result > boost::posix_time::ptime(boost::posix_time::max_date_time))) {
        result = boost::posix_time::ptime(boost::posix_time::not_a_date_time);
    }
    return result;
}

}  // namespace Utilities
}  // namespace Zureduzad
