#include <gtest/gtest.h>

#include "Finance/Interface/InMemoryCache.h"
#include "Utilities/BaseInterfaceTestObjects.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InMemoryCacheTestUnit {

using namespace Zureduzad::Utilities;
using Zureduzad::Finance::InMemoryCache;
using namespace TessrinTest;
using boost::posix_time::microseconds;

namespace {

const ptime kDate = day(2021, 6, 1);
const ptime kEarliest(boost::gregorian::date(1400, 1, 1));

// The three answers of getCachedObject_.
enum class Cached { Object, Absence, Nothing };
Cached cachedAt(const InMemoryCache& cache, const std::string& id, ObjectType::Enum type, const ptime& t) {
    bool notCached = false;
    const auto found = cache.getCachedObject_(notCached, id, type, t);
    if (notCached) {
        EXPECT_FALSE(found);
        return Cached::Nothing;
    }
    return found ? Cached::Object : Cached::Absence;
}

}  // namespace

TEST(InMemoryCache, NewCacheHoldsNothing) {
    InMemoryCache cache;
    EXPECT_EQ(cache.getClassName(), "InMemoryCache");
    for (int v = 0; v < ObjectType::count; ++v) {
        const auto type = static_cast<ObjectType::Enum>(v);
        EXPECT_FALSE(cache.hasEntry("x", type));
        EXPECT_FALSE(cache.getObject_("x", type, kDate));
        EXPECT_EQ(cachedAt(cache, "x", type, kDate), Cached::Nothing);
    }
    EXPECT_FALSE(cache.getObject<BaseObject>("x", ObjectType::DISCOUNT_CURVE, kDate, false));
}

TEST(InMemoryCache, EveryTypeHasItsOwnCache) {
    InMemoryCache cache;
    // All 60 types, those without category included, under one id.
    std::vector<BaseInterface::ObjectPtr> objects;
    for (int v = 0; v < ObjectType::count; ++v) {
        objects.push_back(object("same", static_cast<ObjectType::Enum>(v)));
        cache.addObject(objects.back());
    }
    for (int v = 0; v < ObjectType::count; ++v) {
        const auto type = static_cast<ObjectType::Enum>(v);
        EXPECT_EQ(cache.getObject_("same", type, kDate), objects[static_cast<std::size_t>(v)]);
        EXPECT_EQ(cache.getObject<BaseObject>("same", type, kDate, true), objects[static_cast<std::size_t>(v)]);
        EXPECT_TRUE(cache.hasEntry("same", type));
    }
    EXPECT_FALSE(cache.hasEntry("other", ObjectType::MODEL));
}

TEST(InMemoryCache, ObjectAddedWithoutPeriodIsInForceFromTheEarliestDateOn) {
    InMemoryCache cache;
    auto a = object("x", ObjectType::DISCOUNT_CURVE);
    cache.addObject(a);
    for (const ptime& t : {kEarliest, kDate, ptime(boost::date_time::not_a_date_time), ptime(boost::date_time::pos_infin)})
        EXPECT_EQ(cache.getObject_("x", ObjectType::DISCOUNT_CURVE, t), a) << t;
    EXPECT_FALSE(cache.getObject_("x", ObjectType::DISCOUNT_CURVE, ptime(boost::date_time::neg_infin)));
    EXPECT_FALSE(cache.getObject_("x", ObjectType::DISCOUNT_CURVE, kEarliest - microseconds(1)));
    EXPECT_FALSE(cache.getObject_("x", ObjectType::FORWARD_CURVE, kDate)) << "another type, another cache";
    EXPECT_FALSE(cache.hasEntry("x", ObjectType::FORWARD_CURVE));

    // A period on top: inside it the new object, after it the first again.
    auto b = object("x", ObjectType::DISCOUNT_CURVE);
    cache.addObject(b, day(2021, 1, 10), day(2021, 1, 20));
    EXPECT_EQ(cache.getObject_("x", ObjectType::DISCOUNT_CURVE, day(2021, 1, 9)), a);
    EXPECT_EQ(cache.getObject_("x", ObjectType::DISCOUNT_CURVE, day(2021, 1, 20)), b);
    EXPECT_EQ(cache.getObject_("x", ObjectType::DISCOUNT_CURVE, day(2021, 1, 20) + microseconds(1)), a);

    // A later addition without period replaces the whole history.
    auto c = object("x", ObjectType::DISCOUNT_CURVE);
    cache.addObject(c);
    EXPECT_EQ(cache.getObject_("x", ObjectType::DISCOUNT_CURVE, day(2021, 1, 15)), c);
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_EQ(b.use_count(), 1);
}

TEST(InMemoryCache, NullObjects) {
    InMemoryCache cache;
    auto a = object("x", ObjectType::VOLATILITY);
    cache.addObject(a, day(2021, 1, 1), day(2021, 1, 31));
    cache.addNullObject("x", ObjectType::VOLATILITY, day(2021, 1, 10), day(2021, 1, 20));
    EXPECT_EQ(cachedAt(cache, "x", ObjectType::VOLATILITY, day(2021, 1, 9)), Cached::Object);
    EXPECT_EQ(cachedAt(cache, "x", ObjectType::VOLATILITY, day(2021, 1, 10)), Cached::Absence);
    EXPECT_EQ(cachedAt(cache, "x", ObjectType::VOLATILITY, day(2021, 1, 20)), Cached::Absence);
    EXPECT_FALSE(cache.getObject_("x", ObjectType::VOLATILITY, day(2021, 1, 15)));
    EXPECT_EQ(cache.getObject_("x", ObjectType::VOLATILITY, day(2021, 1, 21)), a);
    EXPECT_EQ(cachedAt(cache, "x", ObjectType::VOLATILITY, day(2021, 2, 1)), Cached::Nothing);
    EXPECT_EQ(cachedAt(cache, "x", ObjectType::VOLATILITY, day(2020, 12, 31)), Cached::Nothing);

    cache.addNullObject("x", ObjectType::VOLATILITY);
    for (const ptime& t : {kEarliest, day(2021, 1, 5), ptime(boost::date_time::pos_infin)})
        EXPECT_EQ(cachedAt(cache, "x", ObjectType::VOLATILITY, t), Cached::Absence);
    EXPECT_TRUE(cache.hasEntry("x", ObjectType::VOLATILITY));
    EXPECT_FALSE(cache.hasEntry("x", ObjectType::QUOTE));

    // A null object for an id that was never added is an entry of its own.
    cache.addNullObject("y", ObjectType::QUOTE, day(2021, 1, 1), day(2021, 1, 1));
    EXPECT_TRUE(cache.hasEntry("y", ObjectType::QUOTE));
    EXPECT_EQ(cachedAt(cache, "y", ObjectType::QUOTE, day(2021, 1, 1)), Cached::Absence);
    EXPECT_EQ(cachedAt(cache, "y", ObjectType::QUOTE, day(2021, 1, 2)), Cached::Nothing);
}

TEST(InMemoryCache, PeriodErrors) {
    LogCapture quiet(Zureduzad::VERBOSE);
    InMemoryCache cache;
    auto a = object("x", ObjectType::MODEL);
    EXPECT_EQ(messageOf([&] { cache.addObject(a, day(2021, 2, 1), day(2021, 1, 1)); }),
              "Exception Validity period of object x ends before it starts: validUntil 20210101T000000 lies "
              "before objDate 20210201T000000");
    EXPECT_EQ(messageOf([&] { cache.addNullObject("x", ObjectType::MODEL, day(2021, 2, 1), day(2021, 1, 1)); })
                  .substr(0, 35),
              "Exception Validity period of object");
    EXPECT_FALSE(cache.hasEntry("x", ObjectType::MODEL));
    EXPECT_EQ(messageOf([&] { cache.addObject(nullptr, day(2021, 1, 1), day(2021, 2, 1)); }),
              "Exception Object must not be nullptr");
    EXPECT_EQ(messageOf([&] { cache.addObject(nullptr); }), "Exception Object must not be nullptr");
    EXPECT_EQ(messageOf([&] { cache.addObject(std::make_shared<UntypedObject>("u")); }), "Exception Not implemented.");
    EXPECT_EQ(messageOf([&] { cache.getObject_("x", static_cast<ObjectType::Enum>(60), kDate); }),
              "Exception Error in Fancy Enum");
    std::vector<BaseInterface::ObjectPtr> series;
    EXPECT_EQ(messageOf([&] { cache.getTimeSeries_(series, "x", ObjectType::MODEL, kDate, kDate); }),
              "Exception Not yet implemented!");
}

TEST(InMemoryCache, TypedLookupStillChecksTheObjectsOwnValidity) {
    InMemoryCache cache;
    auto curve = std::make_shared<TestMarketObject>("EUR", ObjectType::DISCOUNT_CURVE, day(2020, 1, 1),
                                                    day(2021, 1, 1));
    cache.addObject(curve);
    EXPECT_EQ(cache.getObject_("EUR", ObjectType::DISCOUNT_CURVE, kDate), curve);
    EXPECT_EQ(cache.getObject<TestMarketObject>("EUR", ObjectType::DISCOUNT_CURVE, day(2020, 6, 1), true), curve);
    EXPECT_FALSE(cache.getObject<TestMarketObject>("EUR", ObjectType::DISCOUNT_CURVE, kDate, false));
    LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_EQ(messageOf([&] { cache.getObject<TestMarketObject>("EUR", ObjectType::DISCOUNT_CURVE, kDate, true); }),
              "Exception No valid object with id EUR and object type DISCOUNT_CURVE could be found.");
    cache.clearCache();
    EXPECT_EQ(cache.getObject_("EUR", ObjectType::DISCOUNT_CURVE, kDate), curve) << "clearCache drops nothing";
}

TEST(InMemoryCache, DebugRecords) {
    InMemoryCache cache;
    auto a = object("x", ObjectType::QUOTE);
    {
        LogCapture log(Zureduzad::INFO);
        cache.addObject(a);
        cache.getObject_("x", ObjectType::QUOTE, kDate);
        EXPECT_EQ(log.text(), "");
    }
    LogCapture log(Zureduzad::DEBUG);
    bool notCached = false;
    cache.addObject(a);
    cache.addObject(a, day(2021, 1, 2), ptime(boost::gregorian::date(2021, 1, 3), boost::posix_time::seconds(90) + microseconds(5)));
    cache.addNullObject("x", ObjectType::QUOTE);
    cache.addNullObject("x", ObjectType::QUOTE, day(2021, 1, 2), day(2021, 1, 3));
    cache.getObject_("x", ObjectType::QUOTE, kDate);
    cache.getCachedObject_(notCached, "x", ObjectType::QUOTE, kDate);
    cache.hasEntry("x", ObjectType::QUOTE);
    const std::string text = log.text();
    EXPECT_EQ(occurrences(text, " DEBUG: InMemoryCache.cpp\t"), 6u) << text;
    const char* expected[] = {
        "\tAdding object x of type QUOTE\n",
        "\tAdding object x of type QUOTE for objDate 20210102T000000 and validUntil 20210103T000130.000005",
        "\tAdding unique null object of type QUOTE",
        "\tAdding null object of type QUOTE for objDate 20210102T000000 and validUntil 20210103T000000",
        "\tGetting object of type QUOTE",
        "\tGetting cached object x of type QUOTE for date 20210601T000000",
    };
    for (const char* e : expected) EXPECT_EQ(occurrences(text + "\n", e), 1u) << e << "\n" << text;
}

}  // namespace InMemoryCacheTestUnit
}  // namespace
