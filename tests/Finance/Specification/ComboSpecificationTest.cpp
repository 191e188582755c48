#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/ComboSpecification.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "SpecificationTestSupport.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ComboSpecificationTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using SpecTest::at;

namespace {

struct Terms {
    std::string udl = "SX5E";
    std::string expiry = "2025-06-30";
    Currency curr = Currency::EUR;
    SecuritizationLevel::Enum level = SecuritizationLevel::SENIOR_UNSECURED;
    std::string issuer = "ISS";
    std::string holidays = "TARGET";
    int exSettle = 2, tradeSettle = 3;
};

SpecTest::SpecPtr member(const Terms& t = Terms()) {
    return std::make_shared<EuropeanVanillaSpecification>("M", t.issuer, t.level, t.curr, t.udl, OptionType::Call,
                                                          at(t.expiry), 100, 1, t.holidays, t.exSettle, t.tradeSettle,
                                                          BaseSpecification::StringMap(), "EUROPEAN_PV");
}

SpecTest::SpecPtr barrierMember(const std::string& from, const std::string& to) {
    auto schedule = std::make_shared<BarrierSchedule>();
    schedule->addUpBarrier(std::make_shared<BarrierDefinition>(
        at(from), at(to),
        std::make_shared<BarrierPayoff>("R", ptime(), nullptr, std::make_shared<PayoffStructure>(1.0)), 120, true));
    return std::make_shared<BarrierSpecification>("B", "ISS", SecuritizationLevel::NONE, Currency::EUR, "SX5E",
                                                  at("2025-06-30"), schedule, std::make_shared<PayoffStructure>(1.0),
                                                  1, nullptr, "", 0, 0, BaseSpecification::StringMap(), "X");
}

}  // namespace

TEST(ComboSpecification, MemberChecks) {
    using M = ComboSpecification::Members;
    const auto make = [](const M& specs, const std::vector<double>& weights) {
        return ComboSpecification("C", specs, weights, {}, "COMBO_OTHER");
    };
    const std::string a = "Assertion failed ";
    EXPECT_RAISES(make({}, {1.0}), a + "ComboSpecs needs at least one member!");
    EXPECT_RAISES(make({member(), nullptr}, {1.0}), a + "Number of specs and weigths must be equal!");
    EXPECT_RAISES(make({nullptr, member()}, {1.0, 1.0}), a + "Members of ComboSpec must not be NULL!");
    struct Case {
        const char* name;
        std::function<void(Terms&)> change;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"currency", [](Terms& t) { t.curr = Currency::USD; }, "the same currency"},
        {"level", [](Terms& t) { t.level = SecuritizationLevel::EQUITY; }, "the same securitization level"},
        {"issuer", [](Terms& t) { t.issuer = "OTHER"; }, "the same issuer"},
        {"calendar", [](Terms& t) { t.holidays = ""; }, "the same holiday schedule"},
        {"exercise lag", [](Terms& t) { t.exSettle = 0; }, "the same exercise settlement offset"},
        {"trade lag", [](Terms& t) { t.tradeSettle = 0; }, "the trade settlement offset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terms t;
        c.change(t);
        EXPECT_RAISES(make({member(), member(t)}, {1.0, 1.0}),
                      a + "Members of a Combo Specification need to have " + c.error);
    }
    // Member 2 is checked on every term before member 3.
    Terms lateIssuer, otherCurrency;
    lateIssuer.issuer = "X";
    otherCurrency.curr = Currency::USD;
    EXPECT_RAISES(make({member(), member(lateIssuer), member(otherCurrency)}, {1, 1, 1}),
                  a + "Members of a Combo Specification need to have the same issuer");
}

TEST(ComboSpecification, CommonTermsFromTheMembers) {
    Terms later;
    later.expiry = "2026-06-30";
    later.udl = "DAX";
    for (const auto& order : {ComboSpecification::Members{member(), member(later)},
                              ComboSpecification::Members{member(later), member()}}) {
        const ComboSpecification combo("C", order, {0.0, -2.5}, {{"note", "x"}}, "COMBO_OTHER");
        EXPECT_EQ(combo.getExpiry(), at("2026-06-30"));
        EXPECT_EQ(combo.getUdlIds(), (BaseSpecification::StringMap{{"DAX", ""}, {"SX5E", ""}}));
        EXPECT_EQ(combo.getMemberWeights(), (std::vector<double>{0.0, -2.5}));
        EXPECT_EQ(combo.getIssuer(), "ISS");
        EXPECT_EQ(combo.getCurrencyText(), "EUR");
        EXPECT_EQ(combo.getSecuritizationLevel(), "SENIOR_UNSECURED");
        EXPECT_EQ(combo.getHolidays(), "TARGET");
        EXPECT_EQ(combo.getExSettle(), 2);
        EXPECT_EQ(combo.getTradeSettle(), 3);
        EXPECT_EQ(combo.getDescriptionFields(), (BaseSpecification::StringMap{{"note", "x"}}));
    }
}

TEST(ComboSpecification, FixingDatesAreTheMembersUnion) {
    const ComboSpecification combo("C", {barrierMember("2025-01-01", "2025-02-01"), barrierMember("2025-02-01", "2025-03-01")},
                                   {1, 1}, {}, "COMBO_OTHER");
    std::set<ptime> dates;
    combo.getFixingDates(dates, ptime());
    EXPECT_EQ(dates, (std::set<ptime>{at("2025-01-01"), at("2025-02-01"), at("2025-03-01"), at("2025-06-30")}));
    const ComboSpecification withEuropean("C", {barrierMember("2025-01-01", "2025-02-01"), member(Terms{"SX5E", "2025-06-30", Currency::EUR, SecuritizationLevel::NONE, "ISS", "", 0, 0})},
                                          {1, 1}, {}, "COMBO_OTHER");
    dates.clear();
    EXPECT_RAISES(withEuropean.getFixingDates(dates, ptime()), "Exception Not implemented");
    EXPECT_EQ(dates.size(), 3u);  // the earlier member's dates are in
}

TEST(ComboSpecification, RoundTripsWithTheirMembers) {
    Terms later;
    later.expiry = "2026-06-30";
    const auto shared = member();
    const auto combo = std::make_shared<const ComboSpecification>(
        "C", ComboSpecification::Members{shared, member(later), shared}, std::vector<double>{1, 2, 3},
        BaseSpecification::StringMap{{"k", "v"}}, "COMBO_OTHER");
    for (const auto& back : {SpecTest::jsonBack(combo), SpecTest::binaryBack(combo)}) {
        ASSERT_TRUE(back);
        SpecTest::expectSameBase(*back, *combo);
        EXPECT_EQ(back->getMemberWeights(), (std::vector<double>{1, 2, 3}));
        ASSERT_EQ(back->getMemberSpecs().size(), 3u);
        EXPECT_EQ(back->getMemberSpecs()[0], back->getMemberSpecs()[2]);
        EXPECT_EQ(back->getMemberSpecs()[1]->getExpiry(), at("2026-06-30"));
        EXPECT_EQ(back->getMemberSpecs()[1]->getClassName(), "EuropeanVanillaSpecification");
    }
}

TEST(ComboSpecification, WeightsMustBeFinite) {
    for (const double w : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(w);
        EXPECT_RAISES_STARTING(ComboSpecification("C", {member(), member()}, {1.0, w}, {}, "COMBO_OTHER"),
                               "Assertion failed Weights of a Combo Specification must be finite numbers, weight 1 is");
    }
}

TEST(ComboSpecification, WhatSavesLoads) {
    // A default combination cannot be loaded, so it is not saved either.
    const SpecTest::SpecPtr empty = std::make_shared<const ComboSpecification>();
    EXPECT_RAISES(TessrinTest::jsonText(empty), "Assertion failed ComboSpecs needs at least one member!");
    EXPECT_RAISES(TessrinTest::binaryRoundTrip(empty), "Assertion failed ComboSpecs needs at least one member!");
    // A combination whose file was edited to leave it without members is refused on load.
    const SpecTest::SpecPtr one = std::make_shared<const ComboSpecification>(
        "C", ComboSpecification::Members{member()}, std::vector<double>{1.0}, BaseSpecification::StringMap(),
        "COMBO_OTHER");
    const std::string text = TessrinTest::jsonText(one);
    const std::regex weights("(\"weights_\": \\[)[^\\]]*\\]");
    ASSERT_TRUE(std::regex_search(text, weights));
    EXPECT_RAISES(TessrinTest::fromJsonText<SpecTest::SpecPtr>(std::regex_replace(text, weights, "$1]")),
                  "Assertion failed Number of specs and weigths must be equal!");
}

TEST(ComboSpecification, AFileInWhichACombinationHoldsItselfIsRefused) {
    // The second member of the inner combination is written as a reference
    // to the first; redirected in the text to a combination above it, the
    // file holds a loop, directly (to the inner one) or through the outer one.
    const auto shared = member();
    const auto inner = std::make_shared<const ComboSpecification>(
        "INNER", ComboSpecification::Members{shared, shared}, std::vector<double>{1.0, 1.0},
        BaseSpecification::StringMap(), "COMBO_OTHER");
    const SpecTest::SpecPtr outer = std::make_shared<const ComboSpecification>(
        "OUTER", ComboSpecification::Members{inner}, std::vector<double>{1.0}, BaseSpecification::StringMap(),
        "COMBO_OTHER");
    const std::string text = TessrinTest::jsonText(outer);
    // Pointer ids: 1 the outer combination, 2 the inner one, 3 the shared member;
    // type ids: 1 the combinations, 2 the member's class.
    const std::regex memberReference("(\"polymorphic_id\": )2(,\\s*\"ptr_wrapper\": \\{\\s*\"id\": )3(\\s*\\})");
    ASSERT_TRUE(std::regex_search(text, memberReference));
    EXPECT_TRUE(TessrinTest::fromJsonText<SpecTest::SpecPtr>(text));
    // The first combination of the loop to be read whole finds it.
    const struct {
        const char* target;
        const char* found;
    } cases[] = {{"2", "INNER"}, {"1", "OUTER"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string looped = std::regex_replace(text, memberReference, std::string("$011$02") + c.target + "$03");
        EXPECT_RAISES(TessrinTest::fromJsonText<SpecTest::SpecPtr>(looped),
                      std::string("Assertion failed Combo Specification ") + c.found + " contains itself!");
    }
}

TEST(ComboSpecification, AnUnsetRunningExpiryTakesTheNextMembers) {
    const auto noExpiry = std::make_shared<EuropeanVanillaSpecification>(
        "M", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR, "SX5E", OptionType::Call, ptime(), 100, 1,
        "TARGET", 2, 3, BaseSpecification::StringMap(), "EUROPEAN_PV");
    const ComboSpecification combo("C", {noExpiry, member()}, {1.0, 1.0}, {}, "COMBO_OTHER");
    EXPECT_EQ(combo.getExpiry(), at("2025-06-30"));
    // Not a date counts as later than every date.
    const ComboSpecification reversed("C", {member(), noExpiry}, {1.0, 1.0}, {}, "COMBO_OTHER");
    EXPECT_TRUE(reversed.getExpiry().is_not_a_date_time());
}

}  // namespace ComboSpecificationTestUnit
}  // namespace
