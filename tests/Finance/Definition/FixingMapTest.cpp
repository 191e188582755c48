#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cmath>

#include <cereal/types/memory.hpp>

#include "Finance/Definition/FixingMap.h"
#include "support/ArchiveRoundTrip.h"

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

TEST(FixingMapTest, ExactLookups) {
    EXPECT_TRUE(std::isnan(FixingMap().getFixing("EUR6M", ptime(date(2021, 3, 3), hours(11)))));
    const FixingMap map(euribor());
    EXPECT_EQ(map.getFixing("EUR6M", ptime(date(2021, 9, 3), hours(11))), -0.53);  // first of two equal dates
    EXPECT_EQ(map.getFixing("EUR6M", ptime(date(2021, 3, 3), hours(11))), -0.52);
    EXPECT_TRUE(std::isnan(map.getFixing("EUR6M", ptime(date(2021, 9, 3)))));
    EXPECT_TRUE(std::isnan(map.getFixing("eur6m", ptime(date(2021, 3, 3), hours(11)))));
    EXPECT_TRUE(std::isnan(map.getFixing("NANFIX", ptime(date(2021, 3, 3)))));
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
