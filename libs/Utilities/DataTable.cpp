#include "Utilities/DataTable.h"

#include <iomanip>
#include <locale>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/archives/binary.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Utilities/AtomicFileWriter.h"
#include "Utilities/DateTimeSerialization.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Utilities {

// ---- Column ----

DataTable::Column::Column(const std::string& columnName, const std::vector<double>& values)
    : name(columnName), type(DOUBLE), dV(values) {}

DataTable::Column::Column(const std::string& columnName, const std::vector<std::string>& values)
    : name(columnName), type(STRING), sV(values) {}

DataTable::Column::Column(const std::string& columnName, const std::vector<boost::posix_time::ptime>& values)
    : name(columnName), type(DATE), dateV(values) {}

std::size_t DataTable::Column::size() const {
    switch (type) {
        case DOUBLE: return dV.size();
        case STRING: return sV.size();
        case DATE: return dateV.size();
        default: ZUR_THROW("Type not implemented.");
    }
}

void DataTable::Column::push_back(const boost::any& value) {
    switch (type) {
        case DOUBLE: dV.push_back(boost::any_cast<double>(value)); break;
        case STRING: sV.push_back(boost::any_cast<std::string>(value)); break;
        case DATE: dateV.push_back(boost::any_cast<boost::posix_time::ptime>(value)); break;
        default: break;
    }
}

void DataTable::Column::addRow() {
    switch (type) {
        case DOUBLE: dV.push_back(0.0); break;
        case STRING: sV.emplace_back(); break;
        case DATE: ZUR_THROW("Given type not implemented yet");
        default: break;
    }
}

void DataTable::Column::append(const Column& other) {
    if (other.name != name) ZUR_THROW("Cannot append a column with a different name.");
    if (other.type != type) ZUR_THROW("Cannot append a column with a different data type.");
    if (&other == this) {
        // A range inserted into its own sequence would be read after the
        // sequence has moved its values: append a copy instead.
        const Column copy(other);
        append(copy);
        return;
    }
    dV.insert(dV.end(), other.dV.begin(), other.dV.end());
    sV.insert(sV.end(), other.sV.begin(), other.sV.end());
    dateV.insert(dateV.end(), other.dateV.begin(), other.dateV.end());
}

void DataTable::Column::writeCell(std::ostream& os, std::size_t row) const {
    if (type == UNDEFINED) return;
    if (row >= size())
        ZUR_THROW("Row " << row << " lies outside column " << name << " of " << size() << " values");
    switch (type) {
        case DOUBLE: os << std::fixed << std::setprecision(8) << dV[row]; break;
        case DATE: os << dateV[row]; break;
        default: os << sV[row]; break;
    }
}

template <class Archive>
void DataTable::Column::save(Archive& ar, const std::uint32_t) const {
    ar(CEREAL_NVP(name), cereal::make_nvp("DataType", DataTable::toString(type)));
    switch (type) {
        case DOUBLE: ar(CEREAL_NVP(dV)); break;
        case DATE: ar(CEREAL_NVP(dateV)); break;
        case STRING: ar(CEREAL_NVP(sV)); break;
        default: break;
    }
}

template <class Archive>
void DataTable::Column::load(Archive& ar, const std::uint32_t) {
    dV.clear();
    sV.clear();
    dateV.clear();
    std::string typeText;
    ar(CEREAL_NVP(name), cereal::make_nvp("DataType", typeText));
    type = DataTable::toEnum(typeText);
    switch (type) {
        case DOUBLE: ar(CEREAL_NVP(dV)); break;
        case DATE: ar(CEREAL_NVP(dateV)); break;
        default: ar(CEREAL_NVP(sV)); break;
    }
}

// ---- DataTable ----

DataTable::DataTable() : BaseObject("DataTable_DEFAULT") {}

DataTable::DataTable(const std::string& name) : BaseObject(name) {}

std::string DataTable::getClassName() const { return "DataTable"; }

std::string DataTable::toString(DataType type) {
    switch (type) {
        case STRING: return "STRING";
        case DOUBLE: return "DOUBLE";
        case DATE: return "DATE";
        default: return "UNDEFINED";
    }
}

DataTable::DataType DataTable::toEnum(const std::string& text) {
    if (text == "STRING") return STRING;
    if (text == "DOUBLE") return DOUBLE;
    if (text == "DATE") return DATE;
    ZUR_THROW("Unknown DataType " << text << acceptedValues({"STRING", "DOUBLE", "DATE"}));
}

void DataTable::addColumn(const std::string& name, DataType type) {
    Column column;
    column.name = name;
    column.type = type;
    columns_.push_back(column);
}

namespace {
template <class Values>
void addValuesColumn(std::vector<DataTable::Column>& columns, const std::string& name, const Values& values) {
    if (!columns.empty() && values.size() != columns.front().size())
        ZUR_THROW("DataTable::addColumn: Number of rows does not equal number rows of new column.");
    columns.emplace_back(name, values);
}
}  // namespace

void DataTable::addColumn(const std::string& name, const std::vector<double>& values) {
    addValuesColumn(columns_, name, values);
}

void DataTable::addColumn(const std::string& name, const std::vector<std::string>& values) {
    addValuesColumn(columns_, name, values);
}

void DataTable::addColumn(const std::string& name, const std::vector<boost::posix_time::ptime>& values) {
    addValuesColumn(columns_, name, values);
}

const DataTable::Column& DataTable::getColumn(std::size_t index) const {
    if (index >= columns_.size())
        ZUR_THROW("Column index " << index << " lies outside the table of " << columns_.size() << " columns");
    return columns_[index];
}

std::string DataTable::getCellInformation(int row, int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= columns_.size())
        ZUR_THROW("Cell (" << row << ", " << column << ") lies outside the table of " << columns_.size()
                           << " columns");
    const Column& c = columns_[static_cast<std::size_t>(column)];
    if (c.type == UNDEFINED) ZUR_THROW("Strange bug - should never be reached!");
    if (row < 0 || static_cast<std::size_t>(row) >= c.size())
        ZUR_THROW("Cell (" << row << ", " << column << ") lies outside column " << c.name << " of " << c.size()
                           << " values");
    const auto r = static_cast<std::size_t>(row);
    switch (c.type) {
        case DOUBLE: return std::to_string(c.dV[r]);
        case DATE: return boost::posix_time::to_simple_string(c.dateV[r]);
        default: return c.sV[r];
    }
}

namespace {
std::string joinNames(const std::vector<DataTable::Column>& columns, std::size_t count, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < count && i < columns.size(); ++i) {
        if (i > 0) text += separator;
        text += columns[i].name;
    }
    return text;
}
}  // namespace

std::string DataTable::getHeaderInformations() const { return joinNames(columns_, columns_.size(), ";"); }

std::string DataTable::getHeaderInformations(std::size_t count, const std::string& separator) const {
    return joinNames(columns_, count, separator);
}

void DataTable::setPrimaryKey(const std::set<std::string>& keyColumnNames) const {
    std::vector<const Column*> keyColumns;
    for (const auto& keyName : keyColumnNames) {
        for (const auto& column : columns_) {
            if (column.name == keyName) {
                keyColumns.push_back(&column);
                break;
            }
        }
    }
    if (keyColumns.empty()) return;
    // Keys are texts: every key column must be a text column covering every row.
    const std::size_t rows = columns_.front().size();
    for (const Column* column : keyColumns) {
        if (column->type != STRING) ZUR_THROW("Key column " << column->name << " is not a STRING column");
        if (column->sV.size() < rows)
            ZUR_THROW("Key column " << column->name << " has " << column->sV.size() << " values for " << rows
                                    << " rows");
    }
    primaryKeys_.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        std::string key = keyColumns.front()->sV[r];
        for (std::size_t k = 1; k < keyColumns.size(); ++k) key += ":" + keyColumns[k]->sV[r];
        keyIndex_[key] = r;
        primaryKeys_[r] = std::move(key);
    }
}

std::string DataTable::getPrimaryKey(std::uint64_t row) const {
    return row < primaryKeys_.size() ? primaryKeys_[row] : std::string();
}

std::int64_t DataTable::findKey(const std::string& key) const {
    const auto it = keyIndex_.find(key);
    return it == keyIndex_.end() ? -1 : static_cast<std::int64_t>(it->second);
}

void DataTable::getKeyValueMap(std::map<std::string, std::string>& out, const std::string& key,
                               bool includeEmpty) const {
    out.clear();
    const auto it = keyIndex_.find(key);
    if (it == keyIndex_.end() || columns_.empty()) return;
    const std::uint64_t row = it->second;
    for (const auto& column : columns_) {
        if (column.type != STRING) ZUR_THROW("datatable contains non-string data!");
        if (row >= column.sV.size())
            ZUR_THROW("Row " << row << " lies outside column " << column.name << " of " << column.sV.size()
                             << " values");
        const std::string& cell = column.sV[row];
        if (!cell.empty() || includeEmpty) out[column.name] = cell;
    }
}

void DataTable::append(const DataTable& other) {
    if (columns_.empty()) {
        columns_ = other.columns_;
        return;
    }
    if (columns_.size() != other.columns_.size()) ZUR_THROW("Cannot append a table with different columns.");
    for (std::size_t i = 0; i < columns_.size(); ++i) columns_[i].append(other.columns_[i]);
}

void DataTable::imbueDateFormat(std::ostream& os, const std::string& dateFormat) {
    os.imbue(std::locale(os.getloc(), new boost::posix_time::time_facet(dateFormat.c_str())));
}

void DataTable::checkColumnLengths() const {
    const Column* first = nullptr;
    for (const auto& column : columns_) {
        if (column.type == UNDEFINED) continue;
        if (!first) {
            first = &column;
        } else if (column.size() != first->size()) {
            ZUR_THROW("DataTable columns differ in length: column " << column.name << " has " << column.size()
                                                                    << " values, column " << first->name << " has "
                                                                    << first->size());
        }
    }
}

void DataTable::writeCSV(std::ostream& os, std::string separator, bool header, std::string dateFormat) const {
    if (header) os << joinNames(columns_, columns_.size(), separator) << std::endl;
    if (columns_.empty()) return;
    // Rows are counted on the first column: a longer column would lose rows.
    checkColumnLengths();
    bool dateFormatSet = false;
    for (std::size_t r = 0; r < columns_.front().size(); ++r) {
        for (std::size_t j = 0; j < columns_.size(); ++j) {
            if (j > 0) os << separator;
            if (columns_[j].type == DATE && !dateFormatSet) {
                imbueDateFormat(os, dateFormat);
                dateFormatSet = true;
            }
            columns_[j].writeCell(os, r);
        }
        if (r + 1 < columns_.front().size()) os << std::endl;
    }
}

void DataTable::writeCSV(const std::string& fileName) const {
    AtomicFileWriter::write(fileName, [this](std::ostream& os) { writeCSV(os, ";", false, "%Y%m%dT%H%M%S"); });
}

template <class Archive>
void DataTable::serialize(Archive& ar, const std::uint32_t) {
    ar(cereal::make_nvp("Clonable", cereal::base_class<Clonable>(this)), CEREAL_NVP(columns_));
    if constexpr (Archive::is_loading::value) checkColumnLengths();
    setPrimaryKey(primaryKeyColumns_);
}

template void DataTable::serialize(cereal::JSONOutputArchive&, const std::uint32_t);
template void DataTable::serialize(cereal::JSONInputArchive&, const std::uint32_t);
template void DataTable::serialize(cereal::BinaryOutputArchive&, const std::uint32_t);
template void DataTable::serialize(cereal::BinaryInputArchive&, const std::uint32_t);

}  // namespace Utilities
}  // namespace Zureduzad
