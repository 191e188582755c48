#include "Finance/Specification/RateTableReader.h"

#include <cctype>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

// The cell in its form "YYYY-MM-DD HH:MM:SS" with a valid date and time of
// day; false for any other text. The general format reader is not asked: it
// skips leading blanks, ignores what follows the seconds (".5" among it) and
// carries an hour beyond 23 or a minute beyond 59 into a later date.
bool readCanonical(const std::string& cell, boost::posix_time::ptime& result) {
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    if (cell.size() != sizeof(pattern) - 1) return false;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(cell[i])) != 0;
        if (pattern[i] == 'd' ? !digit : cell[i] != pattern[i]) return false;
    }
    auto number = [&cell](std::size_t at, std::size_t n) {
        int value = 0;
        for (std::size_t i = at; i < at + n; ++i) value = 10 * value + (cell[i] - '0');
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 1400 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
    if (day > boost::gregorian::gregorian_calendar::end_of_month_day(static_cast<unsigned short>(year),
                                                                      static_cast<unsigned short>(month)))
        return false;
    result = boost::posix_time::ptime(
        boost::gregorian::date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                               static_cast<unsigned short>(day)),
        boost::posix_time::time_duration(hour, minute, second));
    return true;
}

}  // namespace

boost::posix_time::ptime RateTableReader::date(const Utilities::DataTableView& view, const std::string& column,
                                               std::size_t row) {
    const std::string& cell = text(view, column, row);
    boost::posix_time::ptime result;
    ZUR_REQUIRE(cell.empty() || readCanonical(cell, result),
                "Cannot read the date-time '" << cell << "' of column " << column << ", row " << row
                                              << ": expected the form YYYY-MM-DD HH:MM:SS");
    return result;
}

}  // namespace Finance
}  // namespace Zureduzad
