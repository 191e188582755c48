// Reading the text cells of the instrument tables that rates products are
// built from: every cell is text and converts to the value its column holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/lexical_cast.hpp>

#include "Utilities/DataTableView.h"

namespace Zureduzad {
namespace Finance {

class RateTableReader {
public:
    typedef std::shared_ptr<const Utilities::DataTableView> ViewPtr;

    RateTableReader() = delete;

    // The text of a cell; an absent column raises the view's error, a row
    // outside the view or its column (a ragged table) the column's error.
    static const std::string& text(const Utilities::DataTableView& view, const std::string& column,
                                   std::size_t row) {
        return view[column].getString(row);
    }

    // The whole cell converted by boost::lexical_cast (booleans read "1" and
    // "0"; doubles also "nan" and "inf"); a cell that does not convert raises
    // boost::bad_lexical_cast.
    template <class T>
    static T value(const Utilities::DataTableView& view, const std::string& column, std::size_t row) {
        return boost::lexical_cast<T>(text(view, column, row));
    }

    // A date-time in the form "YYYY-MM-DD HH:MM:SS" with a valid date and time
    // of day (the year from 1400 on); an empty cell gives not-a-date-time, any
    // other text raises.
    static boost::posix_time::ptime date(const Utilities::DataTableView& view, const std::string& column,
                                         std::size_t row);

    // True when the view is present and holds at least one row.
    static bool hasRows(const ViewPtr& view) { return view && view->nRows() > 0; }
};

}  // namespace Finance
}  // namespace Zureduzad
