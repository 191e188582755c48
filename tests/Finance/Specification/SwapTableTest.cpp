// Swaps and swaptions built from instrument tables: the same products as the
// field constructors build, exercises grouped by id, expiry from exercises and
// payments, and the errors of missing tables and unknown leg ids.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/lexical_cast.hpp>

#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/SwaptionSpecification.h"
#include "RateTableFixture.h"
#include "RatesTestCalendar.h"
#include "SpecificationTestSupport.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SwapTableTestUnit {

using namespace Zureduzad::Finance;
using RateTables::col;
using RateTables::Cols;
using RateTables::view;
using RateTables::viewOrNone;
using RateTables::ViewPtr;
using RatesTest::at;
using boost::posix_time::ptime;
typedef std::vector<ptime> Dates;
typedef BaseSpecification::StringMap StringMap;

namespace {

std::shared_ptr<const InterestRateSwapSpecification> tableSwap(const RateTables::LegTables& t) {
    return std::make_shared<const InterestRateSwapSpecification>(
        viewOrNone(t.spec), viewOrNone(t.legs), viewOrNone(t.fixed), viewOrNone(t.floats), viewOrNone(t.periods),
        nullptr, viewOrNone(t.notionals), viewOrNone(t.schedules));
}

struct SwaptionTables : RateTables::LegTables {
    Cols swaption{{"settlement_method", {"cash"}}, {"long", {"0"}}, {"ul", {"EUR-SWO"}}, {"fixing_spec_id", {"F1"}}};
    Cols payments;
    Cols exercises{{"exercise_id", {"2", "1", "2"}},
                   {"exercise_date", {"2026-01-13 00:00:00", "2025-01-13 00:00:00", "2026-01-13 00:00:00"}},
                   {"swap_start_date", {"2026-01-15 00:00:00", "2025-01-15 00:00:00", "2026-01-15 00:00:00"}},
                   {"swap_leg_id", {"10", "11", "12"}}};

    SwaptionTables() {
        spec = {{"id_internal", {"S"}}, {"currency", {"EUR"}}};
        // A third leg, 12: a second fixed leg on the first leg's periods.
        legs = {{"id", {"10", "11", "12"}},
                {"curr", {"EUR", "EUR", "EUR"}},
                {"dc", {"30U360", "Act360", "30U360"}},
                {"notional_id", {"1", "2", "1"}},
                {"leg_type", {"FIXED", "FLOAT", "FIXED"}},
                {"pay", {"1", "0", "0"}}};
        fixed = {{"leg_id", {"10", "12"}}, {"rate", {"0.03", "0.01"}}};
        col(periods, "leg_id").push_back("12");
        col(periods, "accr_start_date").push_back("2026-01-15 00:00:00");
        col(periods, "accr_end_date").push_back("2027-01-15 00:00:00");
    }

    std::shared_ptr<const SwaptionSpecification> build() const {
        return std::make_shared<const SwaptionSpecification>(
            viewOrNone(spec), viewOrNone(swaption), viewOrNone(payments), viewOrNone(exercises), viewOrNone(legs),
            viewOrNone(fixed), viewOrNone(floats), viewOrNone(periods), nullptr, viewOrNone(notionals),
            viewOrNone(schedules));
    }
};

}  // namespace

TEST(SwapTableTest, EqualsTheSwapOfTheFieldConstructors) {
    const RateTables::LegTables t;
    const auto swap = tableSwap(t);

    // The same swap from the leg and swap constructors, dates derived by hand;
    // each leg has a notional of its own, as in the tables.
    const auto notional = std::make_shared<const ConstNotionalStructure>(1e6);
    const auto floatNotional = std::make_shared<const ConstNotionalStructure>(1e6);
    const Dates fixedStarts{at(2025, 1, 15), at(2026, 1, 15)}, fixedEnds{at(2026, 1, 15), at(2027, 1, 15)};
    const Dates starts{at(2025, 1, 15), at(2025, 7, 15), at(2026, 1, 15), at(2026, 7, 15)};
    const Dates ends{at(2025, 7, 15), at(2026, 1, 15), at(2026, 7, 15), at(2027, 1, 15)};
    const Dates resets{at(2025, 1, 13), at(2025, 7, 13), at(2026, 1, 13), at(2026, 7, 13)};
    const auto fixedLeg = std::make_shared<const IrFixedLegSpecification>(0.03, notional, fixedStarts, fixedEnds,
                                                                          fixedEnds, Currency::EUR,
                                                                          DayCounter::ThirtyU360);
    const auto floatLeg = std::make_shared<const IrFloatLegSpecification>(
        floatNotional, resets, starts, ends, starts, ends, ends, Currency::EUR, "EURIBOR6M", "", DayCounter::Act360,
        DayCounter::Act360, 0.001);
    const auto byFields = std::make_shared<const InterestRateSwapSpecification>(
        "SWP1", "", SecuritizationLevel::NONE, Currency::EUR, at(2027, 1, 15), fixedLeg, floatLeg, "", 0, 0);

    EXPECT_EQ(swap->getObjectId(), "SWP1");
    EXPECT_EQ(swap->getCurrencyText(), "EUR");
    EXPECT_EQ(swap->getExpiry(), byFields->getExpiry());
    EXPECT_EQ(swap->getIssuer(), byFields->getIssuer());
    EXPECT_EQ(swap->getUdlIds(), byFields->getUdlIds());
    EXPECT_EQ(swap->getUdlIds(), (StringMap{{"EURIBOR6M", ""}}));
    EXPECT_EQ(swap->getHolidays(), byFields->getHolidays());
    EXPECT_EQ(swap->getExSettle(), 0);
    EXPECT_EQ(swap->getTradeSettle(), 0);
    EXPECT_EQ(swap->getProductType(), "INTEREST_RATE_SWAP");
    EXPECT_EQ(swap->getSecuritizationLevel(), "None");
    EXPECT_NO_THROW(swap->validate_());
    EXPECT_EQ(TessrinTest::jsonText(swap->getLegs()), TessrinTest::jsonText(byFields->getLegs()));
    EXPECT_EQ(swap->getPayLeg(), swap->getLegs()[0].second);
    EXPECT_EQ(swap->getFixedLeg(), swap->getLegs()[0].second);

    std::vector<ptime> fixings, expected;
    swap->getFixingDates(fixings, at(2025, 8, 1), "EURIBOR6M");
    byFields->getFixingDates(expected, at(2025, 8, 1), "EURIBOR6M");
    EXPECT_EQ(fixings, expected);
    EXPECT_EQ(fixings, (Dates{at(2025, 7, 13)}));

    // Persisted and read back like any swap.
    const auto back = SpecTest::jsonBack(swap);
    SpecTest::expectSameBase(*swap, *back);
    EXPECT_EQ(TessrinTest::jsonText(back->getLegs()), TessrinTest::jsonText(swap->getLegs()));
    const auto binary = SpecTest::binaryBack(swap);
    SpecTest::expectSameBase(*swap, *binary);
}

TEST(SwapTableTest, LegsInTableOrderWithTheirFlags) {
    RateTables::LegTables t;
    // Receive the fixed leg, pay the float leg: the float row first.
    t.legs = {{"id", {"11", "10"}},        {"curr", {"EUR", "EUR"}},       {"dc", {"Act360", "30U360"}},
              {"notional_id", {"2", "1"}}, {"leg_type", {"FLOAT", "FIXED"}}, {"pay", {"+1", "000"}}};
    // The float leg pays two business days later than the fixed leg's end.
    col(t.periods, "accr_end_date")[5] = "2027-01-19 00:00:00";
    const auto swap = tableSwap(t);
    ASSERT_EQ(swap->getLegs().size(), 2u);
    EXPECT_TRUE(swap->getLegs()[0].first);
    EXPECT_EQ(swap->getLegs()[0].second->getType(), IrLegType::FLOAT);
    EXPECT_FALSE(swap->getLegs()[1].first);
    EXPECT_EQ(swap->getExpiry(), at(2027, 1, 19));

    // One leg row makes a one-leg swap; nothing pairs pay and receive legs.
    t.legs = RateTables::onlyRow(t.legs, 1);
    const auto single = tableSwap(t);
    ASSERT_EQ(single->getLegs().size(), 1u);
    EXPECT_EQ(single->getExpiry(), at(2027, 1, 15));
    EXPECT_TRUE(single->getUdlIds().empty());

    col(t.legs, "pay")[0] = "true";
    EXPECT_THROW(tableSwap(t), boost::bad_lexical_cast);
}

TEST(SwapTableTest, SwapErrors) {
    RateTables::LegTables t;
    t.legs.clear();
    EXPECT_RAISES(tableSwap(t), "Exception No leg data provided");
    t = RateTables::LegTables();
    t.legs = RateTables::noRows(t.legs);
    EXPECT_RAISES(tableSwap(t), "Exception No leg data provided");
    t = RateTables::LegTables();
    t.spec.clear();
    EXPECT_RAISES_STARTING(tableSwap(t), "Exception Specification of type INTEREST_RATE_SWAP needs a table view");
    // A FIXED row whose leg has no fixed-leg row.
    t = RateTables::LegTables();
    col(t.legs, "leg_type")[1] = "FIXED";
    EXPECT_RAISES(tableSwap(t), "Exception No fixed rate given for swap");
}

TEST(SwaptionTableTest, ExercisesByIdWithTheLegsTheyName) {
    const SwaptionTables t;
    const auto swaption = t.build();
    EXPECT_EQ(swaption->getObjectId(), "S");
    EXPECT_EQ(swaption->getProductType(), "SWAPTION");
    EXPECT_EQ(swaption->getSettlementMethod(), SwaptionSpecification::SettlementMethod::CASH);
    EXPECT_FALSE(swaption->isLongPosition());
    EXPECT_EQ(swaption->getUdlId(), "EUR-SWO");
    EXPECT_EQ(swaption->getFixingId(), "F1");
    EXPECT_TRUE(swaption->getPayments().empty());

    const auto& exercises = swaption->getExercises();
    ASSERT_EQ(exercises.size(), 2u);
    EXPECT_EQ(exercises[0].exerciseDate, at(2025, 1, 13));
    EXPECT_EQ(exercises[0].swapStartDate, at(2025, 1, 15));
    EXPECT_EQ(exercises[1].exerciseDate, at(2026, 1, 13));
    const auto& swap1 = *exercises[0].underlyingSwap;
    const auto& swap2 = *exercises[1].underlyingSwap;
    EXPECT_EQ(swap1.getObjectId(), "S_SWAP_1");
    EXPECT_EQ(swap2.getObjectId(), "S_SWAP_2");
    ASSERT_EQ(swap1.getLegs().size(), 1u);
    EXPECT_EQ(swap1.getLegs()[0].second->getType(), IrLegType::FLOAT);
    EXPECT_FALSE(swap1.getLegs()[0].first);
    ASSERT_EQ(swap2.getLegs().size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<const IrFixedLegSpecification>(swap2.getLegs()[0].second)->getFixedRate(), 0.03);
    EXPECT_TRUE(swap2.getLegs()[0].first);
    EXPECT_EQ(std::dynamic_pointer_cast<const IrFixedLegSpecification>(swap2.getLegs()[1].second)->getFixedRate(), 0.01);
    EXPECT_FALSE(swap2.getLegs()[1].first);
    for (const auto& e : exercises) {
        EXPECT_FALSE(e.includeAccrued);
        EXPECT_EQ(e.underlyingSwap->getIssuer(), "");
        EXPECT_EQ(e.underlyingSwap->getHolidays(), "");
        EXPECT_EQ(e.underlyingSwap->getExSettle(), 0);
        EXPECT_EQ(e.underlyingSwap->getTradeSettle(), 0);
        EXPECT_EQ(e.underlyingSwap->getCurrencyText(), "EUR");
        EXPECT_EQ(e.underlyingSwap->getSecuritizationLevel(), "NONE");
    }
    EXPECT_EQ(swap1.getExpiry(), at(2027, 1, 15));
    EXPECT_EQ(swap2.getExpiry(), at(2027, 1, 15));
    // Expiry: the latest exercise date, without payments.
    EXPECT_EQ(swaption->getExpiry(), at(2026, 1, 13));
    EXPECT_EQ(swaption->getUdlIds(), (StringMap{{"EURIBOR6M", ""}, {"EUR-SWO", "F1"}}));

    // Persisted and read back like any swaption.
    const auto back = SpecTest::jsonBack(swaption);
    SpecTest::expectSameBase(*swaption, *back);
    ASSERT_EQ(back->getExercises().size(), 2u);
    EXPECT_EQ(back->getExercises()[1].underlyingSwap->getObjectId(), "S_SWAP_2");
}

TEST(SwaptionTableTest, PaymentsAndSharedLegs) {
    SwaptionTables t;
    t.payments = {{"amount", {"1500", "-20"}},
                  {"curr", {"eur", "USD"}},
                  {"pay_date", {"2025-01-15 00:00:00", "2026-03-01 12:00:00"}}};
    // Both exercises name the fixed leg 10: their swaps share that leg.
    col(t.exercises, "swap_leg_id") = {"10", "10", "12"};
    const auto swaption = t.build();
    ASSERT_EQ(swaption->getPayments().size(), 2u);
    EXPECT_EQ(swaption->getPayments()[0].payAmount, 1500.0);
    EXPECT_EQ(swaption->getPayments()[0].payCcy, Currency::EUR);
    EXPECT_EQ(swaption->getPayments()[1].payCcy, Currency::USD);
    EXPECT_EQ(swaption->getPayments()[1].payDate, at(2026, 3, 1, 12));
    // A payment after every exercise date sets the expiry.
    EXPECT_EQ(swaption->getExpiry(), at(2026, 3, 1, 12));
    const auto& exercises = swaption->getExercises();
    EXPECT_EQ(exercises[0].underlyingSwap->getLegs()[0].second, exercises[1].underlyingSwap->getLegs()[0].second);
    // The swaps' legs name no floating underlying now.
    EXPECT_EQ(swaption->getUdlIds(), (StringMap{{"EUR-SWO", "F1"}}));

    // Two leg rows with one id: the later row's leg serves (told apart by its day counter).
    t = SwaptionTables();
    col(t.legs, "id")[2] = "10";
    col(t.legs, "dc")[2] = "Act365Fixed";
    col(t.exercises, "swap_leg_id") = {"10", "11", "10"};
    const auto later = t.build();
    for (const auto& leg : later->getExercises()[1].underlyingSwap->getLegs())
        EXPECT_EQ(leg.second->getDayCounter()->getType(), DayCounter::Act365Fixed);
}

TEST(SwaptionTableTest, SwaptionErrors) {
    RateTables::expectErrors<SwaptionTables>({
        {"no exercise table", [](SwaptionTables& t) { t.exercises.clear(); }, "Exception No exercise for swaption!"},
        {"empty exercise table", [](SwaptionTables& t) { t.exercises = RateTables::noRows(t.exercises); },
         "Exception No exercise for swaption!"},
        // A faulty leg is reported before the missing exercises.
        {"faulty leg first",
         [](SwaptionTables& t) {
             t.exercises.clear();
             col(t.legs, "leg_type")[2] = "Fixed";
         },
         "Exception Invalid leg type: Fixed"},
        {"unknown leg id", [](SwaptionTables& t) { col(t.exercises, "swap_leg_id")[1] = "13"; },
         "Exception Exercise 1 of swaption S names swap leg 13, which the legs table does not hold"},
        {"no legs table", [](SwaptionTables& t) { t.legs.clear(); },
         "Exception Exercise 2 of swaption S names swap leg 10, which the legs table does not hold"},
        {"no swaption table", [](SwaptionTables& t) { t.swaption.clear(); }, "Exception No swaption data provided"},
        {"unknown settlement", [](SwaptionTables& t) { col(t.swaption, "settlement_method")[0] = "CASHY"; },
         "Exception Unknown settlement method: CASHY; accepted values (in any letter case): PHYSICAL, CASH, "
         "CASH_ALTERNATE, PAR_YIELD_ADJUSTED, ZERO_YIELD_ADJUSTED, PAR_YIELD_UNADJUSTED"},
        {"unknown product currency", [](SwaptionTables& t) { col(t.spec, "currency")[0] = "EUX"; },
         TessrinTest::unknownCurrency("EUX")},
        {"undated exercise", [](SwaptionTables& t) { col(t.exercises, "exercise_date")[1] = ""; },
         "Exception Row 1 has no date in column exercise_date"},
        {"unreadable exercise date", [](SwaptionTables& t) { col(t.exercises, "exercise_date")[1] = "13.01.2025"; },
         "Exception Cannot read the date-time '13.01.2025' of column exercise_date, row 1: expected the form "
         "YYYY-MM-DD HH:MM:SS"},
        {"nan payment",
         [](SwaptionTables& t) {
             t.payments = {{"amount", {"nan"}}, {"curr", {"EUR"}}, {"pay_date", {"2025-01-15 00:00:00"}}};
         },
         "Exception Swaption payment row 0 has no finite amount"},
        {"disagreeing fixing ids", [](SwaptionTables& t) { col(t.swaption, "ul")[0] = "EURIBOR6M"; },
         "Exception Incompatible fixing ids"},
    }, [](const SwaptionTables& t) { t.build(); });
    SwaptionTables t;
    col(t.swaption, "long")[0] = "false";
    EXPECT_THROW(t.build(), boost::bad_lexical_cast);
}

}  // namespace SwapTableTestUnit
}  // namespace
