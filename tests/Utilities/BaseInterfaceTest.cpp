#include <gtest/gtest.h>

#include <map>

#include "Utilities/BaseInterface.h"
#include "Utilities/BaseParameter.h"
#include "Utilities/BaseInterfaceTestObjects.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace BaseInterfaceTestUnit {

using namespace Zureduzad::Utilities;
using namespace TessrinTest;

namespace {

// A minimal store: one object per id, counting its lookups.
class MapInterface : public BaseInterface {
public:
    explicit MapInterface(bool readOnly = false) : BaseInterface(readOnly) {}
    ObjectPtr getObject_(const std::string& id, ObjectType::Enum, const ptime&) const override {
        ++lookups;
        const auto it = objects.find(id);
        return it == objects.end() ? ObjectPtr() : it->second;
    }
    void addObject_(const ObjectPtr& obj) override { objects[obj->getObjectId()] = obj; }

    std::map<std::string, ObjectPtr> objects;
    mutable int lookups = 0;
};

class SampleParameter : public BaseParameter {
public:
    explicit SampleParameter(const std::string& id) : BaseParameter(id) {}
    std::string getClassName() const override { return "SampleParameter"; }
    ObjectType::Enum getObjectType() const override { return ObjectType::PRICING_PARAMETER; }
};

class DerivedParameter : public SampleParameter {
public:
    explicit DerivedParameter(const std::string& id) : SampleParameter(id) {}
    std::string getClassName() const override { return "DerivedParameter"; }
};

// Raises from the store's own lookup.
class FailingInterface : public BaseInterface {
public:
    FailingInterface() : BaseInterface(false) {}
    ObjectPtr getObject_(const std::string&, ObjectType::Enum, const ptime&) const override {
        throw std::runtime_error("store failed");
    }
    void addObject_(const ObjectPtr&) override {}
};

const ptime kDate = day(2021, 6, 1);

}  // namespace

TEST(BaseInterface, AddObjectChecksReadOnlyFirstThenEmptyPointer) {
    LogCapture log(Zureduzad::ERROR);
    MapInterface readOnly(true);
    EXPECT_EQ(messageOf([&] { readOnly.addObject(nullptr); }),
              "Exception The interface is read only - objects cannot be added!");
    EXPECT_EQ(messageOf([&] { readOnly.addObject(object("a", ObjectType::MODEL)); }),
              "Exception The interface is read only - objects cannot be added!");
    EXPECT_TRUE(readOnly.objects.empty());

    MapInterface writable;
    EXPECT_EQ(messageOf([&] { writable.addObject(nullptr); }), "Exception Object must not be nullptr");
    EXPECT_TRUE(writable.objects.empty());
    EXPECT_NE(log.text().find("ERROR: BaseInterface.cpp\t"), std::string::npos);

    auto obj = object("a", ObjectType::MODEL);
    writable.addObject(obj);
    EXPECT_EQ(writable.objects.at("a"), obj);
}

// The outcomes of the typed lookup, case by case, with and without throwIfMissing.
TEST(BaseInterface, TypedLookupOutcomes) {
    MapInterface store;
    store.addObject(std::make_shared<SampleParameter>("param"));
    store.addObject(std::make_shared<TestMarketObject>("expired", ObjectType::DISCOUNT_CURVE, day(2020, 1, 1),
                                                       day(2021, 1, 1)));
    store.addObject(object("other", ObjectType::PRICING_PARAMETER));

    struct Case {
        const char* id;
        const char* errorWhenThrowing;  // nullptr: found
        bool emptyWithoutThrowing;
    };
    const Case cases[] = {
        {"", "Exception Object with empty id requested for objectType PRICING_PARAMETER", true},
        {"missing", "Exception No object with id missing and object type PRICING_PARAMETER could be found.", true},
        {"expired", "Exception No valid object with id expired and object type PRICING_PARAMETER could be found.",
         true},
        {"other", "Exception other was found but is not of requested type PRICING_PARAMETER", false},
        {"param", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        LogCapture log(Zureduzad::ERROR);
        auto lookup = [&](bool throwIfMissing) {
            return store.getObject<SampleParameter>(c.id, ObjectType::PRICING_PARAMETER, kDate, throwIfMissing);
        };
        if (c.errorWhenThrowing) {
            EXPECT_EQ(messageOf([&] { lookup(true); }), c.errorWhenThrowing);
            EXPECT_NE(log.text().find(std::string(c.errorWhenThrowing).substr(10)), std::string::npos);
        } else {
            auto found = lookup(true);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->getObjectId(), "param");
        }
        const std::string before = log.text();
        if (c.emptyWithoutThrowing) {
            EXPECT_FALSE(lookup(false));
            EXPECT_EQ(log.text(), before) << "no record for an empty result";
        } else if (c.errorWhenThrowing) {
            EXPECT_EQ(messageOf([&] { lookup(false); }), c.errorWhenThrowing);
        } else {
            EXPECT_TRUE(lookup(false));
        }
    }
}

TEST(BaseInterface, EmptyIdDoesNotConsultTheStore) {
    MapInterface store;
    store.addObject(object("", ObjectType::MODEL));
    EXPECT_FALSE(store.getObject<BaseObject>("", ObjectType::MODEL, kDate, false));
    EXPECT_EQ(store.lookups, 0);
    store.getObject<BaseObject>("x", ObjectType::MODEL, kDate, false);
    EXPECT_EQ(store.lookups, 1);
}

TEST(BaseInterface, ValidityIsCheckedBeforeClass) {
    MapInterface store;
    store.addObject(std::make_shared<TestMarketObject>("curve", ObjectType::DISCOUNT_CURVE, day(2020, 1, 1),
                                                       day(2021, 1, 1)));
    // Not valid at the date and not a SampleParameter either.
    EXPECT_FALSE(store.getObject<SampleParameter>("curve", ObjectType::DISCOUNT_CURVE, kDate, false));
    LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_EQ(messageOf([&] { store.getObject<SampleParameter>("curve", ObjectType::DISCOUNT_CURVE, kDate, true); }),
              "Exception No valid object with id curve and object type DISCOUNT_CURVE could be found.");
    // Valid at an earlier date: then the class decides.
    EXPECT_EQ(messageOf([&] {
                  store.getObject<SampleParameter>("curve", ObjectType::DISCOUNT_CURVE, day(2020, 6, 1), false);
              }),
              "Exception curve was found but is not of requested type DISCOUNT_CURVE");
    // The validity period's end is excluded.
    EXPECT_FALSE(store.getObject<BaseObject>("curve", ObjectType::DISCOUNT_CURVE, day(2021, 1, 1), false));
    EXPECT_TRUE(store.getObject<BaseObject>("curve", ObjectType::DISCOUNT_CURVE, day(2020, 1, 1), false));
}

TEST(BaseInterface, BaseClassLookupKeepsTheDynamicClassAndSharesOwnership) {
    MapInterface store;
    auto derived = std::make_shared<DerivedParameter>("p");
    store.addObject(derived);
    std::shared_ptr<const BaseParameter> asBase =
        store.getObject<BaseParameter>("p", ObjectType::PRICING_PARAMETER, kDate, true);
    ASSERT_TRUE(asBase);
    EXPECT_EQ(asBase.get(), derived.get());
    EXPECT_EQ(asBase->getClassName(), "DerivedParameter");
    EXPECT_TRUE(std::dynamic_pointer_cast<const DerivedParameter>(asBase));
    // Owned by the caller, the store and the result.
    EXPECT_EQ(derived.use_count(), 3);
    // T named with const gives the same.
    std::shared_ptr<const SampleParameter> asConst =
        store.getObject<const SampleParameter>("p", ObjectType::PRICING_PARAMETER, kDate, true);
    EXPECT_EQ(asConst.get(), derived.get());
}

TEST(BaseInterface, TypeAskedNamesTheMessagesAndIsNotComparedWithTheObjectsType) {
    MapInterface store;
    store.addObject(std::make_shared<SampleParameter>("p"));
    // Asked under another type, the parameter is still found: only the class is checked.
    EXPECT_TRUE(store.getObject<SampleParameter>("p", ObjectType::MODEL, kDate, true));
    LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_EQ(messageOf([&] { store.getObject<DerivedParameter>("p", ObjectType::MODEL, kDate, true); }),
              "Exception p was found but is not of requested type MODEL");
}

TEST(BaseInterface, ErrorsOfTheStorePassUnchanged) {
    FailingInterface store;
    EXPECT_EQ(messageOf([&] { store.getObject<BaseObject>("x", ObjectType::MODEL, kDate, false); }), "store failed");
}

TEST(BaseInterface, DefaultHooksAndTimeSeries) {
    LogCapture quiet(Zureduzad::VERBOSE);
    MapInterface store;
    auto obj = object("a", ObjectType::MODEL);
    store.addObject(obj);
    store.clearCache();
    store.prepareObjects({"a"}, ObjectType::SPECIFICATION, kDate);
    store.prepareAllObjects({"a"}, ObjectType::SPECIFICATION, kDate, day(2022, 1, 1));
    EXPECT_EQ(store.getObject<BaseObject>("a", ObjectType::MODEL, kDate, true), obj);

    std::vector<BaseInterface::ObjectPtr> series{obj};
    EXPECT_EQ(messageOf([&] { store.getTimeSeries_(series, "a", ObjectType::MODEL, kDate, kDate); }),
              "Exception Not yet implemented!");
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0], obj);
}

}  // namespace BaseInterfaceTestUnit
}  // namespace
