#include "Utilities/DataTableView.h"

#include <numeric>

namespace Zureduzad {
namespace Utilities {

DataTableView::ColumnView::ColumnView(std::shared_ptr<const DataTable> table, std::size_t column,
                                      std::shared_ptr<const RowList> rows)
    : table_(std::move(table)), column_(column), rows_(std::move(rows)) {}

std::size_t DataTableView::ColumnView::tableRow(std::size_t i, DataTable::DataType expected) const {
    const DataTable::Column& c = column();
    if (c.type != expected)
        ZUR_THROW("Column " << c.name << " holds " << DataTable::toString(c.type) << " values, not "
                            << DataTable::toString(expected));
    if (i >= rows_->size()) ZUR_THROW("Row " << i << " lies outside the view of " << rows_->size() << " rows");
    const std::uint64_t row = (*rows_)[i];
    if (row >= c.size())
        ZUR_THROW("Row " << row << " lies outside column " << c.name << " of " << c.size() << " values");
    return static_cast<std::size_t>(row);
}

const std::string& DataTableView::ColumnView::getString(std::size_t i) const {
    return column().sV[tableRow(i, DataTable::STRING)];
}

double DataTableView::ColumnView::getDouble(std::size_t i) const { return column().dV[tableRow(i, DataTable::DOUBLE)]; }

const boost::posix_time::ptime& DataTableView::ColumnView::getDate(std::size_t i) const {
    return column().dateV[tableRow(i, DataTable::DATE)];
}

void DataTableView::ColumnView::writeCell(std::ostream& os, std::size_t i) const {
    const DataTable::Column& c = column();
    if (c.type == DataTable::UNDEFINED) return;
    column().writeCell(os, tableRow(i, c.type));
}

DataTableView::DataTableView() : rows_(std::make_shared<RowList>()) {}

DataTableView::DataTableView(std::shared_ptr<const DataTable> table)
    : DataTableView(table, [&table] {
          RowList rows(table ? table->nRows() : 0);
          std::iota(rows.begin(), rows.end(), std::uint64_t(0));
          return rows;
      }()) {}

DataTableView::DataTableView(std::shared_ptr<const DataTable> table, RowList rows)
    : table_(std::move(table)), rows_(std::make_shared<RowList>(std::move(rows))) {
    if (!table_) {
        if (!rows_->empty()) ZUR_THROW("A view without a table cannot select rows");
        return;
    }
    const std::size_t tableRows = table_->nRows();
    for (const std::uint64_t row : *rows_)
        if (row >= tableRows) ZUR_THROW("Row " << row << " lies outside the table of " << tableRows << " rows");
    for (std::size_t j = 0; j < table_->nColumns(); ++j)
        columnViews_.emplace(table_->getColumn(j).name, ColumnView(table_, j, rows_));
}

void DataTableView::writeCSV(std::ostream& os, std::string separator, bool header, std::string dateFormat) const {
    if (!table_) return;
    const std::size_t k = columnViews_.size();
    if (header) os << table_->getHeaderInformations(k, separator) << std::endl;
    table_->checkColumnLengths();
    bool dateFormatSet = false;
    for (std::size_t r = 0; r < rows_->size(); ++r) {
        for (std::size_t j = 0; j < k; ++j) {
            if (j > 0) os << separator;
            const DataTable::Column& column = table_->getColumn(j);
            const ColumnView& view = columnViews_.at(column.name);
            if (column.type == DataTable::DATE && !dateFormatSet) {
                DataTable::imbueDateFormat(os, dateFormat);
                dateFormatSet = true;
            }
            view.writeCell(os, r);
        }
        if (r + 1 < rows_->size()) os << std::endl;
    }
}

}  // namespace Utilities
}  // namespace Zureduzad
