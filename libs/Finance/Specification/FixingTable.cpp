#include "Finance/Specification/FixingTable.h"

#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

FixingTable::FixingTable() { resetColumns(); }

FixingTable::FixingTable(const std::string& id, const std::string& udlId,
                         const std::vector<boost::posix_time::ptime>& dates, const std::vector<double>& values)
    : BaseObject(id) {
    ZUR_ASSERT(dates.size() == values.size(), "FixingTable " << id << ": " << dates.size() << " dates but "
                                                             << values.size() << " values");
    resetColumns();
    table_["DATE"].dateV = dates;
    table_["UDL"].sV.assign(values.size(), udlId);
    table_["VALUE"].dV = values;
}

FixingTable::FixingTable(const Utilities::DataTable& /*table*/) { ZUR_THROW("Not yet implemented!"); }

void FixingTable::resetColumns() {
    table_ = Utilities::DataTable();
    table_.addColumn("DATE", Utilities::DataTable::DATE);
    table_.addColumn("UDL", Utilities::DataTable::STRING);
    table_.addColumn("VALUE", Utilities::DataTable::DOUBLE);
}

void FixingTable::add(const std::string& udlId, const boost::posix_time::ptime& date, double value) {
    if (table_.nRows() == 0) resetColumns();
    table_["DATE"].dateV.push_back(date);
    table_["UDL"].sV.push_back(udlId);
    table_["VALUE"].dV.push_back(value);
}

void FixingTable::get(std::vector<boost::posix_time::ptime>& dates, std::vector<double>& values,
                      const std::string& udlId) const {
    dates.clear();
    values.clear();
    const auto& d = table_["DATE"].dateV;
    const auto& u = table_["UDL"].sV;
    const auto& v = table_["VALUE"].dV;
    if (udlId.empty()) {
        dates = d;
        values = v;
        return;
    }
    for (std::size_t i = 0; i < d.size(); ++i)
        if (u[i] == udlId) {
            dates.push_back(d[i]);
            values.push_back(v[i]);
        }
}

FixingMap FixingTable::toFixingMap() const {
    const auto& d = table_["DATE"].dateV;
    const auto& u = table_["UDL"].sV;
    const auto& v = table_["VALUE"].dV;
    FixingMap::Table result;
    for (std::size_t i = 0; i < d.size() && i < u.size() && i < v.size(); ++i) {
        ZUR_REQUIRE(!d[i].is_special(), "FixingTable: row " << i << " of " << u[i] << " has no date");
        ZUR_REQUIRE(std::isnan(v[i]) || std::isfinite(v[i]), "FixingTable: the fixing of "
                                                                  << u[i] << " on "
                                                                  << boost::posix_time::to_simple_string(d[i])
                                                                  << " is not a finite number: " << v[i]);
        // A row that is not a number is kept as a saved file keeps it, and
        // read as the file's row is; it is no second value of its date.
        auto& entry = result[u[i]];
        std::size_t k = 0;
        while (k < entry.first.size() &&
               (entry.first[k] != d[i] || std::isnan(entry.second[k]) != std::isnan(v[i])))
            ++k;
        if (k < entry.first.size() && std::isnan(v[i])) continue;
        if (k < entry.first.size()) {
            ZUR_REQUIRE(entry.second[k] == v[i], "FixingTable: " << u[i] << " is fixed twice on "
                                                                 << boost::posix_time::to_simple_string(d[i])
                                                                 << ", at " << entry.second[k] << " and " << v[i]);
            continue;
        }
        entry.first.push_back(d[i]);
        entry.second.push_back(v[i]);
    }
    return FixingMap(result);
}

void FixingTable::getRows(std::vector<boost::posix_time::ptime>& dates, std::vector<std::string>& udlIds,
                          std::vector<double>& values) const {
    dates = table_["DATE"].dateV;
    udlIds = table_["UDL"].sV;
    values = table_["VALUE"].dV;
}

}  // namespace Finance
}  // namespace Zureduzad
