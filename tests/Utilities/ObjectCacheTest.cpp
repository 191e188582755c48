#include <gtest/gtest.h>

#include "Utilities/BaseInterfaceTestObjects.h"
#include "Utilities/ObjectCache.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ObjectCacheTestUnit {

using namespace Zureduzad::Utilities;
using namespace TessrinTest;
using boost::posix_time::microseconds;

namespace {

const auto A = object("x", ObjectType::DISCOUNT_CURVE);
const auto B = object("x", ObjectType::DISCOUNT_CURVE);
const auto C = object("x", ObjectType::DISCOUNT_CURVE);
const auto D = object("x", ObjectType::DISCOUNT_CURVE);

// What is in force: an object's name, "null" for a recorded absence, "-" for nothing recorded.
std::string stateAt(const ObjectCache& cache, const ptime& t, const std::string& id = "x") {
    const auto state = cache.get(id, t);
    if (!state.first) return state.second ? "<object without found flag>" : "-";
    if (!state.second) return "null";
    if (state.second == A) return "A";
    if (state.second == B) return "B";
    if (state.second == C) return "C";
    if (state.second == D) return "D";
    return "?";
}

ptime jan(int d) { return day(2021, 1, d); }
ptime feb(int d) { return day(2021, 2, d); }
ptime before(const ptime& t) { return t - microseconds(1); }
ptime after(const ptime& t) { return t + microseconds(1); }

struct Step {
    ObjectCache::ObjectPtr obj;  // empty: a null period (or a unique null object)
    ptime from, until;           // both not-a-date-time: unique (setUniqueObject / setUniqueNullObject)
};
struct Probe {
    ptime at;
    const char* expected;
};
struct Scenario {
    const char* name;
    std::vector<Step> steps;
    std::vector<Probe> probes;
};

const ptime kUnique;

void apply(ObjectCache& cache, const Step& s) {
    if (s.from.is_not_a_date_time() && s.until.is_not_a_date_time()) {
        if (s.obj)
            cache.setUniqueObject(s.obj);
        else
            cache.setUniqueNullObject("x");
    } else if (s.obj) {
        cache.add(s.obj, s.from, s.until);
    } else {
        cache.addNull("x", s.from, s.until);
    }
}

}  // namespace

// Periods laid over each other: inside its period the later addition is in
// force, both ends included; outside it, what was in force before still is.
TEST(ObjectCache, OverlappingPeriods) {
    const ptime earliest(boost::gregorian::date(1400, 1, 1));
    const std::vector<Scenario> scenarios = {
        {"later period overlaps the end",
         {{A, jan(1), jan(31)}, {B, jan(15), feb(15)}},
         {{before(jan(1)), "-"}, {jan(1), "A"}, {before(jan(15)), "A"}, {jan(15), "B"}, {jan(31), "B"},
          {after(jan(31)), "B"}, {feb(15), "B"}, {after(feb(15)), "-"}}},
        {"later period overlaps the start",
         {{B, jan(15), feb(15)}, {A, jan(1), jan(31)}},
         {{jan(1), "A"}, {jan(15), "A"}, {jan(31), "A"}, {after(jan(31)), "B"}, {feb(15), "B"}, {after(feb(15)), "-"}}},
        {"inner period: the outer object is in force again after it",
         {{A, jan(1), jan(31)}, {B, jan(10), jan(20)}},
         {{before(jan(10)), "A"}, {jan(10), "B"}, {jan(20), "B"}, {after(jan(20)), "A"}, {jan(31), "A"},
          {after(jan(31)), "-"}}},
        {"adjacent periods, earlier first",
         {{A, jan(1), jan(15)}, {B, jan(15), jan(31)}},
         {{before(jan(15)), "A"}, {jan(15), "B"}, {jan(31), "B"}, {after(jan(31)), "-"}}},
        {"adjacent periods, later first",
         {{B, jan(15), jan(31)}, {A, jan(1), jan(15)}},
         {{before(jan(15)), "A"}, {jan(15), "B"}, {jan(31), "B"}, {after(jan(31)), "-"}}},
        {"same start replaces",
         {{A, jan(1), jan(31)}, {B, jan(1), jan(31)}},
         {{jan(1), "B"}, {jan(31), "B"}, {after(jan(31)), "-"}}},
        {"same start, shorter period",
         {{A, jan(1), jan(31)}, {B, jan(1), jan(10)}},
         {{jan(1), "B"}, {jan(10), "B"}, {after(jan(10)), "A"}, {jan(31), "A"}, {after(jan(31)), "-"}}},
        {"point period alone",
         {{A, jan(10), jan(10)}},
         {{before(jan(10)), "-"}, {jan(10), "A"}, {after(jan(10)), "-"}}},
        {"point period inside another",
         {{A, jan(1), jan(31)}, {B, jan(10), jan(10)}},
         {{before(jan(10)), "A"}, {jan(10), "B"}, {after(jan(10)), "A"}}},
        {"null period inside an object's period",
         {{A, jan(1), jan(31)}, {nullptr, jan(10), jan(20)}},
         {{before(jan(10)), "A"}, {jan(10), "null"}, {jan(20), "null"}, {after(jan(20)), "A"},
          {after(jan(31)), "-"}}},
        {"period over an object valid at every date",
         {{A, kUnique, kUnique}, {B, jan(10), jan(20)}},
         {{ptime(boost::date_time::neg_infin), "-"}, {before(earliest), "-"}, {earliest, "A"},
          {before(jan(10)), "A"}, {jan(10), "B"}, {jan(20), "B"}, {after(jan(20)), "A"},
          {ptime(boost::date_time::pos_infin), "A"}, {ptime(boost::date_time::not_a_date_time), "A"}}},
        {"period over a unique null object",
         {{nullptr, kUnique, kUnique}, {A, jan(10), jan(20)}},
         {{earliest, "null"}, {jan(10), "A"}, {after(jan(20)), "null"}, {ptime(boost::date_time::pos_infin), "null"}}},
        {"unique object replaces every period",
         {{B, jan(10), jan(20)}, {A, kUnique, kUnique}},
         {{jan(10), "A"}, {after(jan(20)), "A"}}},
        {"chained overlaps keep every earlier state",
         {{A, kUnique, kUnique}, {B, jan(10), jan(20)}, {C, jan(15), jan(25)}, {D, jan(5), jan(12)}},
         {{before(jan(5)), "A"}, {jan(5), "D"}, {jan(12), "D"}, {after(jan(12)), "B"}, {before(jan(15)), "B"},
          {jan(15), "C"}, {jan(25), "C"}, {after(jan(25)), "A"}}},
        {"period up to plus infinity",
         {{A, jan(1), ptime(boost::date_time::pos_infin)}},
         {{before(jan(1)), "-"}, {jan(1), "A"}, {ptime(boost::date_time::not_a_date_time), "A"},
          {ptime(boost::date_time::pos_infin), "A"}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        ObjectCache cache;
        for (const Step& step : s.steps) apply(cache, step);
        for (const Probe& p : s.probes) EXPECT_EQ(stateAt(cache, p.at), p.expected) << boost::posix_time::to_simple_string(p.at);
    }
}

TEST(ObjectCache, RepeatedAdditionsOverTheSamePeriodStaySound) {
    ObjectCache cache;
    for (int i = 0; i < 50; ++i) {
        cache.add(i % 2 ? B : A, jan(1), jan(31));  // ends with B
        cache.add(C, jan(10), jan(20));
    }
    EXPECT_EQ(stateAt(cache, jan(1)), "B");
    EXPECT_EQ(stateAt(cache, jan(15)), "C");
    EXPECT_EQ(stateAt(cache, after(jan(20))), "B");
    EXPECT_EQ(stateAt(cache, after(jan(31))), "-");
}

TEST(ObjectCache, EndBeforeStartIsRejectedAndChangesNothing) {
    LogCapture log(Zureduzad::ERROR);
    ObjectCache cache;
    cache.add(A, jan(1), jan(31));
    EXPECT_EQ(messageOf([&] { cache.add(B, jan(20), jan(10)); }),
              "Exception Validity period of object x ends before it starts: validUntil 20210110T000000 lies "
              "before objDate 20210120T000000");
    EXPECT_EQ(messageOf([&] { cache.addNull("x", jan(20), jan(10)); }).substr(0, 46),
              "Exception Validity period of object x ends bef");
    EXPECT_EQ(messageOf([&] { cache.add(B, ptime(boost::date_time::not_a_date_time), jan(10)); }).substr(0, 35),
              "Exception Validity period of object");
    EXPECT_EQ(stateAt(cache, jan(15)), "A");
    EXPECT_EQ(stateAt(cache, jan(31)), "A");
    EXPECT_EQ(stateAt(cache, after(jan(31))), "-");
    EXPECT_FALSE(cache.hasEntry("y"));
    EXPECT_EQ(messageOf([&] { cache.addNull("y", jan(2), jan(1)); }).substr(0, 9), "Exception");
    EXPECT_FALSE(cache.hasEntry("y")) << "a rejected period creates no history";
    EXPECT_NE(log.text().find("ERROR: ObjectCache.cpp"), std::string::npos);
}

TEST(ObjectCache, EmptyObjectsAreIgnoredAndEntriesAreKeptPerId) {
    ObjectCache cache;
    cache.add(nullptr, jan(1), jan(2));
    cache.setUniqueObject(nullptr);
    EXPECT_FALSE(cache.hasEntry(""));
    EXPECT_FALSE(cache.hasEntry("x"));
    EXPECT_EQ(stateAt(cache, jan(1)), "-");

    cache.addNull("x", jan(1), jan(2));
    EXPECT_TRUE(cache.hasEntry("x"));
    EXPECT_EQ(stateAt(cache, jan(1)), "null");
    EXPECT_EQ(stateAt(cache, feb(1)), "-");
    EXPECT_TRUE(cache.hasEntry("x")) << "whatever the date";

    const auto other = object("y", ObjectType::DISCOUNT_CURVE);
    cache.setUniqueObject(other);
    EXPECT_EQ(cache.get("y", jan(1)).second, other);
    EXPECT_EQ(stateAt(cache, jan(1)), "null") << "ids have their own histories";
}

}  // namespace ObjectCacheTestUnit
}  // namespace
