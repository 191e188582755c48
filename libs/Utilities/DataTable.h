// A table of named, typed columns of equal length (text, doubles or
// date-times), with an optional primary key built from text columns.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/date_time/posix_time/ptime.hpp>

#include "Utilities/BaseObject.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

class DataTable : public BaseObject {
public:
    enum DataType { UNDEFINED = 0, STRING = 1, DOUBLE = 2, DATE = 3 };

    // One column; only the value sequence of its type holds values.
    struct Column {
        Column() : type(UNDEFINED) {}
        Column(const std::string& columnName, const std::vector<double>& values);
        Column(const std::string& columnName, const std::vector<std::string>& values);
        Column(const std::string& columnName, const std::vector<boost::posix_time::ptime>& values);

        // Number of values; an UNDEFINED column has no size and raises.
        std::size_t size() const;
        // Appends the value held by `value`, which must be of the column's type
        // (else boost::bad_any_cast); an UNDEFINED column ignores it.
        void push_back(const boost::any& value);
        // Appends a default value (0.0, empty text); a DATE column has none and
        // raises without changing anything.
        void addRow();
        // Appends the values of a column of the same name and type.
        void append(const Column& other);

        // Cell `row` as CSV text: doubles fixed with 8 decimals, date-times
        // through the stream's time facet, texts unchanged. The row must exist.
        void writeCell(std::ostream& os, std::size_t row) const;

        template <class Archive>
        void save(Archive& ar, const std::uint32_t version) const;
        template <class Archive>
        void load(Archive& ar, const std::uint32_t version);

        std::string name;
        DataType type;
        std::vector<double> dV;
        std::vector<std::string> sV;
        std::vector<boost::posix_time::ptime> dateV;
    };

    DataTable();
    explicit DataTable(const std::string& name);

    std::string getClassName() const override;

    static std::string toString(DataType type);
    static DataType toEnum(const std::string& text);

    std::size_t nColumns() const { return columns_.size(); }
    std::size_t nRows() const { return columns_.empty() ? 0 : columns_.front().size(); }

    // Appends an empty column, without any check.
    void addColumn(const std::string& name, DataType type);
    // Appends a column of values; its length must equal the row count.
    void addColumn(const std::string& name, const std::vector<double>& values);
    void addColumn(const std::string& name, const std::vector<std::string>& values);
    void addColumn(const std::string& name, const std::vector<boost::posix_time::ptime>& values);

    // The first column of that name.
    const Column& operator[](const std::string& name) const {
        for (const auto& column : columns_)
            if (column.name == name) return column;
        ZUR_THROW("Column with name " << name << " not found!");
    }
    Column& operator[](const std::string& name) {
        for (auto& column : columns_)
            if (column.name == name) return column;
        ZUR_THROW("Column with name " << name << " not found!");
    }

    // Column by position; raises for a position outside the table.
    const Column& getColumn(std::size_t index) const;

    // One value per column, pushed in column order.
    void addRow(const std::vector<boost::any>& values) {
        ZUR_ASSERT(values.size() == columns_.size(), "DataTable does not match the size of the inserted row.");
        for (std::size_t i = 0; i < values.size(); ++i) columns_[i].push_back(values[i]);
    }
    void addRow(const boost::any& first, const boost::any& second) {
        ZUR_ASSERT(columns_.size() == 2, "DataTable does not have two columns only.");
        columns_[0].push_back(first);
        columns_[1].push_back(second);
    }

    // Cell as text ("%f" for doubles, the simple form for date-times).
    std::string getCellInformation(int row, int column) const;
    // Column names joined by ";".
    std::string getHeaderInformations() const;
    // Names of the first `count` columns joined by `separator`.
    std::string getHeaderInformations(std::size_t count, const std::string& separator) const;

    // Rebuilds the key of every row from the STRING columns named in
    // `keyColumnNames` (in the set's order, joined by ":"); names without a
    // column are skipped, and a set naming none changes nothing.
    void setPrimaryKey(const std::set<std::string>& keyColumnNames) const;
    // Key text of a row; empty when there is none.
    std::string getPrimaryKey(std::uint64_t row) const;
    // Row of a key text, or -1.
    std::int64_t findKey(const std::string& key) const;
    // Column name to cell text of the key's row (STRING columns only).
    void getKeyValueMap(std::map<std::string, std::string>& out, const std::string& key, bool includeEmpty) const;

    // Appends the rows of a table with the same columns.
    void append(const DataTable& other);

    // Raises unless every column (UNDEFINED ones aside) holds as many values
    // as the first.
    void checkColumnLengths() const;

    // CSV text: cells joined by `separator`, rows by line breaks (none after
    // the last), optionally a first line of column names; date-times in
    // `dateFormat` (time-facet format). Columns of unequal length raise after
    // the header, before any row is written.
    void writeCSV(std::ostream& os, std::string separator, bool header, std::string dateFormat) const;
    // The file form: ";", no header, dates as "%Y%m%dT%H%M%S". A path that
    // cannot be written raises an error naming it; an existing file is replaced
    // only by a complete text.
    void writeCSV(const std::string& fileName) const;

    // Installs a time facet for `dateFormat` in the stream's locale.
    static void imbueDateFormat(std::ostream& os, const std::string& dateFormat);

    // Only the columns are persisted, after an empty Clonable part. Columns
    // of unequal length are refused on reading.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version);

private:
    std::vector<Column> columns_;
    mutable std::map<std::string, std::uint64_t> keyIndex_;
    mutable std::vector<std::string> primaryKeys_;
    std::set<std::string> primaryKeyColumns_;
};

}  // namespace Utilities
}  // namespace Zureduzad
