#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Finance/MarketData/DividendTable.h"
#include "Finance/Specification/AmericanVanillaSpecification.h"
#include "Finance/Specification/AsianVanillaSpecification.h"
#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/OpenEndTurboSpecification.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Finance/Specification/TrackerSpecification.h"
#include "SpecificationTestSupport.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VanillaSpecificationTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using SpecTest::at;

namespace {

const ptime kExpiry = at("2025-12-15");
const BaseSpecification::StringMap kFields{{"desk", "EQ"}};

std::shared_ptr<const EuropeanVanillaSpecification> european(OptionType::Type type, double strike,
                                                             double shareRatio = 0.5) {
    return std::make_shared<EuropeanVanillaSpecification>("E1", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                          Currency::EUR, "SX5E", type, kExpiry, strike, shareRatio,
                                                          "TARGET", 2, 3, kFields, "EUROPEAN_PV");
}

std::shared_ptr<const AmericanVanillaSpecification> american(OptionType::Type type, bool beforeExDate = false) {
    return std::make_shared<AmericanVanillaSpecification>("A1", "ISS", SecuritizationLevel::NONE, Currency::USD,
                                                          "SPX", type, kExpiry, 100, 1.5, beforeExDate, "NYSE", 1, 2,
                                                          kFields);
}

std::shared_ptr<const DividendTable> dividends(const std::vector<ptime>& exDates) {
    return std::make_shared<DividendTable>("DIV", at("2025-01-01"), exDates, std::vector<double>(),
                                           std::vector<double>(exDates.size(), 1.0), std::vector<double>(),
                                           std::vector<ptime>());
}

std::vector<std::pair<ptime, ptime>> windows(const BarrierSpecification& spec) {
    std::vector<std::pair<ptime, ptime>> result;
    const auto& e = *spec.getExerciseSchedule();
    for (std::size_t i = 0; i < e.getStartDates().size(); ++i)
        result.emplace_back(e.getStartDates()[i], e.getEndDates()[i]);
    return result;
}

}  // namespace

TEST(EuropeanVanilla, ConstructionAndTerms) {
    const auto e = european(OptionType::Put, 100);
    EXPECT_EQ(e->getUdlId(), "SX5E");
    EXPECT_EQ(e->getUdlIds(), (BaseSpecification::StringMap{{"SX5E", ""}}));
    EXPECT_EQ(e->getOptionType(), OptionType::Put);
    EXPECT_EQ(e->getOptionTypeText(), "Put");
    EXPECT_EQ(e->getClassName(), "EuropeanVanillaSpecification");
    EXPECT_EQ(e->getSecuritizationLevel(), "SENIOR_UNSECURED");
    EXPECT_NO_THROW(european(OptionType::Call, 0, -1));
    EXPECT_RAISES(european(OptionType::DigitalCall, 100),
                  "Exception Error: currently only option type Call or Put is allowed, but is DigitalCall");
}

// A share ratio scales every price: one that is not a finite number is
// refused when the option is made and when it is read from a file.
TEST(EuropeanVanilla, ShareRatioIsFinite) {
    EXPECT_RAISES(european(OptionType::Call, 100, -HUGE_VAL),
                  "Exception EuropeanVanillaSpecification E1: shareRatio must be a finite number, not -inf");
    EXPECT_RAISES(european(OptionType::Call, 100, std::nan("")),
                  "Exception EuropeanVanillaSpecification E1: shareRatio must be a finite number, not nan");
    const struct {
        SpecTest::SpecPtr saved;
        const char* message;
    } cases[] = {
        {european(OptionType::Put, 100), "Exception EuropeanVanillaSpecification E1: shareRatio must be a finite number, not -inf"},
        {american(OptionType::Call), "Exception AmericanVanillaSpecification A1: shareRatio must be a finite number, not -inf"},
    };
    for (const auto& c : cases) {
        const std::string text = TessrinTest::jsonText(c.saved);
        ASSERT_TRUE(TessrinTest::fromJsonText<SpecTest::SpecPtr>(text));
        EXPECT_RAISES(TessrinTest::fromJsonText<SpecTest::SpecPtr>(TessrinTest::withNumber(text, "shareRatio_", "-Infinity")),
                      c.message);
    }
}

TEST(EuropeanVanilla, BarrierConversion) {
    const auto e = european(OptionType::Call, 100);
    const auto b = e->convertIntoBarrierSpecification(nullptr);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getObjectId(), "E1");
    EXPECT_EQ(b->getProductType(), "BARRIER_OTHER");
    EXPECT_TRUE(b->getBarriers()->getUpBarriers().empty());
    EXPECT_TRUE(b->getBarriers()->getDownBarriers().empty());
    EXPECT_FALSE(b->getExerciseSchedule());
    EXPECT_EQ(b->getShareRatio(), 0.5);
    EXPECT_EQ(b->getHolidays(), "TARGET");
    EXPECT_EQ(b->getExSettle(), 2);
    EXPECT_EQ(b->getTradeSettle(), 3);
    EXPECT_EQ(b->getDescriptionFields(), kFields);
    EXPECT_EQ(b->getPayoff()->getPayoffSpots(), (std::vector<double>{0, 100, 1e11}));
    EXPECT_EQ(b->getPayoff()->getPayoffValues(), (std::vector<double>{0, 0, 1e11 - 100}));
    // A strike of 0 pays the spot.
    EXPECT_DOUBLE_EQ(european(OptionType::Call, 0)->convertIntoBarrierSpecification(nullptr)->getPayoff()->value(42), 42);
    EXPECT_NE(e->convertIntoBarrierSpecification(nullptr)->getUID(), b->getUID());
}

TEST(EuropeanVanilla, RainbowConversion) {
    const auto e = european(OptionType::Put, 100);
    const auto r = e->convertIntoRainbowSpecification(nullptr);
    const LocalVolMonteCarloSpecification& mc = *e;
    const auto viaInterface = mc.convertIntoRainbowSpecification(nullptr);
    for (const auto& rainbow : {r, viaInterface}) {
        ASSERT_TRUE(rainbow);
        EXPECT_EQ(rainbow->getObjectId(), "E1");
        EXPECT_EQ(rainbow->getProductType(), "OTHER");
        EXPECT_EQ(rainbow->getShareRatio(), 0.5);
        EXPECT_FALSE(rainbow->isAmerican());
        EXPECT_EQ(rainbow->getHolidays(), "");
        EXPECT_EQ(rainbow->getExSettle(), 0);
        ASSERT_EQ(rainbow->getUnderlyings().size(), 1u);
        const auto& u = *rainbow->getUnderlyings()[0];
        EXPECT_EQ(u.basket_, std::vector<std::string>{"SX5E"});
        EXPECT_FALSE(u.hasCapsOrFloors_);
        EXPECT_EQ(u.basketLevelCap_, std::numeric_limits<double>::max());
        ASSERT_EQ(rainbow->getBarriers().size(), 1u);
        const auto& b = *rainbow->getBarriers()[0];
        EXPECT_EQ(b.startDate_, at("1902-01-01"));
        EXPECT_EQ(b.endDate_, kExpiry);
        EXPECT_EQ(b.payDate_, kExpiry);
        EXPECT_TRUE(b.observationDates_.empty());
        EXPECT_TRUE(b.isActive_);
        EXPECT_EQ(b.hitPayoff_, b.noHitPayoff_);
        for (const double s : {0.0, 50.0, 99.0, 100.0, 130.0, 1e6})
            EXPECT_NEAR(b.noHitPayoff_->eval1(s), std::max(100.0 - s, 0.0), 1e-9);
        EXPECT_EQ(rainbow->getAggregation()({1.0, 2.5}), 3.5);
    }
    const auto call = european(OptionType::Call, 80)->convertIntoRainbowSpecification(nullptr);
    for (const double s : {0.0, 79.0, 80.0, 180.0})
        EXPECT_NEAR(call->getBarriers()[0]->noHitPayoff_->eval1(s), std::max(s - 80.0, 0.0), 1e-9);
    EXPECT_RAISES_STARTING(european(OptionType::Call, 0)->convertIntoRainbowSpecification(nullptr),
                           "Exception Error: gridpoints are not monotonically increasing: ");
}

TEST(EuropeanVanilla, PersistedFormAndStoredOtherTypes) {
    const auto e = european(OptionType::Call, 100);
    const std::string json = TessrinTest::jsonText(SpecTest::SpecPtr(e));
    std::size_t last = 0;
    for (const auto* key : {"\"BaseSpecification\"", "\"strike_\"", "\"optionType_\"", "\"shareRatio_\""}) {
        const auto pos = json.find(std::string("\n                ") + key);
        ASSERT_NE(pos, std::string::npos) << key;
        EXPECT_GT(pos, last);
        last = pos;
    }
    for (const auto& back : {SpecTest::jsonBack(e), SpecTest::binaryBack(e)}) {
        ASSERT_TRUE(back);
        SpecTest::expectSameBase(*back, *e);
        EXPECT_EQ(back->getStrike(), 100);
        EXPECT_EQ(back->getShareRatio(), 0.5);
        EXPECT_EQ(back->getOptionType(), OptionType::Call);
        // The level came back, so the conversions work on a loaded product.
        EXPECT_TRUE(back->convertIntoBarrierSpecification(nullptr));
    }
    // A stored European of another type loads; its rainbow conversion refuses it.
    std::string other = json;
    other.replace(other.find("\"Call\""), 6, "\"DigitalCall\"");
    const auto loaded = TessrinTest::fromJsonText<SpecTest::SpecPtr>(other);
    const auto digital = std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(loaded);
    ASSERT_TRUE(digital);
    EXPECT_RAISES(digital->convertIntoRainbowSpecification(nullptr), "Exception Cannot handle option type DigitalCall");
    // A text that names no option type is refused on reading, with the member
    // and what it may hold; a stored spelling of any case is taken.
    std::string misspelt = json;
    misspelt.replace(misspelt.find("\"Call\""), 6, "\"Cal\"");
    EXPECT_RAISES(TessrinTest::fromJsonText<SpecTest::SpecPtr>(misspelt),
                  "Exception EuropeanVanillaSpecification 'E1': member 'optionType_' holds \"Cal\", which names no "
                  "option type" + TessrinTest::optionTypesAccepted());
    std::string lower = json;
    lower.replace(lower.find("\"Call\""), 6, "\"c\"");
    EXPECT_EQ(std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(
                  TessrinTest::fromJsonText<SpecTest::SpecPtr>(lower))->getOptionType(),
              OptionType::Call);
}

TEST(TrackerAndTurbo, LoadAsTheirOwnClassesWithEuropeanBehaviour) {
    const auto e = european(OptionType::Call, 100);
    const std::string json = TessrinTest::jsonText(SpecTest::SpecPtr(e));
    for (const std::string cls : {"TrackerSpecification", "OpenEndTurboSpecification"}) {
        SCOPED_TRACE(cls);
        // The kind's form: its own name and the European node inside.
        std::string text = json;
        text.replace(text.find("Finance::EuropeanVanillaSpecification"), 37, "Finance::" + cls);
        const auto dataPos = text.find("\"data\": {") + 9;
        text.insert(dataPos, "\n\"cereal_class_version\": 0, \"EuropeanVanillaSpecification\": {");
        text.insert(text.rfind("}\n        }\n    }\n}"), "}");
        const auto loaded = std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(
            TessrinTest::fromJsonText<SpecTest::SpecPtr>(text));
        ASSERT_TRUE(loaded) << text;
        EXPECT_EQ(loaded->getClassName(), cls);
        SpecTest::expectSameBase(*loaded, *e);
        EXPECT_EQ(loaded->getStrike(), 100);
        EXPECT_EQ(loaded->convertIntoBarrierSpecification(nullptr)->getPayoff()->value(150), 50);
        const std::string again = TessrinTest::jsonText(SpecTest::SpecPtr(loaded));
        EXPECT_NE(again.find("\"polymorphic_name\": \"Finance::" + cls + "\""), std::string::npos);
        EXPECT_EQ(SpecTest::binaryBack(loaded)->getClassName(), cls);
    }
}

TEST(AmericanVanilla, ExerciseWindowsFromExDates) {
    const auto put = american(OptionType::Put);
    const ptime first = at("1901-01-01");
    struct Case {
        const char* name;
        std::vector<ptime> exDates;
        bool beforeExDate;
        std::vector<std::pair<ptime, ptime>> windows;
    };
    const std::vector<Case> cases = {
        {"no dividends", {}, false, {{first, kExpiry}}},
        {"allowed before ex-dates", {at("2025-03-10"), at("2025-06-10")}, true, {{first, kExpiry}}},
        {"two ex-dates", {at("2025-03-10"), at("2025-06-10")}, false,
         {{first, at("2025-03-08")}, {at("2025-03-10"), at("2025-06-08")}, {at("2025-06-10"), kExpiry}}},
        {"ex-date on the expiry", {at("2025-03-10"), kExpiry}, false,
         {{first, at("2025-03-08")}, {at("2025-03-10"), at("2025-12-13")}}},
        {"ex-date two days after expiry", {at("2025-12-17")}, false, {{first, kExpiry}}},
        {"ex-dates two days apart", {at("2025-03-10"), at("2025-03-12")}, false,
         {{first, at("2025-03-08")}, {at("2025-03-10"), at("2025-03-10")}, {at("2025-03-12"), kExpiry}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto spec = american(OptionType::Put, c.beforeExDate);
        const auto b = c.exDates.empty() ? spec->convertIntoBarrierSpecification(nullptr)
                                         : spec->convertIntoBarrierSpecification(dividends(c.exDates));
        EXPECT_EQ(windows(*b), c.windows);
        const auto& payoffs = b->getExerciseSchedule()->getPayoffs();
        ASSERT_EQ(payoffs.size(), c.windows.size());
        for (const auto& p : payoffs) EXPECT_EQ(p, payoffs.front());  // one shared exercise payoff
        EXPECT_NE(payoffs.front(), b->getPayoff());
        EXPECT_EQ(payoffs.front()->getPayoffSpots(), b->getPayoff()->getPayoffSpots());
    }
    // Ex-dates closer than two days give a window that ends before it starts.
    EXPECT_RAISES_STARTING(put->convertIntoBarrierSpecification(std::vector<ptime>{at("2025-03-10"), at("2025-03-11")}),
                           "Exception ExerciseSchedule::ExerciseSchedule: Startdate 20250310T000000 is after enddate "
                           "20250309T000000");
}

TEST(AmericanVanilla, BarrierConversionKeepsTheTerms) {
    const auto a = american(OptionType::Call);
    EXPECT_EQ(a->getProductType(), "AMERICAN_PV");
    const auto b = a->convertIntoBarrierSpecification(nullptr);
    EXPECT_EQ(b->getObjectId(), "A1");
    EXPECT_EQ(b->getProductType(), "AMERICAN_PV");
    EXPECT_EQ(b->getUdlIds(), a->getUdlIds());
    EXPECT_EQ(b->getShareRatio(), 1.5);
    EXPECT_EQ(b->getHolidays(), "NYSE");
    EXPECT_EQ(b->getDescriptionFields(), kFields);
    EXPECT_EQ(b->getPayoff()->getOptionType(), "Call");
    EXPECT_TRUE(b->getBarriers()->getUpBarriers().empty());
    // The rainbow description has no early exercise: refused instead of priced as a European.
    EXPECT_RAISES_STARTING(a->convertIntoRainbowSpecification(nullptr),
                           "Exception AmericanVanillaSpecification A1 cannot be converted into a rainbow description");
    const LocalVolMonteCarloSpecification& mc = *a;
    EXPECT_RAISES_STARTING(mc.convertIntoRainbowSpecification(nullptr), "Exception AmericanVanillaSpecification A1");
}

TEST(AmericanVanilla, PersistedRoundTripAndStoredOtherTypes) {
    const auto a = american(OptionType::Put, true);
    const std::string json = TessrinTest::jsonText(SpecTest::SpecPtr(a));
    EXPECT_NE(json.find("\"EuropeanVanillaSpecification\": {"), std::string::npos);
    EXPECT_NE(json.find("\"exerciseBeforeExDate_\": true"), std::string::npos);
    for (const auto& back : {SpecTest::jsonBack(a), SpecTest::binaryBack(a)}) {
        ASSERT_TRUE(back);
        SpecTest::expectSameBase(*back, *a);
        EXPECT_TRUE(back->getExerciseBeforeExDate());
        EXPECT_EQ(back->getStrike(), 100);
    }
    std::string other = json;
    other.replace(other.find("\"Put\""), 5, "\"DigitalPut\"");
    const auto digital =
        std::dynamic_pointer_cast<const AmericanVanillaSpecification>(TessrinTest::fromJsonText<SpecTest::SpecPtr>(other));
    ASSERT_TRUE(digital);
    EXPECT_RAISES(digital->convertIntoBarrierSpecification(nullptr),
                  "Exception AmericanVanillaSpecification::convertIntoBarrierSpecification(): Only OptionType::Put "
                  "and OptionType::Call can currently be converted but OptionType is DigitalPut");
}

TEST(AsianVanilla, ConstructionChecks) {
    using A = AsianVanillaSpecification;
    const auto make = [](OptionType::Type type, const std::vector<ptime>& dates, int asianType) {
        return A("AS", "", SecuritizationLevel::NONE, Currency::EUR, "SX5E", type, kExpiry, 100, dates,
                 static_cast<A::AsianingType::Type>(asianType), 1.0, "", 0, 0, {});
    };
    EXPECT_NO_THROW(make(OptionType::Call, {kExpiry, at("2025-01-01"), at("2025-01-01")}, 0));
    EXPECT_NO_THROW(make(OptionType::Put, {}, 1));
    EXPECT_EQ(make(OptionType::Put, {}, 1).getAsianType(), "GEOMETRIC");
    EXPECT_EQ(make(OptionType::Put, {}, 1).getProductType(), "ASIAN_PV");
    EXPECT_EQ(A::AsianingType::fromString("geometric"), A::AsianingType::GEOMETRIC);
    EXPECT_RAISES(A::AsianingType::fromString("harmonic"),
                  "Exception Error: unknown asianing type harmonic; accepted values (in any letter case): ARITHMETIC, "
                  "GEOMETRIC");
    EXPECT_RAISES(make(OptionType::Call, {}, 2), "Exception Error: unknown asianing type 2");
    EXPECT_RAISES(make(OptionType::DigitalCall, {}, 0),
                  "Exception Error: currently only option type Call or Put is allowed, but is DigitalCall");
    EXPECT_RAISES(make(OptionType::Call, {at("2025-01-01"), kExpiry + boost::posix_time::seconds(1)}, 0),
                  "Assertion failed Asian Dates after the expiry are not allowed!");
    // The first failing check is reported.
    EXPECT_RAISES(make(OptionType::DigitalCall, {kExpiry + boost::posix_time::seconds(1)}, 2),
                  "Exception Error: unknown asianing type 2");
}

TEST(AsianVanilla, RainbowConversion) {
    using A = AsianVanillaSpecification;
    const std::vector<ptime> dates{at("2025-03-01"), at("2025-06-01"), at("2025-09-01")};
    const A asian("AS", "ISS", SecuritizationLevel::EQUITY, Currency::EUR, "SX5E", OptionType::Call, kExpiry, 100,
                  dates, A::AsianingType::ARITHMETIC, 2.0, "TARGET", 1, 2, kFields);
    auto fixings = std::make_shared<FixingTable>();
    fixings->add("SX5E", at("2025-03-01"), 95.0);
    for (const auto& table : {std::shared_ptr<const FixingTable>(), std::shared_ptr<const FixingTable>(fixings)}) {
        const auto r = asian.convertIntoRainbowSpecification(table);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->getObjectId(), "AS");
        EXPECT_EQ(r->getProductType(), "OTHER");
        EXPECT_EQ(r->getShareRatio(), 2.0);
        EXPECT_EQ(r->getHolidays(), "TARGET");
        EXPECT_EQ(r->getSecuritizationLevel(), "EQUITY");
        EXPECT_TRUE(r->getDescriptionFields().empty());
        EXPECT_FALSE(r->isAmerican());
        ASSERT_EQ(r->getUnderlyings().size(), 1u);
        const auto& u = *r->getUnderlyings()[0];
        EXPECT_EQ(u.timeAggType_, RainbowUnderlyingSpec::TimeAggregationType::Mean);
        EXPECT_EQ(u.fixingDates_, dates);
        EXPECT_EQ(u.pastFixingSpots_.size(), table ? 1u : 0u);
        ASSERT_EQ(r->getBarriers().size(), 1u);
        const auto& b = *r->getBarriers()[0];
        EXPECT_EQ(b.startDate_, kExpiry);
        EXPECT_EQ(b.endDate_, kExpiry);
        EXPECT_EQ(b.observationDates_, std::vector<ptime>{kExpiry});
        EXPECT_EQ(b.hitPayoff_, b.noHitPayoff_);
        EXPECT_NEAR(b.noHitPayoff_->eval1(130), 30, 1e-9);
        EXPECT_NEAR(b.noHitPayoff_->eval1(70), 0, 1e-9);
    }
    const A geometric("AS", "", SecuritizationLevel::NONE, Currency::EUR, "SX5E", OptionType::Call, kExpiry, 100,
                      dates, A::AsianingType::GEOMETRIC, 1.0, "", 0, 0, {});
    EXPECT_RAISES(geometric.convertIntoRainbowSpecification(nullptr),
                  "Exception AsianVanillaSpecification AS averages GEOMETRIC, but the rainbow description averages "
                  "arithmetically");
    EXPECT_RAISES(A().convertIntoRainbowSpecification(nullptr),
                  "Exception AsianVanillaSpecification  has no underlying");
}

}  // namespace VanillaSpecificationTestUnit
}  // namespace
