#include "Utilities/DateTimeSerialization.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

namespace {
const char* const kNotADateTime = "not_a_date_time";

bool archiveTextDigits(const std::string& text, std::size_t from, std::size_t count) {
    if (from + count > text.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

int archiveTextNumber(const std::string& text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = 10 * value + (text[i] - '0');
    return value;
}

// The date library's readers stop where they have what they need and drop
// the rest ("20240315T000000X" read as midnight, "20240315X" as the day):
// a text is refused unless the reader would take all of it.
// YYYYMMDD, nothing more.
bool isArchiveDateText(const std::string& text) { return text.size() == 8 && archiveTextDigits(text, 0, 8); }

// YYYYMMDDTHHMMSS within a day, optionally followed by "." or "," and
// fractional digits.
bool isArchiveDateTimeText(const std::string& text) {
    if (text.size() < 15 || !archiveTextDigits(text, 0, 8) || text[8] != 'T' || !archiveTextDigits(text, 9, 6))
        return false;
    if (archiveTextNumber(text, 9, 2) > 23 || archiveTextNumber(text, 11, 2) > 59 ||
        archiveTextNumber(text, 13, 2) > 59)
        return false;
    if (text.size() == 15) return true;
    return (text[15] == '.' || text[15] == ',') && text.size() > 16 && archiveTextDigits(text, 16, text.size() - 16);
}

}  // namespace

std::string ptimeToArchiveText(const boost::posix_time::ptime& value) {
    if (value.is_not_a_date_time()) return kNotADateTime;
    return boost::posix_time::to_iso_string(value);
}

boost::posix_time::ptime ptimeFromArchiveText(const std::string& text) {
    if (text == kNotADateTime) return boost::posix_time::ptime(boost::posix_time::not_a_date_time);
    // The date library's own names of its special values read as those values.
    static const char* const kSpecialDateTimeNames[] = {"+infinity", "-infinity", "not-a-date-time",
                                                        "minimum-date-time", "maximum-date-time"};
    bool special = false;
    for (const char* name : kSpecialDateTimeNames) special = special || text == name;
    if (!special && !isArchiveDateTimeText(text))
        ZUR_THROW("Cannot read the date-time \"" << text
                                                  << "\": expected YYYYMMDDTHHMMSS, optionally with a fraction of a "
                                                     "second, and nothing after it");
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
    if (!isArchiveDateText(text))
        ZUR_THROW("Cannot read the date \"" << text << "\": expected YYYYMMDD and nothing after it");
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
