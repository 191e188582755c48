#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Pricing/SpecificationManager.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SpecificationManagerTestUnit {

namespace {

namespace F = Zureduzad::Finance;
using boost::posix_time::ptime;
using Zureduzad::Utilities::BaseInterface;
using Zureduzad::Utilities::ObjectType;

ptime at(int y, int m, int d) { return ptime(boost::gregorian::date(y, m, d)); }

std::shared_ptr<const F::BaseSpecification> option(const std::string& id) {
    return std::make_shared<F::EuropeanVanillaSpecification>(
        id, "ISS", F::SecuritizationLevel(F::SecuritizationLevel::NONE), F::Currency(F::Currency::EUR), "SX5E",
        F::OptionType::Call, at(2025, 6, 20), 100.0, 1.0, "TARGET", 2, 2, F::BaseSpecification::StringMap{},
        "EUROPEAN_PV");
}

// A read-only store holding fixed objects; it records the preparation calls.
class FixedStore : public BaseInterface {
public:
    explicit FixedStore(std::vector<ObjectPtr> objects) : BaseInterface(true), objects_(std::move(objects)) {}
    ObjectPtr getObject_(const std::string& id, ObjectType::Enum, const ptime&) const override {
        for (const auto& o : objects_)
            if (o->getObjectId() == id) return o;
        return nullptr;
    }
    void addObject_(const ObjectPtr&) override {}
    void prepareObjects(const std::vector<std::string>& ids, ObjectType::Enum type, const ptime& d) const override {
        calls.push_back("prepare " + std::to_string(ids.size()) + " " + ObjectType::toString(type) + " " +
                        boost::posix_time::to_iso_string(d));
    }
    void prepareAllObjects(const std::vector<std::string>& ids, ObjectType::Enum type, const ptime& from,
                           const ptime& to) const override {
        calls.push_back("prepareAll " + std::to_string(ids.size()) + " " + ObjectType::toString(type) + " " +
                        boost::posix_time::to_iso_string(from) + " " + boost::posix_time::to_iso_string(to));
    }
    mutable std::vector<std::string> calls;

private:
    std::vector<ObjectPtr> objects_;
};

TEST(SpecificationManager, AddedSpecificationsAreFound) {
    auto store = std::make_shared<F::InMemoryInterface>(false);
    F::SpecificationManager manager(store);
    const auto spec = option("OPT1");
    manager.addSpecification(spec);
    EXPECT_EQ(manager.getSpecification("OPT1", at(2024, 1, 1)), spec);
    EXPECT_EQ(manager.getSpecification("OPT1", at(2030, 1, 1)), spec);
    // Shared with every holder of the store.
    const F::SpecificationManager other(store);
    EXPECT_EQ(other.getSpecification("OPT1", at(2024, 1, 1)), spec);

    EXPECT_RAISES(manager.getSpecification("OPT2", at(2024, 1, 1)),
                  "Exception No object with id OPT2 and object type SPECIFICATION could be found.");
    EXPECT_RAISES(manager.getSpecification("", at(2024, 1, 1)),
                  "Exception Object with empty id requested for objectType SPECIFICATION");
    EXPECT_RAISES(manager.addSpecification(nullptr), "Exception Object must not be nullptr");
}

TEST(SpecificationManager, AnObjectOfAnotherClassIsATypeMismatch) {
    auto store = std::make_shared<FixedStore>(std::vector<BaseInterface::ObjectPtr>{
        std::make_shared<F::DiscountCurve>("CURVE", at(2024, 1, 1), 0.01, F::DayCounter::Act365Fixed)});
    const F::SpecificationManager manager(store);
    EXPECT_RAISES(manager.getSpecification("CURVE", at(2024, 1, 1)),
                  "Exception CURVE was found but is not of requested type SPECIFICATION");
}

TEST(SpecificationManager, ReadOnlyStoreAnswersButRejectsAdditions) {
    const auto spec = option("OPT1");
    auto store = std::make_shared<FixedStore>(std::vector<BaseInterface::ObjectPtr>{spec});
    F::SpecificationManager manager(store);
    EXPECT_EQ(manager.getSpecification("OPT1", at(2024, 1, 1)), spec);
    EXPECT_RAISES(manager.addSpecification(option("OPT2")),
                  "Exception The interface is read only - objects cannot be added!");
}

TEST(SpecificationManager, PreparationIsForwardedWithTheSpecificationType) {
    auto store = std::make_shared<FixedStore>(std::vector<BaseInterface::ObjectPtr>{});
    const F::SpecificationManager manager(store);
    manager.prepareObjects({"A", "B"}, at(2024, 1, 2));
    manager.prepareAllObjects({"A"}, at(2024, 1, 2), at(2024, 2, 3));
    EXPECT_EQ(store->calls, (std::vector<std::string>{"prepare 2 SPECIFICATION 20240102T000000",
                                                      "prepareAll 1 SPECIFICATION 20240102T000000 20240203T000000"}));
    // The in-memory store prepares nothing.
    const F::SpecificationManager inMemory(std::make_shared<F::InMemoryInterface>(false));
    inMemory.prepareObjects({"A"}, at(2024, 1, 2));
    inMemory.prepareAllObjects({"A"}, at(2024, 1, 2), at(2024, 2, 3));
}

TEST(SpecificationManager, NullInterfaceAndSearchAreRefused) {
    EXPECT_RAISES(F::SpecificationManager(nullptr), "Assertion failed specification interface must not be null");

    auto store = std::make_shared<F::InMemoryInterface>(false);
    F::SpecificationManager manager(store);
    manager.addSpecification(option("OPT1"));
    std::vector<std::shared_ptr<const F::BaseSpecification>> found{option("KEEP")};
    EXPECT_RAISES(manager.getSpecifications(found, ".*", ".*", ".*", ".*"), "Exception Not yet implemented!");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->getObjectId(), "KEEP");
}

}  // namespace

}  // namespace SpecificationManagerTestUnit
}  // namespace
