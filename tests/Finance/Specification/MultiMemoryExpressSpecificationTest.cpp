#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/MultiMemoryExpressSpecification.h"
#include "Finance/Specification/PayoffStructure.h"
#include "SpecificationTestSupport.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace MultiMemoryExpressSpecificationTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using SpecTest::at;
using Kind = MultiMemoryExpressSpecification::UnderlyingType;
using U = RainbowUnderlyingSpec;

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

// A basket certificate with two quarterly coupon dates: coupon levels 280 and
// 285, redemption levels 320 and 310.
struct Terms {
    std::vector<std::string> basket{"A", "B", "C"};
    std::vector<double> weights{2.0, 1.0, 1.0};
    Kind kind = Kind::Basket;
    std::vector<ptime> couponDates{at("2025-03-31"), at("2025-06-30")};
    std::vector<double> couponLevels{280, 285};
    std::shared_ptr<const PayoffStructure> finalPayoff =
        std::make_shared<PayoffStructure>(std::vector<double>{0.0, 300.0, 1e11}, std::vector<double>{0.0, 100.0, 100.0});

    std::shared_ptr<MultiMemoryExpressSpecification> make() const {
        return std::make_shared<MultiMemoryExpressSpecification>(
            "MME", "ISS", SecuritizationLevel::NONE, Currency("USD"), basket, weights, kind, at("2025-12-31"),
            finalPayoff, 100.0, std::vector<double>{320, 310}, true, 4.0, couponLevels, true, couponDates,
            std::vector<ptime>{at("2025-04-02"), at("2025-07-02")}, 1.0, "", 0, 0, BaseSpecification::StringMap());
    }
};

std::shared_ptr<FixingTable> table(const std::vector<std::tuple<std::string, std::string, double>>& rows) {
    auto t = std::make_shared<FixingTable>();
    for (const auto& r : rows) t->add(std::get<0>(r), at(std::get<1>(r)), std::get<2>(r));
    return t;
}

}  // namespace

TEST(MultiMemoryExpressKind, NamesInAnyCase) {
    const std::pair<const char*, Kind::Type> cases[] = {
        {"Basket", Kind::Basket}, {"basket", Kind::Basket},   {"WORSTOF", Kind::WorstOf},
        {"worstof", Kind::WorstOf}, {"WorstOf", Kind::WorstOf}, {"bestOf", Kind::BestOf}};
    for (const auto& c : cases) EXPECT_EQ(Kind::fromString(c.first), c.second) << c.first;
    EXPECT_EQ(Kind::toString(Kind::Basket), "Basket");
    EXPECT_EQ(Kind::toString(Kind::WorstOf), "WorstOf");
    EXPECT_EQ(Kind(Kind::BestOf).toString(), "BestOf");
    EXPECT_RAISES(Kind::fromString("Worst"), "Exception Could not parse underlying type Worst; accepted values (in any "
                                             "letter case): Basket, WorstOf, BestOf");
    EXPECT_RAISES(Kind::toString(static_cast<Kind::Type>(3)), "Exception Unknown underlying type 3");
}

TEST(MultiMemoryExpress, ConstructorKeepsTheBasket) {
    Terms t;
    t.kind = Kind::fromString("worstof");
    t.basket = {"A", "B"};
    t.weights = {0.5, 0.5};
    const auto mme = t.make();
    EXPECT_EQ(mme->getClassName(), "MultiMemoryExpressSpecification");
    EXPECT_EQ(mme->getProductType(), "MULTI_MEMORY_EXPRESS");
    EXPECT_EQ(mme->getUnderlyingType(), "WorstOf");
    EXPECT_EQ(mme->getBasket(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(mme->getUnderlyingWeights(), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(mme->getUdlIds(), (BaseSpecification::StringMap{{"", ""}, {"A", ""}, {"B", ""}}));
}

TEST(MultiMemoryExpress, ConstructorRefusals) {
    Terms t;
    t.weights = {1.0, 1.0};
    EXPECT_RAISES(t.make(), "Assertion failed basket must have same size as underlyingWeights");
    t.couponLevels = {280};  // the memory-express checks come first
    EXPECT_RAISES(t.make(), "Assertion failed the same number of coupon dates and coupon levels is required");
    t = Terms();
    t.basket.clear();
    t.weights.clear();
    EXPECT_RAISES(t.make(), "Assertion failed a multi memory express needs at least one basket member");
    t = Terms();
    t.weights[1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_RAISES(t.make(), "Assertion failed underlying weights must be numbers, not NaN");
    // Worst-of weights of 0, -0.01 and -1 once priced at exactly 0.0: a
    // ranked basket needs positive weights. A plain basket may hold a member
    // short or at 0 (a spread, a member dropped), but not every member at 0.
    for (const Kind::Type kind : {Kind::Basket, Kind::WorstOf, Kind::BestOf})
        for (const auto& w : std::vector<std::pair<double, const char*>>{{0.0, "0"}, {-0.01, "-0.01"}, {-1.0, "-1"}}) {
            t = Terms();
            t.kind = kind;
            t.weights[2] = w.first;
            if (kind == Kind::Basket)
                EXPECT_EQ(t.make()->getUnderlyingWeights()[2], w.first);
            else
                EXPECT_RAISES(t.make(), std::string("Assertion failed the weight ") + w.second +
                                            " of basket member C must be positive: a " + Kind::toString(kind) +
                                            " ranks its members by their weighted levels, which a member at 0 or "
                                            "held short turns around")
                    << Kind::toString(kind);
        }
    t = Terms();
    t.weights = {0.0, 0.0, 0.0};
    EXPECT_RAISES(t.make(),
                  "Assertion failed every member of the basket is weighted 0: its level does not depend on its members");
    t = Terms();
    t.weights = {1e-300, 1.0, 1.0};
    EXPECT_EQ(t.make()->getUnderlyingWeights().front(), 1e-300);
    t = Terms();
    t.finalPayoff = nullptr;
    EXPECT_RAISES(t.make(), "Assertion failed a memory express needs a final payoff");
}

TEST(MultiMemoryExpress, BasketValueOfEachKind) {
    // Weights (2, 1, 1) and levels (50, 120, 90): weighted levels 100, 120, 90.
    const std::pair<Kind::Type, double> cases[] = {{Kind::Basket, 310.0}, {Kind::WorstOf, 90.0}, {Kind::BestOf, 120.0}};
    for (const auto& c : cases) {
        Terms t;
        t.kind = c.first;
        EXPECT_DOUBLE_EQ(t.make()->basketValue({50, 120, 90}), c.second) << Kind::toString(c.first);
    }
}

TEST(MultiMemoryExpress, RainbowDescriptionOnTheBasket) {
    struct Case {
        Kind::Type kind;
        std::vector<double> afterSort;
        U::AggregationType::Type type;
    };
    const Case cases[] = {{Kind::Basket, {1, 1, 1}, U::AggregationType::Basket},
                          {Kind::WorstOf, {1, 0, 0}, U::AggregationType::WorstOf},
                          {Kind::BestOf, {0, 0, 1}, U::AggregationType::BestOf}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Kind::toString(c.kind));
        Terms t;
        t.kind = c.kind;
        const auto r = t.make()->convertIntoRainbowSpecification(nullptr);
        EXPECT_EQ(r->getBarriers().size(), 8u);
        EXPECT_EQ(r->getProductType(), "MULTI_MEMORY_EXPRESS");
        EXPECT_EQ(r->getObjectId(), "MME");
        for (const auto& b : r->getBarriers()) {
            EXPECT_EQ(b->tUdlId_, 0u);
            EXPECT_TRUE(b->wasHitAt_.is_not_a_date_time());
        }
        ASSERT_EQ(r->getUnderlyings().size(), 1u);
        const auto& u = *r->getUnderlyings()[0];
        EXPECT_EQ(u.basket_, t.basket);
        EXPECT_EQ(u.underlyingWeights_, t.weights);
        EXPECT_EQ(u.weightsBeforeSort_, (std::vector<double>{1, 1, 1}));
        EXPECT_EQ(u.weightsAfterSort_, c.afterSort);
        EXPECT_EQ(u.basketLevelCap_, kMax);
        EXPECT_EQ(u.basketLevelFloor_, -kMax);
        EXPECT_EQ(u.type_, c.type);
        EXPECT_TRUE(u.pastFixingSpots_.empty());
    }
}

TEST(MultiMemoryExpress, PastFixingsCombineTheMembersByDate) {
    // Date 0 levels (50, 120, 90): basket 310 (coupon paid, level 280), worst of 90 (missed).
    const auto fixings = table({{"C", "2025-03-31", 90.0},
                                {"A", "2025-01-15", 40.0},
                                {"B", "2025-03-31", 120.0},
                                {"A", "2025-03-31", 50.0},
                                {"X", "2025-03-31", 1e6},
                                {"B", "2025-01-15", 110.0},
                                {"C", "2025-01-15", 80.0}});
    const U::PastFixings spots{{at("2025-01-15"), {40, 110, 80}}, {at("2025-03-31"), {50, 120, 90}}};
    struct Case {
        Kind::Type kind;
        std::vector<std::size_t> hit;
    };
    // Layout for two dates: coupon C(0,0) = 3, not-paid W(0,0) = 6, paid Y(0) = 7.
    const Case cases[] = {{Kind::Basket, {3, 7}}, {Kind::WorstOf, {6}}, {Kind::BestOf, {6}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Kind::toString(c.kind));
        Terms t;
        t.kind = c.kind;
        const auto r = t.make()->convertIntoRainbowSpecification(fixings);
        EXPECT_EQ(r->getUnderlyings()[0]->pastFixingSpots_, spots);
        std::vector<bool> expected(8, false), actual;
        for (auto i : c.hit) expected[i] = true;
        for (const auto& b : r->getBarriers()) actual.push_back(!b->wasHitAt_.is_not_a_date_time());
        EXPECT_EQ(actual, expected);
    }
}

TEST(MultiMemoryExpress, MembersWithDifferentDatesAreRefused) {
    const auto mme = Terms().make();
    const auto fixings = table({{"A", "2025-03-31", 50.0},
                                {"B", "2025-03-31", 120.0},
                                {"C", "2025-03-31", 90.0},
                                {"A", "2025-06-30", 55.0},
                                {"C", "2025-06-30", 95.0}});
    EXPECT_RAISES(mme->convertIntoRainbowSpecification(fixings),
                  "Assertion failed no fixing of B on 20250630T000000, where another basket member has one");
}

TEST(MultiMemoryExpress, UnderlyingChecksItsFixingLists) {
    const auto mme = Terms().make();
    RainbowSpecification::Underlyings udls;
    EXPECT_RAISES(mme->createUnderlying(udls, {{1.0, 2.0}}, {at("2025-03-31")}),
                  "Assertion failed Number of historical fixings 2 for fixing date 20250331T000000 does not match the "
                  "basket size 3");
    EXPECT_RAISES(mme->createUnderlying(udls, {}, {at("2025-03-31")}),
                  "Assertion failed 1 past dates but 0 lists of past fixings");
    mme->createUnderlying(udls, {{1.0, 2.0, 3.0}}, {at("2025-03-31")});
    ASSERT_EQ(udls.size(), 1u);
    EXPECT_EQ(udls[0]->pastFixingSpots_, (U::PastFixings{{at("2025-03-31"), {1.0, 2.0, 3.0}}}));
}

TEST(MultiMemoryExpress, HasNoBarrierProductForm) {
    const auto mme = Terms().make();
    const std::string error =
        "Exception Conversion into BarrierSpecification not possible for MultiMemoryExpressSpecification";
    EXPECT_RAISES(mme->convertIntoBarrierSpecification(nullptr, boost::posix_time::ptime()), error);
    EXPECT_RAISES(mme->convertIntoComboSpecification(nullptr, boost::posix_time::ptime()), error);
    const MemoryExpressSpecification& base = *mme;
    EXPECT_RAISES(base.convertIntoComboSpecification(nullptr, boost::posix_time::ptime()), error);
}

}  // namespace MultiMemoryExpressSpecificationTestUnit
}  // namespace
