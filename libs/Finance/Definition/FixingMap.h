// Past fixings of one pricing: per underlying id, fixing dates and values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>

#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class FixingMap {
public:
    typedef std::map<std::string, std::pair<std::vector<boost::posix_time::ptime>, std::vector<double>>> Table;

    FixingMap() = default;
    explicit FixingMap(const Table& fixings) : fixings_(fixings) {}

    // The fixing of id for date: the row of date's calendar day, at any time
    // of that day (ValuationDateRule::isSameDay); quiet NaN when there is
    // none. A row that is not a number is no fixing; equal rows of one day
    // are one fixing, while two different values of one day raise, naming
    // id, the day and both values.
    double getFixing(const std::string& id, const boost::posix_time::ptime& date) const;
    // Every underlying's dates and values.
    const Table& getTable() const { return fixings_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(fixings_));
    }

private:
    Table fixings_;
};

}  // namespace Finance
}  // namespace Zureduzad
