#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cmath>

#include <cereal/types/memory.hpp>

#include "Finance/Definition/FixingMap.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace FixingMapTestUnit {

using Zureduzad::Finance::FixingMap;
using boost::gregorian::date;
using boost::posix_time::hours;
using boost::posix_time::ptime;

namespace {
FixingMap::Table euribor() {
    FixingMap::Table table;
    table["EUR6M"] = {{ptime(date(2021, 3, 3), hours(11)), ptime(date(2021, 9, 3), hours(11)),
                       ptime(date(2021, 9, 3), hours(11))},
                      {-0.52, -0.53, -0.99}};
    table["NANFIX"] = {{ptime(date(2021, 3, 3))}, {std::nan("")}};
    return table;
}
}  // namespace

// A fixing belongs to its calendar day: a row at any time of the day is the
// fixing of every time of that day. Two different values of one day are
// refused with the index, the day and both values; equal rows are one
// fixing; a row that is not a number is none.
TEST(FixingMapTest, LooksUpTheRowOfTheDay) {
    EXPECT_TRUE(std::isnan(FixingMap().getFixing("EUR6M", ptime(date(2021, 3, 3), hours(11)))));
    FixingMap::Table table = euribor();
    table["EUR6M"].first.push_back(ptime(date(2021, 3, 4), hours(17)));
    table["EUR6M"].second.push_back(-0.52);
    table["NANFIX"].first.push_back(ptime(date(2021, 3, 3), hours(17)));
    table["NANFIX"].second.push_back(0.01);
    const FixingMap map(table);
    const boost::posix_time::time_duration times[] = {hours(0), hours(11), hours(17),
                                                      hours(23) + boost::posix_time::minutes(59)};
    for (const auto& time : times)
        EXPECT_EQ(map.getFixing("EUR6M", ptime(date(2021, 3, 3), time)), -0.52);
    EXPECT_EQ(map.getFixing("EUR6M", ptime(date(2021, 3, 4))), -0.52);
    EXPECT_TRUE(std::isnan(map.getFixing("EUR6M", ptime(date(2021, 3, 2), hours(23)))));
    EXPECT_TRUE(std::isnan(map.getFixing("eur6m", ptime(date(2021, 3, 3), hours(11)))));
    // The NaN row is no fixing; the number of that day is.
    EXPECT_EQ(map.getFixing("NANFIX", ptime(date(2021, 3, 3))), 0.01);
    EXPECT_RAISES(map.getFixing("EUR6M", ptime(date(2021, 9, 3))),
                  "Exception Two different fixings of EUR6M on 2021-09-03: -0.53 at 11:00:00 and -0.99 at 11:00:00; "
                  "a rate fixes once a day, keep one row of that day");
    FixingMap::Table twice;
    twice["EUR6M"] = {{ptime(date(2021, 9, 3)), ptime(date(2021, 9, 3), hours(17))}, {-0.53, -0.53}};
    EXPECT_EQ(FixingMap(twice).getFixing("EUR6M", ptime(date(2021, 9, 3), hours(11))), -0.53);
}

TEST(FixingMapTest, PersistsEntriesAndDropsRepeatedKeys) {
    FixingMap::Table one;
    one["EUR6M"] = {{ptime(date(2021, 3, 3), hours(11))}, {-0.52}};
    const auto map = std::make_shared<const FixingMap>(one);
    const std::string json = TessrinTest::jsonText(map, "fixingMap_");
    std::string compact;
    for (char c : json) {
        if (c != ' ' && c != '\n') compact += c;
    }
    EXPECT_NE(compact.find("\"fixings_\":[{\"key\":\"EUR6M\",\"value\":{\"first\":[{\"Date\":\"20210303T110000\"}],"
                           "\"second\":[-0.52]}}]"),
              std::string::npos)
        << json;
    const auto back = TessrinTest::fromJsonText<std::shared_ptr<const FixingMap>>(json);
    EXPECT_EQ(back->getFixing("EUR6M", ptime(date(2021, 3, 3), hours(11))), -0.52);
    EXPECT_NE(TessrinTest::jsonText(std::make_shared<const FixingMap>()).find("\"fixings_\": []"), std::string::npos);
    const auto binary = TessrinTest::binaryRoundTrip(std::make_shared<const FixingMap>(euribor()));
    EXPECT_EQ(binary->getFixing("EUR6M", ptime(date(2021, 3, 3), hours(11))), -0.52);

    // Repeated key: the first entry wins. A date beyond the stored values has no fixing.
    const std::string twice =
        "{\"v\": {\"ptr_wrapper\": {\"id\": 2147483649, \"data\": {\"cereal_class_version\": 0, \"fixings_\": ["
        "{\"key\": \"A\", \"value\": {\"first\": [{\"Date\": \"20210303T110000\"}, {\"Date\": \"20210304T110000\"}], "
        "\"second\": [1.0]}},"
        "{\"key\": \"A\", \"value\": {\"first\": [{\"Date\": \"20210303T110000\"}], \"second\": [2.0]}}]}}}}";
    const auto read = TessrinTest::fromJsonText<std::shared_ptr<const FixingMap>>(twice);
    EXPECT_EQ(read->getFixing("A", ptime(date(2021, 3, 3), hours(11))), 1.0);
    EXPECT_TRUE(std::isnan(read->getFixing("A", ptime(date(2021, 3, 4), hours(11)))));
}

}  // namespace FixingMapTestUnit
}  // namespace
