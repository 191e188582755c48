#include "Finance/Definition/UnderlyingNames.h"

#include <gtest/gtest.h>

#include <string>

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace UnderlyingNamesTestUnit {

using Zureduzad::Finance::UnderlyingNames;
using Kind = UnderlyingNames::StateKind;

// The state names a process carries are built and read by one rule: each
// built name reads back as its kind and underlying, whatever the id holds.
TEST(UnderlyingNamesStateTest, BuiltNamesReadBackAsTheirKindAndUnderlying) {
    EXPECT_EQ(UnderlyingNames::spotStateName("SX5E"), "SPOT_SX5E");
    EXPECT_EQ(UnderlyingNames::varianceStateName("SX5E"), "VARIANCE_SX5E");
    for (const std::string id : {"SX5E", "", "SPOT_A", "VARIANCE_B", "_x"}) {
        const UnderlyingNames::StateName spot = UnderlyingNames::readStateName(UnderlyingNames::spotStateName(id));
        EXPECT_EQ(spot.kind, Kind::Spot) << id;
        EXPECT_EQ(spot.underlying, id);
        const UnderlyingNames::StateName var = UnderlyingNames::readStateName(UnderlyingNames::varianceStateName(id));
        EXPECT_EQ(var.kind, Kind::Variance) << id;
        EXPECT_EQ(var.underlying, id);
    }
}

TEST(UnderlyingNamesStateTest, NamesOfNeitherKindReadAsOther) {
    for (const std::string name : {"", "SPOT", "spot_A", "X_SPOT_A", "TOTALDIVIDEND_A", "VARIANCE", " SPOT_A"}) {
        const UnderlyingNames::StateName read = UnderlyingNames::readStateName(name);
        EXPECT_EQ(read.kind, Kind::Other) << name;
        EXPECT_TRUE(read.underlying.empty()) << name;
    }
}

}  // namespace UnderlyingNamesTestUnit
}  // namespace
