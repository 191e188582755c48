#include <gtest/gtest.h>

#include "Finance/Interface/InMemoryInterface.h"
#include "Utilities/BaseInterfaceTestObjects.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InMemoryInterfaceTestUnit {

using namespace Zureduzad::Utilities;
using Zureduzad::Finance::InMemoryInterface;
using namespace TessrinTest;

namespace {

const ptime kDate = day(2021, 6, 1);

}  // namespace

TEST(InMemoryInterface, EveryTypeWithACategoryIsStoredAndFoundInItsCategory) {
    InMemoryInterface store(false);
    EXPECT_EQ(store.getClassName(), "InMemoryInterface");
    for (int v = 0; v < ObjectType::count; ++v) {
        const auto type = static_cast<ObjectType::Enum>(v);
        if (type == ObjectType::SCENARIO || type == ObjectType::DIVIDEND_SCENARIO ||
            type == ObjectType::TR_CALIB_REQUEST)
            continue;
        SCOPED_TRACE(ObjectType::toString(type));
        const std::string id = std::string("id-") + ObjectType::toString(type);
        EXPECT_FALSE(store.getObject_(id, type, kDate));
        auto obj = object(id, type);
        store.addObject(obj);
        EXPECT_EQ(store.getObject_(id, type, kDate), obj);
        EXPECT_EQ(store.getObject_(id, type, ptime(boost::date_time::neg_infin)), obj) << "the date is not used";
        // Every other type of the same category finds it, types of other categories do not.
        for (int w = 0; w < ObjectType::count; ++w) {
            const auto other = static_cast<ObjectType::Enum>(w);
            if (other == ObjectType::SCENARIO || other == ObjectType::DIVIDEND_SCENARIO ||
                other == ObjectType::TR_CALIB_REQUEST)
                continue;
            const bool sameCategory = getObjectCategory(other) == getObjectCategory(type);
            EXPECT_EQ(store.getObject_(id, other, kDate) == obj, sameCategory) << ObjectType::toString(other);
        }
    }
}

TEST(InMemoryInterface, SameIdInTwoCategoriesLivesSideBySide) {
    InMemoryInterface store(false);
    auto spec = object("X", ObjectType::SPECIFICATION);
    auto param = object("X", ObjectType::PRICING_PARAMETER);
    store.addObject(spec);
    store.addObject(param);
    EXPECT_EQ(store.getObject<BaseObject>("X", ObjectType::SPECIFICATION, kDate, true), spec);
    EXPECT_EQ(store.getObject<BaseObject>("X", ObjectType::PRICING_PARAMETER, kDate, true), param);
}

TEST(InMemoryInterface, AnotherTypeUnderTheSameIdInTheCategoryReplacesWithAWarning) {
    LogCapture log(Zureduzad::WARNING);
    InMemoryInterface store(false);
    auto curve = std::make_shared<TestMarketObject>("EUR", ObjectType::DISCOUNT_CURVE, day(2020, 1, 1),
                                                    day(2030, 1, 1));
    auto surface = object("EUR", ObjectType::VOLATILITY);
    store.addObject(curve);
    store.addObject(curve);  // the same object again: one entry, no warning
    EXPECT_EQ(log.text(), "");
    store.addObject(surface);
    const std::string text = log.text();
    EXPECT_EQ(occurrences(text, "WARNING: "), 1u);
    EXPECT_NE(text.find("\tObject EUR of type DISCOUNT_CURVE in category MARKET_DATA is replaced by an object of "
                        "type VOLATILITY"),
              std::string::npos)
        << text;
    EXPECT_EQ(store.getObject_("EUR", ObjectType::DISCOUNT_CURVE, kDate), surface);
    EXPECT_EQ(messageOf([&] { store.getObject<TestMarketObject>("EUR", ObjectType::DISCOUNT_CURVE, kDate, false); }),
              "Exception EUR was found but is not of requested type DISCOUNT_CURVE");

    // The same type again replaces silently.
    auto surface2 = object("EUR", ObjectType::VOLATILITY);
    store.addObject(surface2);
    EXPECT_EQ(occurrences(log.text(), "WARNING: "), 1u);
    EXPECT_EQ(store.getObject_("EUR", ObjectType::VOLATILITY, kDate), surface2);
}

TEST(InMemoryInterface, TypedLookupAppliesValidityToWhatTheStoreFinds) {
    InMemoryInterface store(false);
    auto curve = std::make_shared<TestMarketObject>("EUR", ObjectType::DISCOUNT_CURVE, day(2020, 1, 1),
                                                    day(2021, 1, 1));
    store.addObject(curve);
    // Asked as a forward curve, the store answers with the discount curve; the class decides.
    EXPECT_EQ(store.getObject_("EUR", ObjectType::FORWARD_CURVE, kDate), curve);
    EXPECT_EQ(store.getObject<TestMarketObject>("EUR", ObjectType::FORWARD_CURVE, day(2020, 5, 1), true), curve);
    LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_EQ(messageOf([&] { store.getObject<TestMarketObject>("EUR", ObjectType::DISCOUNT_CURVE, kDate, true); }),
              "Exception No valid object with id EUR and object type DISCOUNT_CURVE could be found.");
    EXPECT_FALSE(store.getObject<TestMarketObject>("EUR", ObjectType::DISCOUNT_CURVE, kDate, false));
}

TEST(InMemoryInterface, TypesWithoutCategoryAndUntypedObjects) {
    LogCapture quiet(Zureduzad::VERBOSE);
    InMemoryInterface store(false);
    EXPECT_EQ(messageOf([&] { store.getObject_("x", ObjectType::SCENARIO, kDate); }),
              "Exception Unknown objectType: SCENARIO");
    EXPECT_EQ(messageOf([&] { store.getObject<BaseObject>("x", ObjectType::DIVIDEND_SCENARIO, kDate, false); }),
              "Exception Unknown objectType: DIVIDEND_SCENARIO");
    EXPECT_EQ(messageOf([&] { store.addObject(object("x", ObjectType::TR_CALIB_REQUEST)); }),
              "Exception Unknown objectType: TR_CALIB_REQUEST");
    EXPECT_EQ(messageOf([&] { store.addObject(std::make_shared<UntypedObject>("x")); }),
              "Exception Not implemented.");
    // Nothing was stored under "x" in any category.
    for (int v = 0; v < ObjectType::count; ++v) {
        const auto type = static_cast<ObjectType::Enum>(v);
        if (type == ObjectType::SCENARIO || type == ObjectType::DIVIDEND_SCENARIO ||
            type == ObjectType::TR_CALIB_REQUEST)
            continue;
        EXPECT_FALSE(store.getObject_("x", type, kDate));
    }
}

TEST(InMemoryInterface, ReadOnlyStaysEmpty) {
    LogCapture quiet(Zureduzad::VERBOSE);
    InMemoryInterface store(true);
    EXPECT_EQ(messageOf([&] { store.addObject(object("a", ObjectType::MODEL)); }),
              "Exception The interface is read only - objects cannot be added!");
    EXPECT_EQ(messageOf([&] { store.addObject(nullptr); }),
              "Exception The interface is read only - objects cannot be added!");
    EXPECT_FALSE(store.getObject_("a", ObjectType::MODEL, kDate));
    EXPECT_EQ(messageOf([&] { store.getObject<BaseObject>("a", ObjectType::MODEL, kDate, true); }),
              "Exception No object with id a and object type MODEL could be found.");
}

TEST(InMemoryInterface, DebugRecords) {
    InMemoryInterface store(false);
    {
        LogCapture log(Zureduzad::INFO);
        store.addObject(object("EUR", ObjectType::DISCOUNT_CURVE));
        store.getObject_("EUR", ObjectType::DISCOUNT_CURVE, kDate);
        EXPECT_EQ(log.text(), "");
    }
    LogCapture log(Zureduzad::DEBUG);
    store.addObject(object("EUR", ObjectType::DISCOUNT_CURVE));
    store.getObject_("EUR", ObjectType::DISCOUNT_CURVE, kDate);
    store.getObject_("USD", ObjectType::DISCOUNT_CURVE, kDate);
    const std::string text = log.text();
    EXPECT_EQ(occurrences(text, " DEBUG: "), 3u) << text;
    EXPECT_EQ(occurrences(text, "\tAdding object EUR of type DISCOUNT_CURVE with category MARKET_DATA"), 1u) << text;
    EXPECT_EQ(occurrences(text, "\tGetting object of type DISCOUNT_CURVE with category MARKET_DATA"), 2u) << text;
    EXPECT_EQ(occurrences(text, "DEBUG: InMemoryInterface.cpp\t"), 3u) << text;
    // An empty id never reaches the store.
    store.getObject<BaseObject>("", ObjectType::DISCOUNT_CURVE, kDate, false);
    EXPECT_EQ(occurrences(log.text(), " DEBUG: "), 3u);
}

TEST(InMemoryInterface, HooksLeaveObjectsInPlace) {
    InMemoryInterface store(false);
    auto spec = object("S", ObjectType::SPECIFICATION);
    store.addObject(spec);
    store.clearCache();
    store.prepareObjects({"S"}, ObjectType::SPECIFICATION, kDate);
    store.prepareAllObjects({"S"}, ObjectType::SPECIFICATION, kDate, day(2022, 1, 1));
    EXPECT_EQ(store.getObject_("S", ObjectType::SPECIFICATION, kDate), spec);
}

TEST(InMemoryInterface, ObjectsOutliveTheInterface) {
    auto obj = object("m", ObjectType::MODEL);
    std::shared_ptr<const BaseObject> found;
    {
        InMemoryInterface store(false);
        store.addObject(obj);
        found = store.getObject<BaseObject>("m", ObjectType::MODEL, kDate, true);
        EXPECT_EQ(obj.use_count(), 3);
    }
    EXPECT_EQ(obj.use_count(), 2);
    EXPECT_EQ(found->getObjectId(), "m");
}

}  // namespace InMemoryInterfaceTestUnit
}  // namespace
