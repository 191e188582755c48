// Past fixings of underlyings: rows of date-time, underlying id and value, in
// the order they were added.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Definition/FixingMap.h"
#include "Utilities/BaseObject.h"
#include "Utilities/DataTable.h"

namespace Zureduzad {
namespace Finance {

class FixingTable : public Utilities::BaseObject {
public:
    FixingTable();
    // One row per value, all for one underlying; dates and values must have equal lengths.
    FixingTable(const std::string& id, const std::string& udlId, const std::vector<boost::posix_time::ptime>& dates,
                const std::vector<double>& values);
    // Raises "Not yet implemented!".
    explicit FixingTable(const Utilities::DataTable& table);

    std::string getClassName() const override { return "FixingTable"; }
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::FIXING_TABLE; }

    void add(const std::string& udlId, const boost::posix_time::ptime& date, double value);
    // The fixings of one underlying in row order; the empty id gives every row.
    void get(std::vector<boost::posix_time::ptime>& dates, std::vector<double>& values, const std::string& udlId) const;
    // Every row in row order: its date, underlying id and value.
    void getRows(std::vector<boost::posix_time::ptime>& dates, std::vector<std::string>& udlIds,
                 std::vector<double>& values) const;

    std::size_t size() const { return table_.nRows(); }

    // The rows as the past fixings of a pricing, by underlying id. Every date
    // must be a date and no value infinite; an underlying fixed twice on one
    // date-time must have the same value both times (it is kept once). A row
    // that is not a number is kept as it stands, as a saved pricing keeps
    // it, for the road that reads it to judge: a rate fixing that is not a
    // number is none, an FX rate or an equity level is refused.
    FixingMap toFixingMap() const;

private:
    void resetColumns();

    Utilities::DataTable table_;
};

}  // namespace Finance
}  // namespace Zureduzad
