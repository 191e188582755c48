// Read-only view of a DataTable: a selection of its rows, with its columns
// reached by name. The view shares ownership of the table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Utilities/DataTable.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

class DataTableView {
public:
    using RowList = std::vector<std::uint64_t>;

    // One column of the view: value i is the column's value at the i-th
    // selected row. Reading outside the view or the column raises.
    class ColumnView {
    public:
        ColumnView(std::shared_ptr<const DataTable> table, std::size_t column, std::shared_ptr<const RowList> rows);

        std::size_t size() const { return rows_->size(); }
        const std::string& name() const { return column().name; }
        DataTable::DataType type() const { return column().type; }

        const std::string& getString(std::size_t i) const;
        double getDouble(std::size_t i) const;
        const boost::posix_time::ptime& getDate(std::size_t i) const;

        // Value i as CSV text (see DataTable::Column::writeCell).
        void writeCell(std::ostream& os, std::size_t i) const;

    private:
        const DataTable::Column& column() const { return table_->getColumn(column_); }
        // Row of the table behind value i, checked against view and column.
        std::size_t tableRow(std::size_t i, DataTable::DataType expected) const;

        std::shared_ptr<const DataTable> table_;
        std::size_t column_;
        std::shared_ptr<const RowList> rows_;
    };

    // A view without a table: no rows, no columns.
    DataTableView();
    // Every row of the table; one view column per column name (the first
    // column of each name).
    explicit DataTableView(std::shared_ptr<const DataTable> table);
    // The given rows of the table, in the given order; each must exist.
    DataTableView(std::shared_ptr<const DataTable> table, RowList rows);

    std::size_t nRows() const { return rows_->size(); }
    std::size_t nColumns() const { return columnViews_.size(); }

    ColumnView operator[](const std::string& name) const {
        const auto it = columnViews_.find(name);
        if (it == columnViews_.end()) ZUR_THROW("Column with name " << name << " not found!");
        return it->second;
    }

    // CSV text of the view in the order of the table's first nColumns()
    // columns; a view without a table writes nothing. A table whose columns
    // differ in length raises after the header, as DataTable::writeCSV does.
    void writeCSV(std::ostream& os, std::string separator, bool header, std::string dateFormat) const;

private:
    std::shared_ptr<const DataTable> table_;
    std::map<std::string, ColumnView> columnViews_;
    std::shared_ptr<const RowList> rows_;
};

}  // namespace Utilities
}  // namespace Zureduzad
