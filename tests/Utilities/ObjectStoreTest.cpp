#include <gtest/gtest.h>

#include <regex>

#include "Utilities/BaseInterfaceTestObjects.h"
#include "Utilities/ObjectStore.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ObjectStoreTestUnit {

using namespace Zureduzad::Utilities;
using namespace TessrinTest;

namespace {

std::vector<std::string> idsOf(const std::vector<ObjectStore::ObjectPtr>& objects) {
    std::vector<std::string> ids;
    for (const auto& o : objects) ids.push_back(o->getObjectId());
    return ids;
}

// A store with ids that exercise ordering and whole-id matching.
class ObjectStoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* id : {"EUR", "EUR.OIS", "", "USD", "EURIBOR3M", "B"})
            store.add(object(id, ObjectType::DISCOUNT_CURVE));
    }
    ObjectStore store;
};

}  // namespace

TEST(ObjectStore, AddGetAndReplace) {
    ObjectStore store;
    EXPECT_FALSE(store.get("a"));
    auto first = object("a", ObjectType::DISCOUNT_CURVE);
    store.add(first);
    EXPECT_EQ(store.get("a"), first);
    EXPECT_FALSE(store.get("A"));
    auto second = object("a", ObjectType::VOLATILITY);
    store.add(second);
    EXPECT_EQ(store.get("a"), second);
    EXPECT_EQ(first.use_count(), 1) << "the replaced object is released by the store";
    store.add(second);
    std::vector<std::string> ids, types;
    store.getList(ids, types);
    EXPECT_EQ(ids, std::vector<std::string>{"a"});
    EXPECT_EQ(types, std::vector<std::string>{"VOLATILITY"});
}

TEST(ObjectStore, EmptyPointerIsRefused) {
    LogCapture quiet(Zureduzad::VERBOSE);
    ObjectStore store;
    EXPECT_EQ(messageOf([&] { store.add(nullptr); }), "Exception Object must not be nullptr");
    std::vector<std::string> ids, types;
    store.getList(ids, types);
    EXPECT_TRUE(ids.empty());
}

TEST_F(ObjectStoreFixture, PatternsMatchWholeIdsInIdOrder) {
    struct Case {
        const char* pattern;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"EUR", {"EUR"}},                               // no partial match
        {"EUR.*", {"EUR", "EUR.OIS", "EURIBOR3M"}},     // id order, prefix first
        {"EUR\\..*", {"EUR.OIS"}},
        {"", {""}},                                     // only the empty id
        {".*", {"", "B", "EUR", "EUR.OIS", "EURIBOR3M", "USD"}},
        {"eur", {}},                                    // case-sensitive
        {"B|USD", {"B", "USD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<ObjectStore::ObjectPtr> found{object("stale", ObjectType::MODEL)};
        store.get(found, c.pattern);
        EXPECT_EQ(idsOf(found), c.ids);
    }
}

TEST_F(ObjectStoreFixture, RemoveByPattern) {
    EXPECT_EQ(store.remove("GBP.*"), 0u);
    EXPECT_EQ(store.remove("EUR.+"), 2u);
    std::vector<std::string> ids, types;
    store.getList(ids, types);
    EXPECT_EQ(ids, (std::vector<std::string>{"", "B", "EUR", "USD"}));
    EXPECT_EQ(types, std::vector<std::string>(4, "DISCOUNT_CURVE"));
    EXPECT_TRUE(store.get("EUR"));
    EXPECT_FALSE(store.get("EURIBOR3M"));
}

TEST_F(ObjectStoreFixture, BadPatternChangesNothing) {
    std::vector<ObjectStore::ObjectPtr> found{object("kept", ObjectType::MODEL)};
    EXPECT_THROW(store.get(found, "EUR("), std::regex_error);
    EXPECT_EQ(idsOf(found), std::vector<std::string>{"kept"});
    EXPECT_THROW(store.remove("(["), std::regex_error);
    EXPECT_TRUE(store.get("EUR.OIS"));
}

TEST(ObjectStore, ListsAreResizedToTheStore) {
    ObjectStore store;
    std::vector<std::string> ids{"x", "y"}, types{"z"};
    store.getList(ids, types);
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(types.empty());
    store.add(object("b", ObjectType::MODEL));
    store.add(object("a", ObjectType::CALENDAR));
    store.getList(ids, types);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(types, (std::vector<std::string>{"CALENDAR", "MODEL"}));
}

}  // namespace ObjectStoreTestUnit
}  // namespace
