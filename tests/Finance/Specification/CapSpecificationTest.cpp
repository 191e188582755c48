// Caps and floors: built from fields and from tables, their caplet count, the
// option-data cells and the persisted form behind a pointer of their own type.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/lexical_cast.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Specification/CapSpecification.h"
#include "Finance/Specification/ConstNotionalStructure.h"
#include "RateTableFixture.h"
#include "RatesTestCalendar.h"
#include "SpecificationTestSupport.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CapSpecificationTestUnit {

using namespace Zureduzad::Finance;
using RateTables::col;
using RateTables::Cols;
using RateTables::view;
using RateTables::ViewPtr;
using RatesTest::at;
using boost::posix_time::ptime;
typedef std::vector<ptime> Dates;
typedef BaseSpecification::StringMap StringMap;
typedef std::shared_ptr<const CapSpecification> CapPtr;

namespace {

std::shared_ptr<const IrFloatLegSpecification> quarterlyLeg(std::size_t periods) {
    Dates starts, ends;
    for (std::size_t i = 0; i < periods; ++i) {
        starts.push_back(at(2025, 1, 15) + boost::gregorian::months(3 * static_cast<int>(i)));
        ends.push_back(at(2025, 4, 15) + boost::gregorian::months(3 * static_cast<int>(i)));
    }
    return std::make_shared<const IrFloatLegSpecification>(std::make_shared<const ConstNotionalStructure>(1e6), starts,
                                                           starts, ends, starts, ends, ends, Currency::USD, "SOFR3M",
                                                           "SOFR3M-FIX", DayCounter::Act360, DayCounter::Act360, 0.0);
}

CapPtr fieldCap(OptionType::Type type, double strike = 0.04) {
    return std::make_shared<const CapSpecification>("CAP1", "BANK", SecuritizationLevel::SENIOR_UNSECURED,
                                                    quarterlyLeg(4), type, strike, "NYC", 2, 1);
}

// The cap's tables: the float leg of the rates fixture alone, and one option row.
struct CapTables : RateTables::LegTables {
    Cols options{{"strike", {"0.025"}}, {"option_type", {"Put"}}, {"long", {"1"}}};

    CapTables() {
        spec = {{"id_internal", {"CF1"}}, {"currency", {"EUR"}}};
        legs = RateTables::onlyRow(legs, 1);
    }

    CapPtr build() const {
        using RateTables::viewOrNone;
        return std::make_shared<const CapSpecification>(viewOrNone(spec), viewOrNone(legs), viewOrNone(floats),
                                                        viewOrNone(periods), nullptr, viewOrNone(options),
                                                        viewOrNone(notionals), viewOrNone(schedules));
    }
};

}  // namespace

TEST(CapSpecificationTest, FieldConstructorTakesItsTermsFromTheLeg) {
    const auto cap = fieldCap(OptionType::Call);
    EXPECT_EQ(cap->getObjectId(), "CAP1");
    EXPECT_EQ(cap->getClassName(), "CapSpecification");
    EXPECT_EQ(cap->getProductType(), "CAP");
    EXPECT_EQ(cap->getExpiry(), at(2026, 1, 15));
    EXPECT_EQ(cap->getIssuer(), "BANK");
    EXPECT_EQ(cap->getCurrencyText(), "USD");
    EXPECT_EQ(cap->getSecuritizationLevel(), "SENIOR_UNSECURED");
    // The leg's underlying with its fixing id, so that the caplets' fixings reach the pricing.
    EXPECT_EQ(cap->getUdlIds(), (StringMap{{"SOFR3M", "SOFR3M-FIX"}}));
    EXPECT_EQ(cap->getHolidays(), "NYC");
    EXPECT_EQ(cap->getExSettle(), 2);
    EXPECT_EQ(cap->getTradeSettle(), 1);
    EXPECT_TRUE(cap->getDescriptionFields().empty());
    EXPECT_EQ(cap->getStrike(), 0.04);
    EXPECT_EQ(cap->getOptionType(), "Call");
    EXPECT_TRUE(cap->isLongPosition());
    EXPECT_EQ(cap->getNumCaplets(), 4u);
    EXPECT_EQ(fieldCap(OptionType::Put)->getOptionType(), "Put");
    EXPECT_EQ(fieldCap(OptionType::Put)->getProductType(), "CAP");
    EXPECT_EQ(fieldCap(OptionType::DigitalCall)->getOptionType(), "DigitalCall");

    const auto shortFloor = std::make_shared<const CapSpecification>(
        "F", "", SecuritizationLevel::NONE, quarterlyLeg(1), OptionType::Put, 0.0, "", 0, 0, false);
    EXPECT_FALSE(shortFloor->isLongPosition());
    EXPECT_EQ(shortFloor->getNumCaplets(), 1u);

    // Fixing dates: the resets fixed by the date whose caplet is not paid
    // before it, of the leg's underlying only.
    std::vector<ptime> fixings{at(2000, 1, 1)};
    cap->getFixingDates(fixings, at(2025, 6, 1), "SOFR3M");
    EXPECT_EQ(fixings, (std::vector<ptime>{at(2025, 4, 15)}));
    // On 15 April caplet 0 is paid (a flow on the date counts as paid); the day before it is not.
    cap->getFixingDates(fixings, at(2025, 4, 15), "SOFR3M");
    EXPECT_EQ(fixings, (std::vector<ptime>{at(2025, 4, 15)}));
    cap->getFixingDates(fixings, at(2025, 4, 14), "SOFR3M");
    EXPECT_EQ(fixings, (std::vector<ptime>{at(2025, 1, 15)}));
    cap->getFixingDates(fixings, at(2025, 1, 14), "SOFR3M");
    EXPECT_TRUE(fixings.empty());
    cap->getFixingDates(fixings, at(2025, 6, 1), "OTHER");
    EXPECT_TRUE(fixings.empty());
}

TEST(CapSpecificationTest, FieldConstructorRejects) {
    EXPECT_RAISES(CapSpecification("C", "", SecuritizationLevel::NONE, nullptr, OptionType::Call, 0.04, "", 0, 0),
                  "Exception Cap/floor needs an underlying leg");
    EXPECT_RAISES(CapSpecification("C", "", SecuritizationLevel::NONE, quarterlyLeg(2), OptionType::Call,
                                   std::numeric_limits<double>::quiet_NaN(), "", 0, 0),
                  "Exception Strike of cap/floor must be a finite number but is nan");
    EXPECT_RAISES(CapSpecification("C", "", static_cast<SecuritizationLevel::Enum>(9), quarterlyLeg(2),
                                   OptionType::Call, 0.04, "", 0, 0),
                  "Exception Error: unknown SecuritizationLevel type 9");
    EXPECT_RAISES_STARTING(CapSpecification("C", "", SecuritizationLevel::NONE, quarterlyLeg(2),
                                            static_cast<OptionType::Type>(12), 0.04, "", 0, 0),
                           "Exception Error: unknown option type 12");
    // Read without a leg, a cap cannot count its caplets.
    EXPECT_RAISES(CapSpecification().getNumCaplets(), "Exception Cap/floor '' has no underlying leg");
}

TEST(CapSpecificationTest, TableConstructor) {
    const CapTables t;
    const auto cap = t.build();
    EXPECT_EQ(cap->getObjectId(), "CF1");
    EXPECT_EQ(cap->getProductType(), "INTEREST_RATE_CAPFLOOR");
    EXPECT_EQ(cap->getSecuritizationLevel(), "None");
    EXPECT_EQ(cap->getIssuer(), "");
    EXPECT_EQ(cap->getCurrencyText(), "EUR");
    EXPECT_EQ(cap->getStrike(), 0.025);
    EXPECT_EQ(cap->getOptionType(), "Put");
    EXPECT_TRUE(cap->isLongPosition());
    EXPECT_EQ(cap->getNumCaplets(), 4u);
    // Expiry and underlying from the leg, as the field constructor takes them.
    EXPECT_EQ(cap->getExpiry(), at(2027, 1, 15));
    EXPECT_EQ(cap->getUdlIds(), (StringMap{{"EURIBOR6M", cap->getUnderlyingLeg()->getFixingId()}}));
    EXPECT_EQ(cap->getUnderlyingLeg()->getResetDates().front(), at(2025, 1, 13));
    EXPECT_EQ(TessrinTest::jsonText(std::shared_ptr<const IrSwapLegSpecification>(cap->getUnderlyingLeg())),
              TessrinTest::jsonText(t.leg(0)));
}

TEST(CapSpecificationTest, TableErrors) {
    RateTables::expectErrors<CapTables>({
        {"two leg rows", [](CapTables& t) { t.legs = RateTables::LegTables().legs; },
         "Exception Need exactly one underlying leg for cap/floor but got 2"},
        {"no leg rows", [](CapTables& t) { t.legs = RateTables::noRows(t.legs); },
         "Exception Need exactly one underlying leg for cap/floor but got 0"},
        {"no legs table", [](CapTables& t) { t.legs.clear(); },
         "Exception Need exactly one underlying leg for cap/floor but got 0"},
        {"fixed leg", [](CapTables& t) { col(t.legs, "leg_type")[0] = "FIXED"; },
         "Exception Underlying leg for cap/floor must be FLOAT leg but is FIXED"},
        {"mixed-case type", [](CapTables& t) { col(t.legs, "leg_type")[0] = "Float"; },
         "Exception Underlying leg for cap/floor must be FLOAT leg but is Float"},
        // Reported before the leg is built: no other table is read.
        {"no option table",
         [](CapTables& t) {
             t.options.clear();
             t.floats.clear();
             t.periods.clear();
             t.notionals.clear();
         },
         "Exception No option data provided for cap/floor"},
        {"empty option table", [](CapTables& t) { t.options = RateTables::noRows(t.options); },
         "Exception No option data provided for cap/floor"},
        {"leg error", [](CapTables& t) { t.floats.clear(); }, "Exception No float leg data for swap leg"},
        {"no strike column", [](CapTables& t) { t.options.erase(t.options.begin()); },
         "Exception Column with name strike not found!"},
        {"nan strike", [](CapTables& t) { col(t.options, "strike")[0] = "NaN"; },
         "Exception Strike of cap/floor must be a finite number but is nan"},
    }, [](const CapTables& t) { t.build(); });
}

TEST(CapSpecificationTest, OptionDataCells) {
    struct Case {
        const char* cell;
        bool converts;
        bool value;
    };
    const Case longCells[] = {{"1", true, true},  {"+1", true, true},     {"001", true, true},  {"0", true, false},
                              {"-0", true, false}, {"true", false, false}, {"2", false, false}, {"-1", false, false},
                              {"", false, false}};
    for (const auto& c : longCells) {
        SCOPED_TRACE(c.cell);
        const Cols table{{"strike", {"1e-2"}}, {"option_type", {"call"}}, {"long", {c.cell}}};
        double strike = 0;
        std::string type;
        bool isLong = !c.value;
        if (c.converts) {
            CapSpecification::parseOptionData(strike, type, isLong, view(table), 0);
            EXPECT_EQ(isLong, c.value);
        } else {
            EXPECT_THROW(CapSpecification::parseOptionData(strike, type, isLong, view(table), 0),
                         boost::bad_lexical_cast);
        }
        // Strike and option type are written before the flag is read; the type stays as written.
        EXPECT_EQ(strike, 0.01);
        EXPECT_EQ(type, "call");
    }
    double strike = 0;
    std::string type;
    bool isLong = false;
    const Cols table{{"strike", {"0.01", " 0.02"}}, {"option_type", {"CALL", "Put"}}, {"long", {"1", "0"}}};
    EXPECT_THROW(CapSpecification::parseOptionData(strike, type, isLong, view(table), 1), boost::bad_lexical_cast);
    CapSpecification::parseOptionData(strike, type, isLong, view(table), 0);
    EXPECT_EQ(type, "CALL");
    EXPECT_RAISES(CapSpecification::parseOptionData(strike, type, isLong, view(table), 2),
                  "Exception Option data row 2 lies outside the table of 2 rows");
    EXPECT_RAISES(CapSpecification::parseOptionData(strike, type, isLong, view({{"strike", {"0.01"}}}), 0),
                  "Exception Column with name option_type not found!");
    // A type that names no option type is refused with the table, not when priced.
    EXPECT_RAISES(CapSpecification::parseOptionData(
                      strike, type, isLong, view({{"strike", {"0.01"}}, {"option_type", {"Cal"}}, {"long", {"1"}}}), 0),
                  "Exception Error: could not parse Cal as an option type" + TessrinTest::optionTypesAccepted());
}

TEST(CapSpecificationTest, PersistedBehindItsOwnType) {
    const CapPtr cap = std::make_shared<const CapSpecification>(
        "CAP1", "BANK", SecuritizationLevel::SENIOR_UNSECURED, quarterlyLeg(1), OptionType::Put, 0.035, "NYC", 2, 1);
    // Written as the declared class: no class name, for the cap and for its leg.
    const std::string expected =
        R"({"v":{"polymorphic_id":1073741824,"ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("BaseSpecification":{"cereal_class_version":1,"BaseObject":{"cereal_class_version":0,)"
        R"("Clonable":{"cereal_class_version":0},"objId_":"CAP1","UID_":")" + cap->getUID() + R"("},)"
        R"("expiry_":{"Date":"20250415T000000"},"issuer_":"BANK","curr_":"USD",)"
        R"("udlIds_":[{"key":"SOFR3M","value":"SOFR3M-FIX"}],"holidays_":"NYC","exSettle_":2,"tradeSettle_":1,)"
        R"("descriptionFields_":[],"productType_":"CAP","secLvl_":"SENIOR_UNSECURED"},)"
        R"("underlyingLeg_":{"polymorphic_id":1073741824,"ptr_wrapper":{"id":2147483650,"data":{)"
        R"("cereal_class_version":0,"IrSwapLegSpecification":{"cereal_class_version":0,)"
        R"("dc_":{"polymorphic_id":1073741824,"ptr_wrapper":{"id":2147483651,"data":{"cereal_class_version":0,)"
        R"("dc":"Act360"}}},"cur_":{"cereal_class_version":0,"curr":"USD"},)"
        R"("notionalStructure_":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::ConstNotionalStructure",)"
        R"("ptr_wrapper":{"id":2147483652,"data":{"cereal_class_version":0,"notional_":1000000.0}}},)"
        R"("startDates_":[{"Date":"20250115T000000"}],"endDates_":[{"Date":"20250415T000000"}],)"
        R"("payDates_":[{"Date":"20250415T000000"}]},"resetDates_":[{"Date":"20250115T000000"}],)"
        R"("rateStartDates_":[{"Date":"20250115T000000"}],"rateEndDates_":[{"Date":"20250415T000000"}],)"
        R"("rateDc_":{"polymorphic_id":1073741824,"ptr_wrapper":{"id":2147483653,"data":{"dc":"Act360"}}},)"
        R"("udlId_":"SOFR3M","fixingId_":"SOFR3M-FIX","spread_":0.0}}},)"
        R"("strike_":0.035,"optionType_":"Put","longPosition_":true}}}})";
    const std::string json = TessrinTest::jsonText(cap);
    EXPECT_EQ(TessrinTest::compactJson(json), expected);

    for (const CapPtr& back : {TessrinTest::fromJsonText<CapPtr>(json), TessrinTest::binaryRoundTrip(cap)}) {
        ASSERT_TRUE(back);
        SpecTest::expectSameBase(*cap, *back);
        EXPECT_EQ(back->getStrike(), 0.035);
        EXPECT_EQ(back->getOptionType(), "Put");
        EXPECT_TRUE(back->isLongPosition());
        EXPECT_EQ(back->getNumCaplets(), 1u);
        EXPECT_EQ(TessrinTest::jsonText(back), json);
    }
    // A short position survives the round trip too.
    const CapPtr shortCap = std::make_shared<const CapSpecification>(
        "C2", "", SecuritizationLevel::NONE, quarterlyLeg(2), OptionType::Call, 0.01, "", 0, 0, false);
    EXPECT_FALSE(TessrinTest::binaryRoundTrip(shortCap)->isLongPosition());
    EXPECT_FALSE(TessrinTest::fromJsonText<CapPtr>(TessrinTest::jsonText(shortCap))->isLongPosition());

    // Through the specification base it is an unregistered type.
    const SpecTest::SpecPtr base = cap;
    EXPECT_THROW(TessrinTest::jsonText(base), cereal::Exception);
}

// A saved cap edited by hand is read through the constructor's checks: an
// infinite strike once loaded and priced at 0.0.
TEST(CapSpecificationTest, ReadingRefusesWhatTheConstructorRefuses) {
    const CapPtr cap = std::make_shared<const CapSpecification>(
        "CAP1", "BANK", SecuritizationLevel::SENIOR_UNSECURED, quarterlyLeg(1), OptionType::Put, 0.035, "NYC", 2, 1);
    const std::string json = TessrinTest::jsonText(cap);
    TessrinTest::expectEditsRefused<CapPtr>(
        json, {
                  {"strike_", 0, "Infinity", "Exception Strike of cap/floor must be a finite number but is inf"},
                  {"strike_", 0, "-Infinity", "Exception Strike of cap/floor must be a finite number but is -inf"},
                  {"strike_", 0, "NaN", "Exception Strike of cap/floor must be a finite number but is nan"},
              });
    const std::string noLeg = json.substr(0, json.find("\"underlyingLeg_\"")) +
                              "\"underlyingLeg_\": {\"polymorphic_id\": 0},\n" +
                              json.substr(json.find("\"strike_\""));
    EXPECT_RAISES(TessrinTest::fromJsonText<CapPtr>(noLeg), "Exception Cap/floor needs an underlying leg");
    // Any finite strike, a negative one included, still reads.
    EXPECT_EQ(TessrinTest::fromJsonText<CapPtr>(TessrinTest::withNumber(json, "strike_", "-0.01"))->getStrike(), -0.01);
}

}  // namespace CapSpecificationTestUnit
}  // namespace
