// Settings read from a one-row table of text columns.
#pragma once

#include <string>
#include <type_traits>

#include <boost/lexical_cast.hpp>

#include "Utilities/DataTable.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

// The first text of the column `name`, converted by boost::lexical_cast: the
// whole text must be the value (booleans read "1" and "0"), else
// boost::bad_lexical_cast. A missing column raises the table's lookup error;
// a column without a text value raises an error naming it. Counts and
// sizes (unsigned types) refuse a negative text, which the conversion alone
// would wrap around to a huge number.
template <typename T>
T firstTableValue(const DataTable& table, const std::string& name) {
    const DataTable::Column& column = table[name];
    ZUR_REQUIRE(column.type == DataTable::STRING && !column.sV.empty(),
                "Column with name " << name << " holds no text value");
    const std::string& text = column.sV.front();
    const T value = boost::lexical_cast<T>(text);
    if (std::is_integral<T>::value && std::is_unsigned<T>::value && !std::is_same<T, bool>::value &&
        !text.empty() && text[0] == '-' && value != T(0))
        ZUR_THROW("Column with name " << name << " holds the negative value " << text
                                      << " where a count is expected");
    return value;
}

}  // namespace Utilities
}  // namespace Zureduzad
