#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <set>
#include <vector>

#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/ComboSpecification.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Specification/LifecycleBarrierHitEvent.h"
#include "SpecificationTestSupport.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace BarrierSpecificationTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using SpecTest::at;

namespace {

const ptime kExpiry = at("2025-06-30");

std::shared_ptr<BarrierPayoff> payoffOf(std::shared_ptr<PayoffStructure> structure, ptime expiry = ptime(),
                                        std::shared_ptr<BarrierSchedule> schedule = nullptr) {
    return std::make_shared<BarrierPayoff>("BP", expiry, schedule, structure);
}

std::shared_ptr<BarrierDefinition> window(const std::string& from, const std::string& to, double level,
                                          std::shared_ptr<BarrierPayoff> payoff, bool callable = true) {
    return std::make_shared<BarrierDefinition>(at(from), at(to), payoff, level, callable);
}

struct Product {
    std::string holidays = "";
    int exSettle = 0;
    double shareRatio = 2.0;
};

std::shared_ptr<const BarrierSpecification> product(const BarrierSchedule::Barriers& up,
                                                    const BarrierSchedule::Barriers& down, Product p = Product()) {
    return std::make_shared<BarrierSpecification>(
        "B1", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR, "SX5E", kExpiry,
        std::make_shared<BarrierSchedule>(up, down), std::make_shared<PayoffStructure>(OptionType::Call, 100),
        p.shareRatio, nullptr, p.holidays, p.exSettle, 0, BaseSpecification::StringMap{{"k", "v"}}, "BARRIER_OTHER");
}

std::shared_ptr<const BaseLifecycleEvent> hitAt(const std::string& when, double spot, const std::string& udl = "SX5E") {
    return std::make_shared<LifecycleBarrierHitEvent>(at(when), std::map<std::string, double>{{udl, spot}});
}

const auto kRebate5 = [] { return payoffOf(std::make_shared<PayoffStructure>(5.0), kExpiry); };

}  // namespace

TEST(BarrierSpecification, ConsistencyChecks) {
    const auto rebate = payoffOf(std::make_shared<PayoffStructure>(1.0));
    struct Case {
        const char* name;
        BarrierSchedule::Barriers up, down;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"down barrier ending at expiry", {}, {window("2025-01-01", "2025-06-30", 80, rebate)}, ""},
        {"ending after expiry", {}, {window("2025-01-01", "2025-07-01", 80, rebate)},
         "Barrier end date > Expiry impossible!"},
        {"starting at expiry", {window("2025-06-30", "2025-06-30", 120, rebate)}, {},
         "Barrier start date = Expiry impossible -> use Payoff instead"},
        {"payoff paid before its window ends", {},
         {window("2025-01-01", "2025-02-01", 80, payoffOf(std::make_shared<PayoffStructure>(1.0), at("2025-01-15")))},
         "Expiry of down barrier 0 must equal the instrument expiry or not_a_date_time, or be the payment date of a "
         "rebate, not before the barrier ends"},
        {"payoff paid before its window ends, up",
         {window("2025-01-01", "2025-02-01", 120,
                 payoffOf(std::make_shared<PayoffStructure>(1.0), at("2025-01-15")))},
         {},
         "Expiry of up barrier 0 must equal the instrument expiry or not_a_date_time, or be the payment date of a "
         "rebate, not before the barrier ends"},
        // A rebate paid at a payment date of its own, after its window, also after the expiry.
        {"rebate paid later", {},
         {window("2025-01-01", "2025-02-01", 80, payoffOf(std::make_shared<PayoffStructure>(1.0), at("2025-03-01")))},
         ""},
        {"rebate paid after the expiry", {window("2025-06-01", "2025-06-29", 120,
                                                 payoffOf(std::make_shared<PayoffStructure>(1.0), at("2025-07-02")))},
         {}, ""},
        {"down reported before up", {window("2025-01-01", "2025-07-01", 120, rebate)},
         {window("2025-01-01", "2025-06-30", 80, payoffOf(std::make_shared<PayoffStructure>(1.0), at("2025-03-01")))},
         "Expiry of down barrier 0 must equal the instrument expiry or not_a_date_time, or be the payment date of a "
         "rebate, not before the barrier ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string what = TessrinTest::quietErrorOf([&] { product(c.up, c.down); });
        if (c.error.empty())
            EXPECT_EQ(what, "");
        else
            EXPECT_TRUE(TessrinTest::raisesWith(what, "Exception " + c.error));
    }
    // A window ending after the expiry and before its start reports the expiry first.
    const auto reversed = std::make_shared<BarrierSchedule>();
    reversed->addDownBarrier(window("2025-08-01", "2025-07-01", 80, rebate));
    EXPECT_RAISES(BarrierSpecification("B", "", SecuritizationLevel::NONE, Currency::EUR, "U", kExpiry, reversed,
                                       std::make_shared<PayoffStructure>(1.0), 1, nullptr, "", 0, 0, {}, "X"),
                  "Exception Barrier end date > Expiry impossible!");
    const auto backwards = std::make_shared<BarrierSchedule>();
    backwards->addDownBarrier(window("2025-03-01", "2025-02-01", 80, rebate));
    EXPECT_RAISES(BarrierSpecification("B", "", SecuritizationLevel::NONE, Currency::EUR, "U", kExpiry, backwards,
                                       std::make_shared<PayoffStructure>(1.0), 1, nullptr, "", 0, 0, {}, "X"),
                  "Exception Barrier end date < Barrier start date impossible!");
    EXPECT_RAISES(BarrierSpecification("B", "", SecuritizationLevel::NONE, Currency::EUR, "U", kExpiry, nullptr,
                                       nullptr, 1, nullptr, "", 0, 0, {}, "X"),
                  "Exception payoff must not be null");
}

TEST(BarrierSpecification, FixingDatesAndCriticalPoints) {
    const auto none = std::make_shared<BarrierSpecification>("B", "", SecuritizationLevel::NONE, Currency::EUR, "U",
                                                             kExpiry, nullptr, std::make_shared<PayoffStructure>(1.0),
                                                             1, nullptr, "", 0, 0, BaseSpecification::StringMap(), "X");
    std::set<ptime> dates;
    none->getFixingDates(dates, at("2030-01-01"));
    EXPECT_EQ(dates, std::set<ptime>{kExpiry});

    const auto spec = product({window("2025-03-01", "2025-03-31", 130, kRebate5())},
                              {window("2025-01-01", "2025-02-01", 80, kRebate5())});
    dates.clear();
    spec->getFixingDates(dates, at("2030-01-01"));
    EXPECT_EQ(dates, (std::set<ptime>{at("2025-01-01"), at("2025-02-01"), at("2025-03-01"), at("2025-03-31"),
                                      kExpiry}));
    std::set<double> points;
    spec->getCriticalSpotPoints(points);
    EXPECT_EQ(points, (std::set<double>{0, 80, 100, 130, 1e11}));
    EXPECT_EQ(spec->getUdlIds(), (BaseSpecification::StringMap{{"SX5E", ""}}));
}

TEST(BarrierSpecification, PersistedRoundTrip) {
    const auto spec = product({window("2025-03-01", "2025-03-31", 130, kRebate5())},
                              {window("2025-01-01", "2025-02-01", 80, kRebate5())});
    const std::string json = TessrinTest::jsonText(SpecTest::SpecPtr(spec));
    EXPECT_NE(json.find("\"polymorphic_name\": \"Finance::BarrierSpecification\""), std::string::npos);
    const auto keys = {"\"BaseSpecification\"", "\"barriers_\"", "\"exerciseSchedule_\"", "\"payoff_\"",
                       "\"shareRatio_\""};
    std::size_t last = 0;
    for (const auto* key : keys) {
        const auto pos = json.find(std::string("\n                ") + key);  // members of the data node
        ASSERT_NE(pos, std::string::npos) << key;
        EXPECT_GT(pos, last) << key;
        last = pos;
    }
    for (const auto& back : {SpecTest::jsonBack(spec), SpecTest::binaryBack(spec)}) {
        ASSERT_TRUE(back);
        SpecTest::expectSameBase(*back, *spec);
        EXPECT_EQ(back->getShareRatio(), 2.0);
        EXPECT_EQ(back->getPayoff()->value(150), 50);
        EXPECT_EQ(back->getBarriers()->getUpBarriers()[0]->getLevel(), 130);
        EXPECT_FALSE(back->getExerciseSchedule());
        // The product read back converts again: its level came back.
        EXPECT_TRUE(back->apply(hitAt("2025-03-15", 131), true));
    }
}

// A barrier level that is not a number is never hit (a NaN level moved a
// price from 12.99 to 11.40) and a share ratio that is not finite scales every
// price out of range: both are refused when made and when read.
TEST(BarrierSpecification, LevelsAndShareRatioAreNumbers) {
    EXPECT_RAISES(window("2025-03-01", "2025-03-31", std::nan(""), kRebate5()),
                  "Exception BarrierDefinition: barrier level must be a number, not NaN!");
    Product infinite;
    infinite.shareRatio = -HUGE_VAL;
    EXPECT_RAISES(product({}, {}, infinite),
                  "Exception BarrierSpecification B1: shareRatio must be a finite number, not -inf");

    const auto spec = product({window("2025-03-01", "2025-03-31", 130, kRebate5())},
                              {window("2025-01-01", "2025-02-01", 80, kRebate5())});
    const std::string text = TessrinTest::jsonText(SpecTest::SpecPtr(spec));
    TessrinTest::expectEditsRefused<SpecTest::SpecPtr>(
        text, {
                  {"level_", 0, "NaN", "Exception BarrierDefinition: barrier level must be a number, not NaN!"},
                  {"level_", 1, "NaN", "Exception BarrierDefinition: barrier level must be a number, not NaN!"},
                  {"shareRatio_", 0, "-Infinity",
                   "Exception BarrierSpecification B1: shareRatio must be a finite number, not -inf"},
              });
}

TEST(BarrierHit, WhichBarriersAreHit) {
    const auto up = window("2025-01-01", "2025-01-31 12:00:00", 100, kRebate5());
    const auto down = window("2025-02-01", "2025-02-28", 80, kRebate5());
    const auto spec = product({up}, {down});
    struct Case {
        const char* when;
        double spot;
        bool hit;
    };
    for (const auto& c : std::vector<Case>{{"2025-01-31 12:00:00", 100, true},
                                           {"2025-01-31 12:00:01", 100, false},
                                           {"2025-01-15", 99.99, false},
                                           {"2025-02-10", 80, true},
                                           {"2025-02-10", 80.5, false}}) {
        SCOPED_TRACE(std::string(c.when) + " " + std::to_string(c.spot));
        const auto result = spec->apply(hitAt(c.when, c.spot), false);
        EXPECT_EQ(bool(result), c.hit);
    }
}

TEST(BarrierHit, CallableBarriersGiveTheHitProduct) {
    // A call payoff: a European with the strike read from the points.
    const auto callPayoff = payoffOf(std::make_shared<PayoffStructure>(OptionType::Call, 110), kExpiry);
    auto result = product({window("2025-01-01", "2025-01-31", 120, callPayoff)}, {})
                      ->apply(hitAt("2025-01-10", 125), true);
    const auto european = std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(result);
    ASSERT_TRUE(european);
    EXPECT_EQ(european->getObjectId(), "B1:BarrierHit:PlainVanilla");
    EXPECT_EQ(european->getStrike(), 110);
    EXPECT_EQ(european->getOptionType(), OptionType::Call);
    EXPECT_EQ(european->getShareRatio(), 2.0);
    EXPECT_EQ(european->getExpiry(), kExpiry);
    EXPECT_EQ(european->getProductType(), "EUROPEAN_PV");
    EXPECT_EQ(european->getUdlId(), "SX5E");

    // A put with a strike not above 0 has two points: the strike is the first.
    result = product({window("2025-01-01", "2025-01-31", 120,
                             payoffOf(std::make_shared<PayoffStructure>(OptionType::Put, -1), kExpiry))},
                     {})
                 ->apply(hitAt("2025-01-10", 125), true);
    EXPECT_EQ(std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(result)->getStrike(), 0);

    // A rebate with a date: a bond paying rebate times share ratio.
    result = product({window("2025-01-01", "2025-01-31", 120, kRebate5())}, {})->apply(hitAt("2025-01-10", 125), true);
    const auto bond = std::dynamic_pointer_cast<const BondSpecification>(result);
    ASSERT_TRUE(bond);
    EXPECT_EQ(bond->getObjectId(), "B1:BarrierHit:Bond");
    EXPECT_EQ(bond->getNotional(), 10);
    EXPECT_EQ(bond->getExpiry(), kExpiry);
    EXPECT_EQ(bond->getIssueDate(), at("1980-01-01"));
    EXPECT_EQ(bond->getProductType(), "BOND");
    EXPECT_TRUE(bond->getUdlIds().empty());

    EXPECT_RAISES(product({window("2025-01-01", "2025-01-31", 120,
                                  payoffOf(std::make_shared<PayoffStructure>(0.0), kExpiry))},
                          {})
                      ->apply(hitAt("2025-01-10", 125), true),
                  "Exception BondSpecification(): Notional must be positive!");

    // A rebate paid at the hit, and other kinds: nothing remains.
    for (const auto& structure : {std::make_shared<PayoffStructure>(5.0),
                                  std::make_shared<PayoffStructure>(OptionType::DigitalCall, 100)})
        for (const bool flag : {true, false})
            EXPECT_FALSE(product({window("2025-01-01", "2025-01-31", 120, payoffOf(structure))}, {})
                             ->apply(hitAt("2025-01-10", 125), flag));

    // A payoff with barriers of its own: a new barrier product made of its parts.
    const auto innerSchedule = std::make_shared<BarrierSchedule>(
        BarrierSchedule::Barriers{}, BarrierSchedule::Barriers{window("2025-02-01", "2025-03-01", 70, kRebate5())});
    const auto nested = payoffOf(std::make_shared<PayoffStructure>(OptionType::Put, 90), kExpiry, innerSchedule);
    result = product({window("2025-01-01", "2025-01-31", 120, nested)}, {})->apply(hitAt("2025-01-10", 125), true);
    const auto barrierSpec = std::dynamic_pointer_cast<const BarrierSpecification>(result);
    ASSERT_TRUE(barrierSpec);
    EXPECT_EQ(barrierSpec->getObjectId(), "B1:BarrierHit:BarrierSpec");
    // The product holds its own copy of the schedule, sharing the barriers that cannot change.
    EXPECT_NE(barrierSpec->getBarriers(), innerSchedule);
    EXPECT_EQ(barrierSpec->getBarriers()->getDownBarriers(), innerSchedule->getDownBarriers());
    EXPECT_EQ(barrierSpec->getPayoff(), nested->getPayoff());
    EXPECT_EQ(barrierSpec->getProductType(), "BARRIER_OTHER");
    EXPECT_EQ(barrierSpec->getHolidays(), "");
    EXPECT_TRUE(barrierSpec->getDescriptionFields().empty());
}

TEST(BarrierHit, NonCallableBarriersGiveACombination) {
    const auto callPayoff = payoffOf(std::make_shared<PayoffStructure>(OptionType::Call, 110), kExpiry);
    const auto hitUp = window("2025-01-01", "2025-01-31", 120, callPayoff, false);
    const auto laterUp = window("2025-03-01", "2025-03-31", 140, kRebate5());
    const auto spec = product({hitUp, laterUp}, {}, Product{"TARGET", 2, 2.0});
    const auto combo = std::dynamic_pointer_cast<const ComboSpecification>(spec->apply(hitAt("2025-01-10", 125), true));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->getObjectId(), "B1:BarrierHit:Combo");
    EXPECT_EQ(combo->getProductType(), "COMBO_OTHER");
    EXPECT_EQ(combo->getMemberWeights(), (std::vector<double>{1.0, 1.0}));
    const auto remaining = std::dynamic_pointer_cast<const BarrierSpecification>(combo->getMemberSpecs()[0]);
    ASSERT_TRUE(remaining);
    EXPECT_EQ(remaining->getObjectId(), "B1");
    EXPECT_EQ(remaining->getBarriers()->getUpBarriers(), BarrierSchedule::Barriers{laterUp});
    EXPECT_EQ(remaining->getDescriptionFields(), spec->getDescriptionFields());
    EXPECT_EQ(remaining->getPayoff(), spec->getPayoff());
    EXPECT_TRUE(std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(combo->getMemberSpecs()[1]));

    // The bond of a rebate carries no calendar: the combination refuses it.
    EXPECT_RAISES(product({window("2025-01-01", "2025-01-31", 120, kRebate5(), false)}, {}, Product{"TARGET", 0, 1})
                      ->apply(hitAt("2025-01-10", 125), true),
                  "Assertion failed Members of a Combo Specification need to have the same holiday schedule");
    EXPECT_RAISES(product({window("2025-01-01", "2025-01-31", 120,
                                  payoffOf(std::make_shared<PayoffStructure>(5.0)), false)},
                          {})
                      ->apply(hitAt("2025-01-10", 125), true),
                  "Assertion failed Members of ComboSpec must not be NULL!");
}

TEST(BarrierHit, UpAndDownHitTogetherUseTheDownBarrier) {
    const auto up = window("2025-01-01", "2025-01-31", 100, kRebate5(), true);
    const auto down = window("2025-01-01", "2025-01-31", 100,
                             payoffOf(std::make_shared<PayoffStructure>(OptionType::Put, 95), kExpiry), false);
    const auto combo =
        std::dynamic_pointer_cast<const ComboSpecification>(product({up}, {down})->apply(hitAt("2025-01-10", 100), true));
    ASSERT_TRUE(combo);
    const auto remaining = std::dynamic_pointer_cast<const BarrierSpecification>(combo->getMemberSpecs()[0]);
    EXPECT_TRUE(remaining->getBarriers()->getUpBarriers().empty());
    EXPECT_TRUE(remaining->getBarriers()->getDownBarriers().empty());
}

TEST(BarrierHit, EventsThatDoNotApply) {
    const auto spec = product({window("2025-01-01", "2025-01-31", 120, kRebate5())}, {});
    const auto plain = std::make_shared<BaseLifecycleEvent>(1, at("2025-01-10"));
    EXPECT_FALSE(spec->apply(plain, false));
    EXPECT_FALSE(spec->apply(nullptr, false));
    EXPECT_RAISES(spec->apply(plain, true), "Exception Event given is not implemented for BarrierSpecification");
    EXPECT_FALSE(spec->apply(hitAt("2025-01-10", 125, "DAX"), true));
    EXPECT_RAISES(spec->apply(hitAt("2025-01-10", 125, "DAX"), false), "Exception No relevant spot found.");
    EXPECT_FALSE(spec->apply(hitAt("2025-01-10", 110), false));
    EXPECT_RAISES(spec->apply(hitAt("2025-01-10", 110), true), "Exception The given event does not apply.");
    const auto payoffOnly = std::make_shared<BarrierSpecification>(
        "B", "I", SecuritizationLevel::NONE, Currency::EUR, "SX5E", kExpiry, nullptr,
        std::make_shared<PayoffStructure>(1.0), 1, nullptr, "", 0, 0, BaseSpecification::StringMap(), "X");
    EXPECT_RAISES(payoffOnly->apply(hitAt("2025-01-10", 110), true), "Exception The given event does not apply.");
}

TEST(BarrierSchedule, APayoffHoldingItsOwnScheduleIsRefused) {
    const std::string loop = "Exception BarrierSchedule: a barrier payoff must not hold a schedule that holds it!";
    const auto rebate = payoffOf(std::make_shared<PayoffStructure>(1.0));
    // Directly: the barrier's payoff holds the schedule it is added to.
    auto schedule = std::make_shared<BarrierSchedule>();
    schedule->addDownBarrier(window("2025-01-01", "2025-02-01", 80, rebate));
    const auto direct = window("2025-03-01", "2025-04-01", 120,
                               payoffOf(std::make_shared<PayoffStructure>(1.0), ptime(), schedule));
    EXPECT_RAISES(schedule->addUpBarrier(direct), loop);
    EXPECT_RAISES(schedule->addDownBarrier(direct), loop);
    // Through a nested schedule.
    auto inner = std::make_shared<BarrierSchedule>();
    inner->addUpBarrier(direct);
    const auto throughInner = window("2025-03-01", "2025-04-01", 130,
                                     payoffOf(std::make_shared<PayoffStructure>(1.0), ptime(), inner));
    EXPECT_RAISES(schedule->addUpBarrier(throughInner), loop);
    // Nothing was added, and the walks over the barriers end.
    EXPECT_TRUE(schedule->getUpBarriers().empty());
    ASSERT_EQ(schedule->getDownBarriers().size(), 1u);
    std::set<double> points;
    inner->getCriticalSpotPoints(points);
    EXPECT_EQ(points.count(80.0) + points.count(120.0), 2u);
    // A schedule shared by two payoffs is no loop.
    auto shared = std::make_shared<BarrierSchedule>();
    shared->addUpBarrier(window("2025-01-01", "2025-02-01", 140,
                                payoffOf(std::make_shared<PayoffStructure>(1.0), ptime(), inner)));
    shared->addDownBarrier(window("2025-01-01", "2025-02-01", 60,
                                  payoffOf(std::make_shared<PayoffStructure>(1.0), ptime(), inner)));
    shared->checkNoLoop();
}

TEST(BarrierSchedule, ALoopReadFromAFileIsRefused) {
    // A payoff of the second schedule holds the first; redirected in the text
    // to the second schedule itself, the file holds a loop.
    auto first = std::make_shared<BarrierSchedule>();
    auto second = std::make_shared<BarrierSchedule>();
    second->addUpBarrier(window("2025-01-01", "2025-02-01", 120,
                                payoffOf(std::make_shared<PayoffStructure>(1.0), ptime(), first)));
    using Schedules = std::vector<std::shared_ptr<BarrierSchedule>>;
    const std::string text = TessrinTest::jsonText(Schedules{first, second});
    const std::regex backReference("(\"id\": )1(\\s*\\})");
    ASSERT_TRUE(std::regex_search(text, backReference));
    const std::string looped = std::regex_replace(text, backReference, "$012$02");
    EXPECT_EQ(TessrinTest::fromJsonText<Schedules>(text).size(), 2u);
    EXPECT_RAISES(TessrinTest::fromJsonText<Schedules>(looped),
                  "Exception BarrierSchedule: a barrier payoff must not hold a schedule that holds it!");
}

TEST(BarrierSpecification, KeepsTheScheduleItWasCheckedWith) {
    const auto rebate = payoffOf(std::make_shared<PayoffStructure>(1.0));
    auto inner = std::make_shared<BarrierSchedule>();
    auto schedule = std::make_shared<BarrierSchedule>();
    schedule->addUpBarrier(window("2025-01-01", "2025-02-01", 120,
                                  payoffOf(std::make_shared<PayoffStructure>(1.0), ptime(), inner)));
    const BarrierSpecification spec("B1", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR, "SX5E", kExpiry,
                                    schedule, std::make_shared<PayoffStructure>(OptionType::Call, 100), 1.0, nullptr,
                                    "", 0, 0, {}, "BARRIER_OTHER");
    std::set<double> pointsBefore;
    spec.getCriticalSpotPoints(pointsBefore);
    // Barriers the product's checks refuse, added to both schedules afterwards.
    schedule->addDownBarrier(window("2025-01-01", "2025-07-01", 80, rebate));
    inner->addDownBarrier(window("2025-05-01", "2025-08-01", 70, rebate));
    std::set<ptime> dates;
    spec.getFixingDates(dates, ptime());
    EXPECT_EQ(dates, (std::set<ptime>{at("2025-01-01"), at("2025-02-01"), kExpiry}));
    std::set<double> points;
    spec.getCriticalSpotPoints(points);
    EXPECT_EQ(points, pointsBefore);
    EXPECT_EQ(points.count(70.0) + points.count(80.0), 0u);
    EXPECT_TRUE(spec.getBarriers()->getDownBarriers().empty());
    spec.checkConsistency();
}

}  // namespace BarrierSpecificationTestUnit
}  // namespace
