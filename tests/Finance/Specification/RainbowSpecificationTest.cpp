#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>

#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "SpecificationTestSupport.h"
#include "support/CompactJson.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace RainbowSpecificationTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using SpecTest::at;
using U = RainbowUnderlyingSpec;

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

struct UdlArgs {
    std::vector<std::string> basket{"A", "B"};
    std::vector<double> weights{0.5, 0.5}, caps, floors, before{1, 1}, after{1, 1};
    double cap = kMax, floor = -kMax;
    U::ReferenceValueType::Type refType = U::ReferenceValueType::None;
    std::vector<ptime> refDates, fixDates;
    U::AggregationType::Type type = U::AggregationType::Basket;
};

U make(const UdlArgs& a) {
    return U(a.basket, a.weights, a.caps, a.floors, a.before, a.after, a.cap, a.floor, 0.0, a.refType,
             U::TimeAggregationType::None, a.refDates, 0.0, U::TimeAggregationType::None, a.fixDates,
             U::PastFixings(), a.type);
}

std::shared_ptr<Zureduzad::Numerics::Functions::GridFunction1D> linear(double slope) {
    return std::make_shared<Zureduzad::Numerics::Functions::GridFunction1D>(
        Zureduzad::Numerics::Grid::Grid1D(std::vector<double>{0.0, 1.0}), std::vector<double>{0.0, slope},
        Zureduzad::Numerics::Interpolation::LINEAR, Zureduzad::Numerics::Extrapolation::LINEAR);
}

std::shared_ptr<RainbowBarrierSpec> barrierOn(std::uint64_t udl, const RainbowBarrierSpec::Activations& links = {},
                                              std::shared_ptr<Zureduzad::Numerics::Functions::GridFunction1D> hit =
                                                  nullptr) {
    return std::make_shared<RainbowBarrierSpec>(at("2025-01-01"), at("2025-06-30"), std::vector<ptime>(), 80, 120, udl,
                                                links, true, hit, hit, at("2025-07-02"), ptime(), 0.0);
}

}  // namespace

TEST(RainbowUnderlying, FlagsAndChecks) {
    UdlArgs a;
    EXPECT_FALSE(make(a).hasCapsOrFloors_);
    EXPECT_FALSE(make(a).sortIsNeeded_);
    a.caps = {kMax, kMax};
    a.floors = {-kMax, -kMax};
    EXPECT_FALSE(make(a).hasCapsOrFloors_);
    a.caps = {1e300, kMax};
    EXPECT_TRUE(make(a).hasCapsOrFloors_);
    a = UdlArgs();
    a.cap = 150;
    EXPECT_TRUE(make(a).hasCapsOrFloors_);
    a = UdlArgs();
    a.after = {1, 1 + 1e-15};
    EXPECT_FALSE(make(a).sortIsNeeded_);
    a.after = {1, 1.1};
    EXPECT_TRUE(make(a).sortIsNeeded_);
    a = UdlArgs();
    a.basket = {"A"};
    a.weights = a.before = {1};
    a.after = {7};
    EXPECT_FALSE(make(a).sortIsNeeded_);

    struct Case {
        const char* name;
        std::function<void(UdlArgs&)> change;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"weights", [](UdlArgs& x) { x.weights = {1}; }, "Error: dim underlying weights != dim basket 1 2"},
        {"before", [](UdlArgs& x) { x.before = {1, 1, 1}; }, "Error: dim weights before sort != dim basket 3 2"},
        {"after", [](UdlArgs& x) { x.after = {}; }, "Error: dim weights after sort != dim basket 0 2"},
        {"caps", [](UdlArgs& x) { x.caps = {1}; }, "Error: dim underlying caps != dim basket 1 2"},
        {"floors", [](UdlArgs& x) { x.floors = {1}; }, "Error: dim underlying floors != dim basket 1 2"},
        {"forward start without dates", [](UdlArgs& x) { x.refType = U::ReferenceValueType::FwdStartSingle; },
         "Error: reference value type != None (1) , but no reference dates given."},
        {"dates without forward start", [](UdlArgs& x) { x.refDates = {at("2025-01-01")}; },
         "Error: reference value type == None, but reference dates are given: #=1"},
        {"equal reference dates",
         [](UdlArgs& x) {
             x.refType = U::ReferenceValueType::FwdStartBasket;
             x.refDates = {at("2025-01-15"), at("2025-01-15")};
         },
         "Error: reference dates are not sorted 2025-Jan-15 00:00:00 >= 2025-Jan-15 00:00:00"},
        {"unsorted fixing dates", [](UdlArgs& x) { x.fixDates = {at("2025-02-01"), at("2025-01-01")}; },
         "Error: fixing dates are not sorted 2025-Feb-01 00:00:00 >= 2025-Jan-01 00:00:00"},
        {"fixing before reference",
         [](UdlArgs& x) {
             x.refType = U::ReferenceValueType::FwdStartBasket;
             x.refDates = {at("2025-02-01")};
             x.fixDates = {at("2025-01-01")};
         },
         "Error: fixing dates are >= all refernce dates 2025-Jan-01 00:00:00 < 2025-Feb-01 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UdlArgs x;
        c.change(x);
        EXPECT_RAISES(make(x), "Exception " + c.error);
    }
    a = UdlArgs();
    a.refType = U::ReferenceValueType::FwdStartBasket;
    a.refDates = {at("2025-02-01")};
    a.fixDates = {at("2025-02-01")};
    EXPECT_NO_THROW(make(a));
    a = UdlArgs();
    a.basket = {};
    a.weights = a.before = a.after = {};
    EXPECT_TRUE(make(a).pastFixingSpots_.empty());
}

// A file is checked as the constructor checks its arguments, and what could
// not be read back is not written.
TEST(RainbowUnderlying, FilesAreCheckedAsTheConstructorChecksItsArguments) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    UdlArgs a;
    a.caps = {1e300, kMax};
    const U valid = make(a);
    const std::string text = TessrinTest::compactJson(TessrinTest::jsonText(valid));
    const struct {
        const char* written;
        const char* changed;
        std::string error;
    } cases[] = {
        {R"("underlyingWeights_":[0.5,0.5])", R"("underlyingWeights_":[0.5])",
         "Error: dim underlying weights != dim basket 1 2"},
        {R"("basket_":["A","B"])", R"("basket_":["A","B","C"])", "Error: dim underlying weights != dim basket 2 3"},
        {R"("weightsAfterSort_":[1.0,1.0])", R"("weightsAfterSort_":[1.0])",
         "Error: dim weights after sort != dim basket 1 2"},
        {R"("refType_":0)", R"("refType_":1)",
         "Error: reference value type != None (1) , but no reference dates given."},
        {R"("refType_":0)", R"("refType_":-1)", "Error: unknown reference value type -1"},
        {R"("type_":1)", R"("type_":10)", "Error: unknown underlying aggregation type 10"},
        {R"("timeAggType_":0)", R"("timeAggType_":4)", "Error: unknown time aggregation type 4"},
    };
    for (const auto& c : cases) {
        std::string changed = text;
        const auto at = changed.find(c.written);
        ASSERT_NE(at, std::string::npos) << c.written << " in " << text;
        changed.replace(at, std::string(c.written).size(), c.changed);
        EXPECT_EQ(TessrinTest::messageOf([&] { TessrinTest::fromJsonText<U>(changed); }), "Exception " + c.error)
            << c.changed;
    }
    // The flags follow the members they summarise, whatever the file says.
    std::string flags = text;
    const std::string written = R"("hasCapsOrFloors_":true,"sortIsNeeded_":false)";
    ASSERT_NE(flags.find(written), std::string::npos) << text;
    flags.replace(flags.find(written), written.size(), R"("hasCapsOrFloors_":false,"sortIsNeeded_":true)");
    const U back = TessrinTest::fromJsonText<U>(flags);
    EXPECT_TRUE(back.hasCapsOrFloors_);
    EXPECT_FALSE(back.sortIsNeeded_);

    // Members changed in place after construction are checked on writing.
    const struct {
        std::function<void(U&)> change;
        std::string error;
    } changes[] = {
        {[](U& u) { u.underlyingWeights_ = {1}; }, "Error: dim underlying weights != dim basket 1 2"},
        {[](U& u) { u.underlyingFloors_ = {1, 2, 3}; }, "Error: dim underlying floors != dim basket 3 2"},
        {[](U& u) { u.refType_ = U::ReferenceValueType::FwdStartBasket; },
         "Error: reference value type != None (2) , but no reference dates given."},
    };
    for (const auto& c : changes) {
        U changed = valid;
        c.change(changed);
        EXPECT_EQ(TessrinTest::messageOf([&] { TessrinTest::jsonText(changed); }), "Exception " + c.error);
        EXPECT_EQ(TessrinTest::messageOf([&] { TessrinTest::binaryRoundTrip(changed); }), "Exception " + c.error);
    }
}

TEST(RainbowUnderlying, EnumerationNames) {
    EXPECT_EQ(U::AggregationType::fromString("worstof"), U::AggregationType::WorstOf);
    EXPECT_EQ(U::AggregationType::fromString("WorstOf"), 2);
    EXPECT_EQ(U::AggregationType::toString(U::AggregationType::LookbackWorstOf), "LookbackWorstOf");
    EXPECT_EQ(U::TimeAggregationType::fromString("mean"), U::TimeAggregationType::Mean);
    EXPECT_EQ(U::ReferenceValueType::toString(U::ReferenceValueType::FloatingStrikeBasket), "FloatingStrikeBasket");
    EXPECT_RAISES(U::AggregationType::fromString("worst of"),
                  "Exception Error: could not parse underlying aggregation type worst of; accepted values (in any letter "
                  "case): None, Basket, WorstOf, BestOf, General, BasketOfPerformances, PerformanceOfBasket, Asian, "
                  "LookbackBestOf, LookbackWorstOf");
    EXPECT_RAISES(U::TimeAggregationType::toString(static_cast<U::TimeAggregationType::Type>(4)),
                  "Exception Error: unknown time aggregation type 4");
    EXPECT_RAISES(U::ReferenceValueType::fromString("x"),
                  "Exception Error: could not parse reference value type x; accepted values (in any letter case): "
                  "None, FwdStartSingle, FwdStartBasket, FloatingStrikeBasket");
}

TEST(RainbowUnderlying, PastFixingsFromATable) {
    FixingTable table;
    table.add("A", at("2025-01-02"), 10);
    table.add("B", at("2025-01-02"), 20);
    table.add("A", at("2025-01-03"), 11);
    table.add("B", at("2025-01-03"), 21);
    const auto fixings = std::make_shared<const FixingTable>(table);
    const auto asian = U::createAsian({"A", "B"}, {0.5, 0.5}, {at("2025-01-02"), at("2025-01-03")}, fixings);
    ASSERT_EQ(asian->pastFixingSpots_.size(), 2u);
    EXPECT_EQ(asian->pastFixingSpots_[1].first, at("2025-01-03"));
    EXPECT_EQ(asian->pastFixingSpots_[1].second, (std::vector<double>{11, 21}));
    EXPECT_EQ(asian->timeAggType_, U::TimeAggregationType::Mean);
    EXPECT_FALSE(asian->hasCapsOrFloors_);
    // An empty table means no fixings.
    EXPECT_TRUE(U::createAsian({"A", "B"}, {0.5, 0.5}, {}, std::shared_ptr<const FixingTable>())->pastFixingSpots_.empty());
    table.add("A", at("2025-01-04"), 12);
    EXPECT_RAISES(U::createAsian({"A", "B"}, {0.5, 0.5}, {}, std::make_shared<const FixingTable>(table)),
                  "Exception different fixing dates");

    const auto worst = U::createWorstOf({"A", "B"}, {1, 1}, at("2025-01-02"), {});
    EXPECT_EQ(worst->refType_, U::ReferenceValueType::FwdStartSingle);
    EXPECT_EQ(worst->weightsAfterSort_, (std::vector<double>{1, 0}));
    EXPECT_TRUE(worst->sortIsNeeded_);
    EXPECT_FALSE(worst->hasCapsOrFloors_);
    const auto plain = U::createWorstOf({"A", "B"}, {1, 1}, ptime(boost::posix_time::pos_infin), {});
    EXPECT_EQ(plain->refType_, U::ReferenceValueType::None);
    EXPECT_TRUE(plain->referenceDates_.empty());
}

// Members are matched by date, whatever the order of the table's rows; the
// result is in date order. A date that only some members have is refused,
// reported as different dates or naming the member; so are two different
// fixings of a member on one date and a fixing that is not a number.
TEST(RainbowUnderlying, PastFixingsAreMatchedByDate) {
    FixingTable table;
    table.add("B", at("2025-01-03"), 21);
    table.add("A", at("2025-01-02"), 10);
    table.add("A", at("2025-01-03"), 11);
    table.add("B", at("2025-01-02"), 20);
    table.add("B", at("2025-01-02"), 20);  // repeated, same value
    const auto fixings = U::pastFixingsFromTable({"A", "B"}, std::make_shared<const FixingTable>(table));
    ASSERT_EQ(fixings.size(), 2u);
    EXPECT_EQ(fixings[0].first, at("2025-01-02"));
    EXPECT_EQ(fixings[0].second, (std::vector<double>{10, 20}));
    EXPECT_EQ(fixings[1].first, at("2025-01-03"));
    EXPECT_EQ(fixings[1].second, (std::vector<double>{11, 21}));
    EXPECT_TRUE(U::pastFixingsFromTable({}, std::make_shared<const FixingTable>(table)).empty());

    struct Case {
        const char* udl;
        const char* date;
        double value;
        const char* differentDates;
        const char* namingTheMember;
    };
    const Case cases[] = {
        {"A", "2025-01-04", 12, "Exception different fixing dates",
         "Assertion failed no fixing of B on 20250104T000000, where another basket member has one"},
        {"B", "2025-01-03", 22, "Assertion failed two different fixings of B on 20250103T000000: 21 and 22",
         "Assertion failed two different fixings of B on 20250103T000000: 21 and 22"},
        {"A", "2025-01-05", std::nan(""), "Assertion failed fixing of A on 20250105T000000 is not a number",
         "Assertion failed fixing of A on 20250105T000000 is not a number"},
        {"A", "2025-01-05", INFINITY,
         "Exception the fixing of A on 2025-Jan-05 00:00:00 is inf: a level of an equity or index must be a finite "
         "number",
         "Exception the fixing of A on 2025-Jan-05 00:00:00 is inf: a level of an equity or index must be a finite "
         "number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.differentDates);
        FixingTable bad = table;
        bad.add(c.udl, at(c.date), c.value);
        const auto shared = std::make_shared<const FixingTable>(bad);
        EXPECT_RAISES(U::pastFixingsFromTable({"A", "B"}, shared), c.differentDates);
        EXPECT_RAISES(U::pastFixingsFromTable({"A", "B"}, shared, U::MissingFixingReport::NameMember),
                      c.namingTheMember);
    }
    // For a valuation date the levels it sees must be above 0 (a reference
    // level of 0 gave 1 / 0); a row after its day is not read, 0 or not.
    for (const double level : {0.0, -3.0}) {
        SCOPED_TRACE(level);
        FixingTable bad = table;
        bad.add("A", at("2025-01-05"), level);
        bad.add("B", at("2025-01-05"), 20.0);
        const auto shared = std::make_shared<const FixingTable>(bad);
        std::ostringstream text;
        text << "Exception the fixing of A on 2025-Jan-05 00:00:00 is " << level
             << ": a level of an equity or index must be above 0";
        EXPECT_RAISES(U::pastFixingsFromTable({"A", "B"}, shared, U::MissingFixingReport::NameMember,
                                              at("2025-01-05") + boost::posix_time::hours(9)),
                      text.str());
        EXPECT_EQ(U::pastFixingsFromTable({"A", "B"}, shared, U::MissingFixingReport::NameMember, at("2025-01-04"))
                      .size(),
                  3u);
    }
}

TEST(RainbowBarrier, DateChecks) {
    const auto make = [](const std::string& from, const std::string& to, const std::vector<ptime>& obs) {
        return RainbowBarrierSpec(from.empty() ? ptime() : at(from), to.empty() ? ptime() : at(to), obs, 0, 0, 0, {},
                                  true, nullptr, nullptr, ptime(), ptime(), 0);
    };
    EXPECT_EQ(make("2025-01-05", "2025-01-05", {}).observationDates_, std::vector<ptime>{at("2025-01-05")});
    EXPECT_RAISES(make("", "2025-01-05", {}), "Exception Error start date is not set not-a-date-time");
    EXPECT_RAISES(make("2025-01-05", "", {}), "Exception Error end date is not set not-a-date-time");
    EXPECT_RAISES(make("2025-01-06", "2025-01-05", {}), "Exception Error start date must be <= endDate");
    EXPECT_RAISES(make("2025-01-06", "2025-01-05", {at("2025-01-05")}), "Exception Error start date must be <= endDate");
    EXPECT_NO_THROW(make("2025-01-01", "2025-01-31", {at("2025-01-01"), at("2025-01-10"), at("2025-01-10"),
                                                      at("2025-01-31")}));
    EXPECT_RAISES(make("2025-01-01", "2025-01-31", {at("2025-01-20"), at("2025-01-10")}),
                  "Exception Error observation dates must be ordered 2025-Jan-20 00:00:00 2025-Jan-10 00:00:00");
    EXPECT_RAISES(make("2025-01-01", "2025-01-31", {at("2025-02-20")}),
                  "Exception Error observation dates must be [startDate , endDate]2025-Jan-01 00:00:00 2025-Feb-20 "
                  "00:00:00 2025-Jan-31 00:00:00");
    EXPECT_RAISES(make("2025-01-01", "2025-01-31", {at("2025-01-02"), ptime()}),
                  "Exception Error observation date 1 is not set not-a-date-time");
}

TEST(RainbowBarrier, ActionsRecordCashFlowsAndApplyLinks) {
    const auto b = barrierOn(0, {{2, true}, {2, false}, {1, true}}, linear(0.1));
    Zureduzad::Utilities::matrixBool on(2, 3);
    on.set(1, 2);
    std::vector<RainbowBarrierSpec::CashFlow> flows;
    b->hitAction(on, flows, 1, 1.0, 5, 7);
    ASSERT_EQ(flows.size(), 1u);
    EXPECT_EQ(flows[0].timeIndex, 5);
    EXPECT_EQ(flows[0].payIndex, 7);
    EXPECT_EQ(flows[0].amount, 0.1);  // kept in double precision
    EXPECT_FALSE(on.test(1, 2));
    EXPECT_TRUE(on.test(1, 1));
    EXPECT_FALSE(on.test(0, 1));
    b->hitAction(on, flows, 0, 0.0, 5, 7);  // an amount of 0 records nothing, the links still apply
    EXPECT_EQ(flows.size(), 1u);
    EXPECT_TRUE(on.test(0, 1));
    b->noHitAction(flows, 2.0, 8, 8);
    EXPECT_EQ(flows.size(), 2u);
    barrierOn(0)->noHitAction(flows, 2.0, 8, 8);
    EXPECT_EQ(flows.size(), 2u);
    // Full grid indices (a pay index of -1 as unsigned means never) and amounts
    // beyond single precision are kept as they are; a NaN is refused.
    b->noHitAction(flows, 2.0, 70000, static_cast<unsigned long>(-1));
    ASSERT_EQ(flows.size(), 3u);
    EXPECT_EQ(flows[2].timeIndex, 70000);
    EXPECT_EQ(flows[2].payIndex, static_cast<std::uint64_t>(static_cast<unsigned long>(-1)));
    b->noHitAction(flows, 1e300, 1, 1);
    EXPECT_NEAR(flows.back().amount / 1e299, 1.0, 1e-12);
    EXPECT_RAISES(barrierOn(0, {}, linear(10.0))->noHitAction(flows, 1e308, 1, 1),
                  "Exception Cash flow amount inf is not a finite number");
    EXPECT_RAISES_STARTING(b->hitAction(on, flows, 2, 0.0, 1, 1), "Exception Barrier activation (2, 2) lies outside");
}

TEST(RainbowSpecification, ConstructionAndRoundTrips) {
    UdlArgs first, second;
    second.basket = {"B", "C"};
    const auto u1 = std::make_shared<U>(make(first)), u2 = std::make_shared<U>(make(second));
    const auto payoff = linear(2.0);
    const auto b0 = barrierOn(0, {{1, true}}, payoff), b1 = barrierOn(1, {}, payoff);
    const auto r = std::make_shared<const RainbowSpecification>("R", "ISS", "senior_unsecured", "eur", at("2025-06-30"),
                                                                RainbowSpecification::Barriers{b0, b1},
                                                                RainbowSpecification::Underlyings{u1, u2});
    EXPECT_EQ(r->getUdlIds(), (BaseSpecification::StringMap{{"A", ""}, {"B", ""}, {"C", ""}}));
    EXPECT_EQ(r->getProductType(), "OTHER");
    EXPECT_EQ(r->getShareRatio(), 1.0);
    EXPECT_EQ(r->getCurrencyText(), "EUR");
    EXPECT_FALSE(r->convertIntoRainbowSpecification(nullptr));
    const LocalVolMonteCarloSpecification& mc = *r;
    EXPECT_FALSE(mc.convertIntoRainbowSpecification(nullptr));
    EXPECT_RAISES(RainbowSpecification("R", "", "NONE", "EUR", at("2025-06-30"),
                                       RainbowSpecification::Barriers{barrierOn(0), barrierOn(2)},
                                       RainbowSpecification::Underlyings{u1, u2}),
                  "Exception Error: illegal total udl id for barrier 1");
    EXPECT_RAISES(RainbowSpecification("R", "", "NONE", "XYZ", at("2025-06-30"), {}, {}),
                  TessrinTest::unknownCurrency("XYZ"));

    for (const auto& back : {SpecTest::jsonBack(r), SpecTest::binaryBack(r)}) {
        ASSERT_TRUE(back);
        SpecTest::expectSameBase(*back, *r);
        ASSERT_EQ(back->getBarriers().size(), 2u);
        EXPECT_EQ(back->getBarriers()[0]->hitPayoff_, back->getBarriers()[1]->hitPayoff_);  // shared again
        EXPECT_DOUBLE_EQ(back->getBarriers()[0]->hitPayoff_->eval1(3.0), 6.0);
        EXPECT_EQ(back->getBarriers()[0]->barrierActivations_, b0->barrierActivations_);
        EXPECT_EQ(back->getBarriers()[1]->tUdlId_, 1u);
        EXPECT_EQ(back->getUnderlyings()[1]->basket_, second.basket);
        EXPECT_EQ(back->getAggregation()({1.0, 2.0, 3.0}), 6.0);
        EXPECT_FALSE(back->isAmerican());
    }
    // Through the Monte Carlo interface, as the pricers hold it.
    const std::shared_ptr<const LocalVolMonteCarloSpecification> held = r;
    const auto back = TessrinTest::binaryRoundTrip(held);
    EXPECT_TRUE(std::dynamic_pointer_cast<const RainbowSpecification>(back));
}

// Numbers that make every path's level or cash flow NaN, or a price infinite,
// are refused when made and when read from a saved rainbow edited by hand (a
// NaN barrier level was never hit: 12.99 became 11.40).
TEST(RainbowSpecification, RefusesNumbersThatAreNotNumbers) {
    UdlArgs nanWeight;
    nanWeight.weights = {0.5, std::nan("")};
    EXPECT_RAISES(make(nanWeight), "Exception Error: underlyingWeights[1] is nan, not a finite number");
    EXPECT_RAISES(RainbowBarrierSpec(at("2025-01-01"), at("2025-06-30"), {}, std::nan(""), 120, 0, {}, true, nullptr,
                                     nullptr, at("2025-07-02"), ptime(), 0.0),
                  "Exception Error barrier levels must be numbers, not NaN: lowerLevel nan, upperLevel 120");
    const auto u = std::make_shared<U>(make(UdlArgs()));
    EXPECT_RAISES(RainbowSpecification("R", "", "NONE", "EUR", at("2025-06-30"), {barrierOn(0)}, {u}, -HUGE_VAL),
                  "Exception RainbowSpecification R: shareRatio must be a finite number, not -inf");

    const auto r = std::make_shared<const RainbowSpecification>("R", "", "NONE", "EUR", at("2025-06-30"),
                                                                RainbowSpecification::Barriers{barrierOn(0)},
                                                                RainbowSpecification::Underlyings{u}, 2.0);
    const std::string text = TessrinTest::jsonText(SpecTest::SpecPtr(r));
    ASSERT_TRUE(TessrinTest::fromJsonText<SpecTest::SpecPtr>(text));
    TessrinTest::expectEditsRefused<SpecTest::SpecPtr>(
        text,
        {
            {"shareRatio_", 0, "-Infinity", "Exception RainbowSpecification R: shareRatio must be a finite number, not -inf"},
            {"lowerLevel_", 0, "NaN", "Exception Error barrier levels must be numbers, not NaN: lowerLevel nan, upperLevel 120"},
            {"upperLevel_", 0, "NaN", "Exception Error barrier levels must be numbers, not NaN: lowerLevel 80, upperLevel nan"},
            {"pastCashFlow_", 0, "Infinity", "Exception Error pastCashFlow must be a finite number, not inf"},
            {"underlyingWeights_", 0, "NaN", "Exception Error: underlyingWeights[0] is nan, not a finite number"},
            {"weightsBeforeSort_", 0, "-Infinity", "Exception Error: weightsBeforeSort[0] is -inf, not a finite number"},
            {"weightsAfterSort_", 0, "NaN", "Exception Error: weightsAfterSort[0] is nan, not a finite number"},
            {"basketLevelCap_", 0, "NaN", "Exception Error: basketLevelCap is nan, not a number"},
            {"additiveOffset_", 0, "Infinity", "Exception Error: additiveOffset is inf, not a finite number"},
        },
        true);
    // Levels of +-inf bound nothing and read.
    EXPECT_TRUE(TessrinTest::fromJsonText<SpecTest::SpecPtr>(TessrinTest::withFirstNumber(text, "upperLevel_", "Infinity")));
}

// A weight is refused only where it makes the underlying meaningless: ranked
// members (worst-of, best-of, rank weights that differ) and members taken
// relative to their own weighted level need positive weights, a basket
// taken relative to its own level no short member, and no basket all its
// members at 0. A plain basket may hold a member short (a spread) or at 0.
TEST(RainbowUnderlying, WeightsRefusedOnlyWhereTheyMakeTheUnderlyingMeaningless) {
    const std::string ranked =
        "the members of a ranked basket (worst-of, best-of) are ordered by their weighted levels, which a member at "
        "0 or held short turns around";
    const std::string single =
        "each member is taken relative to its own weighted level at the reference dates (FwdStartSingle), which "
        "divides by the weight";
    const std::string basketRef =
        "the basket is taken relative to its own level at the reference dates (FwdStartBasket), which a member held "
        "short can bring to 0 or below";
    struct Case {
        const char* name;
        void (*edit)(UdlArgs&);
        std::string error;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"spread basket", [](UdlArgs& x) { x.weights = {1.0, -1.0}; }, ""},
        {"member dropped", [](UdlArgs& x) { x.weights = {1.0, 0.0}; }, ""},
        {"member short before sorting", [](UdlArgs& x) { x.before = {1.0, -2.0}; }, ""},
        {"forward-start members, performance held short",
         [](UdlArgs& x) {
             x.before = {1.0, -1.0};
             x.refType = U::ReferenceValueType::FwdStartSingle;
             x.refDates = {at("2025-01-15")};
         },
         ""},
        {"floating strike, member short",
         [](UdlArgs& x) {
             x.weights = {1.0, -1.0};
             x.refType = U::ReferenceValueType::FloatingStrikeBasket;
             x.refDates = {at("2025-01-15")};
         },
         ""},
        {"forward-start basket, member dropped",
         [](UdlArgs& x) {
             x.weights = {1.0, 0.0};
             x.refType = U::ReferenceValueType::FwdStartBasket;
             x.refDates = {at("2025-01-15")};
         },
         ""},
        {"every member at 0", [](UdlArgs& x) { x.weights = {0.0, 0.0}; },
         "Exception Error: every member of the basket A, B is weighted 0: its level does not depend on its members"},
        {"every rank weight 0", [](UdlArgs& x) { x.after = {0.0, 0.0}; },
         "Exception Error: every member of the basket A, B is weighted 0 after sorting: its level does not depend on "
         "its members"},
        {"worst-of, member at 0",
         [](UdlArgs& x) {
             x.type = U::AggregationType::WorstOf;
             x.after = {1.0, 0.0};
             x.weights = {1.0, 0.0};
         },
         "Exception Error: underlyingWeights[1] of basket member B is 0, not positive: " + ranked},
        {"ranked by the rank weights, member short",
         [](UdlArgs& x) {
             x.after = {0.0, 1.0};
             x.weights = {-0.01, 1.0};
         },
         "Exception Error: underlyingWeights[0] of basket member A is -0.01, not positive: " + ranked},
        {"best-of, member short before sorting",
         [](UdlArgs& x) {
             x.type = U::AggregationType::BestOf;
             x.after = {0.0, 1.0};
             x.before = {1.0, -1.0};
         },
         "Exception Error: weightsBeforeSort[1] of basket member B is -1, not positive: " + ranked},
        {"forward-start members, member short",
         [](UdlArgs& x) {
             x.weights = {1.0, -1.0};
             x.refType = U::ReferenceValueType::FwdStartSingle;
             x.refDates = {at("2025-01-15")};
         },
         "Exception Error: underlyingWeights[1] of basket member B is -1, not positive: " + single},
        {"forward-start basket, member short",
         [](UdlArgs& x) {
             x.weights = {1.0, -1.0};
             x.refType = U::ReferenceValueType::FwdStartBasket;
             x.refDates = {at("2025-01-15")};
         },
         "Exception Error: underlyingWeights[1] of basket member B is -1, below 0: " + basketRef},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UdlArgs a;
        c.edit(a);
        if (c.error.empty())
            EXPECT_NO_THROW(make(a));
        else
            EXPECT_RAISES(make(a), c.error);
    }
    // The same when read: a spread basket reads, a worst-of member at 0 does not.
    const auto plain = std::make_shared<U>(make(UdlArgs()));
    const auto r = std::make_shared<const RainbowSpecification>("R", "", "NONE", "EUR", at("2025-06-30"),
                                                                RainbowSpecification::Barriers{barrierOn(0)},
                                                                RainbowSpecification::Underlyings{plain}, 2.0);
    const std::string text = TessrinTest::jsonText(SpecTest::SpecPtr(r));
    EXPECT_TRUE(TessrinTest::fromJsonText<SpecTest::SpecPtr>(TessrinTest::withFirstNumber(text, "underlyingWeights_", "-1")));
    UdlArgs worst;
    worst.type = U::AggregationType::WorstOf;
    worst.after = {1.0, 0.0};
    const auto w = std::make_shared<const RainbowSpecification>(
        "W", "", "NONE", "EUR", at("2025-06-30"), RainbowSpecification::Barriers{barrierOn(0)},
        RainbowSpecification::Underlyings{std::make_shared<U>(make(worst))}, 1.0);
    TessrinTest::expectEditsRefused<SpecTest::SpecPtr>(
        TessrinTest::jsonText(SpecTest::SpecPtr(w)),
        {{"underlyingWeights_", 0, "0", "Exception Error: underlyingWeights[0] of basket member A is 0, not positive: " + ranked}},
        true);
}

}  // namespace RainbowSpecificationTestUnit
}  // namespace
