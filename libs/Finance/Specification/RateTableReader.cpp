#include "Finance/Specification/RateTableReader.h"

#include "Utilities/Exception.h"
#include "Utilities/ParameterParser.h"

namespace Zureduzad {
namespace Finance {

boost::posix_time::ptime RateTableReader::date(const Utilities::DataTableView& view, const std::string& column,
                                               std::size_t row) {
    const std::string& cell = text(view, column, row);
    const boost::posix_time::ptime result = Utilities::ParameterParser::strToPTime(cell, "%Y-%m-%d %H:%M:%S");
    ZUR_REQUIRE(cell.empty() || !result.is_not_a_date_time(),
                "Cannot read the date-time '" << cell << "' of column " << column << ", row " << row
                                              << ": expected the form YYYY-MM-DD HH:MM:SS");
    return result;
}

}  // namespace Finance
}  // namespace Zureduzad
