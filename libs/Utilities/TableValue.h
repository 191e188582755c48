// Settings read from a one-row table of text columns.
#pragma once

#include <string>

#include <boost/lexical_cast.hpp>

#include "Utilities/DataTable.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

// The first text of the column `name`, converted by boost::lexical_cast: the
// whole text must be the value (booleans read "1" and "0"), else
// boost::bad_lexical_cast. A missing column raises the table's lookup error;
// a column without a text value raises an error naming it.
template <typename T>
T firstTableValue(const DataTable& table, const std::string& name) {
    const DataTable::Column& column = table[name];
    ZUR_REQUIRE(column.type == DataTable::STRING && !column.sV.empty(),
                "Column with name " << name << " holds no text value");
    return boost::lexical_cast<T>(column.sV.front());
}

}  // namespace Utilities
}  // namespace Zureduzad
