#include "Utilities/DateTimeSerialization.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

namespace Zureduzad {
namespace Utilities {

namespace {
const char* const kNotADateTime = "not_a_date_time";
}

std::string ptimeToArchiveText(const boost::posix_time::ptime& value) {
    if (value.is_not_a_date_time()) return kNotADateTime;
    return boost::posix_time::to_iso_string(value);
}

boost::posix_time::ptime ptimeFromArchiveText(const std::string& text) {
    if (text == kNotADateTime) return boost::posix_time::ptime(boost::posix_time::not_a_date_time);
    return boost::posix_time::from_iso_string(text);
}

std::string dateToArchiveText(const boost::gregorian::date& value) {
    if (value.is_not_a_date()) return kNotADateTime;
    if (value.is_neg_infinity()) return "-infinity";
    if (value.is_pos_infinity()) return "+infinity";
    return boost::gregorian::to_iso_string(value);
}

boost::gregorian::date dateFromArchiveText(const std::string& text) {
    // The writer's special texts read back as what was written.
    if (text == kNotADateTime) return boost::gregorian::date(boost::gregorian::not_a_date_time);
    if (text == "-infinity") return boost::gregorian::date(boost::gregorian::neg_infin);
    if (text == "+infinity") return boost::gregorian::date(boost::gregorian::pos_infin);
    return boost::gregorian::from_undelimited_string(text);
}

std::string durationToArchiveText(const boost::posix_time::time_duration& value) {
    if (value.is_not_a_date_time()) return kNotADateTime;
    if (value.is_pos_infinity()) return "+infinity";
    if (value.is_neg_infinity()) return "-infinity";
    return boost::posix_time::to_simple_string(value);
}

boost::posix_time::time_duration durationFromArchiveText(const std::string& text) {
    using boost::posix_time::time_duration;
    if (text == kNotADateTime) return time_duration(boost::posix_time::not_a_date_time);
    if (text == "+infinity") return time_duration(boost::posix_time::pos_infin);
    if (text == "-infinity") return time_duration(boost::posix_time::neg_infin);
    return boost::posix_time::duration_from_string(text);
}

}  // namespace Utilities
}  // namespace Zureduzad
